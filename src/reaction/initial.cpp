/*
 * Calculates the compositions of newly defined solutions, exchangers, surfaces and gas phases, and
 * copies them over the ranges of numbers they were defined for. A Stage enters the state of one
 * kind and prints its headings, then the new entities go one by one to the calculate function of
 * that kind. These functions share reactor.use and reactor.model: they put the entity and its
 * solution in use, solve, report, remember the calculation and save. Exchangers, surfaces and gas
 * phases stop with an error when their solution is not found, so solutions have to come first.
 */
#include "reaction/initial.h"

#include <cmath>
#include <utility>

#include "basic/isotope_moles.h"
#include "prep/prep.h"
#include "reaction/cell.h"
#include "reaction/last_calculation.h"
#include "reaction/save.h"
#include "reaction/use.h"
#include "report/report.h"
#include "report/reported.h"
#include "report/selected_output.h"
#include "solver/solver.h"
#include "store/headings.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

struct StageText {
  State state;
  std::string_view heading;
  std::string_view kind;
};

constexpr StageText SOLUTIONS = {State::initial_solution,
                                 "Beginning of initial solution calculations.", "Initial solution"};
constexpr StageText EXCHANGERS = {
    State::initial_exchange, "Beginning of initial exchange-composition calculations.", "Exchange"};
constexpr StageText SURFACES = {
    State::initial_surface, "Beginning of initial surface-composition calculations.", "Surface"};
constexpr StageText GAS_PHASES = {State::initial_gas_phase,
                                  "Beginning of initial gas_phase-composition calculations.",
                                  "Gas_Phase"};

/// Enters the state of one kind of initial calculation, and writes its headings.
class Stage {
 public:
  // Keeps a reference to `text`, which must outlive the stage; the constants above do. The state
  // changes even if no entity turns out to be new, and it is not put back here.
  Stage(System& sys, const StageText& text, Headings headings)
      : store_(sys), text_(text), headings_(headings) {
    sys.progress.state = text.state;
    set_use(sys);
  }

  void announce(const Entity& entity) {
    // Polled before the test of the headings, so a run that omits them can still be interrupted
    // between entities.
    store_.hooks.poll_interrupt();
    if (headings_ == Headings::omit || !wants_headings(store_)) return;
    // The exchange clears the flag as it is read, so the stage heading comes once, before the
    // first entity announced, and not at all when there is none.
    if (std::exchange(is_first_, false)) dup_print(store_, text_.heading, Frame::dashes);
    dup_print(store_,
              sformat("%s %d.\t%.350s", text_.kind, entity.n_user, entity.description.str()),
              Frame::none);
  }

 private:
  Store& store_;
  const StageText& text_;
  Headings headings_;
  bool is_first_ = true;
};

/// Calculates a new definition that asks for it, and copies it over its range either way.
template <class T>
void settle(Reactor& reactor, Stage& stage, EntityStore<T>& store, T& entity,
            void (*calculate)(Reactor&, T&)) {
  if (!entity.new_def) return;
  // Closes the range to its first number before the calculation and keeps the old end for the
  // copying. A definition for 3-5 becomes 3 alone, with `last` 5, and duplicate_range(3, 5) then
  // spreads the result.
  const int last = std::exchange(entity.n_user_end, entity.n_user);
  if (entity.equilibrate) {
    stage.announce(entity);
    calculate(reactor, entity);
  }
  store.duplicate_range(entity.n_user, last);
}

/// Reports a solution that is missing, and answers whether it is there.
bool use_solution(Store& store, int n_user) {
  // The pointer is overwritten on failure too, so it is null when this answers false, and callers
  // must stop before they solve.
  store.use.solution.ptr = store.entities.solution.search(n_user);
  return store.use.solution.ptr != nullptr;
}

// Needs use.solution.ptr to be set, since the temperature is read through it. The diffuse layer
// type is reset first, so that none carries over from an earlier calculation into `prep`.
bool solve_from_totals(System& sys) {
  sys.model.dl_type_x = DlType::none;
  prep(sys, sys.model);
  k_temp(sys, sys.model, sys.use.solution.ptr->tc);
  set(sys, Guess::from_totals);
  return model(sys);
}

void calculate_solution(Reactor& reactor, Solution& solution) {
  reactor.model.initial_solution_isotopes = false;
  reactor.use.solution.ptr = &solution;
  // A failed first try is repeated once with diagonal scaling, unless the knobs had it on already.
  // The model stays as prepared, but the guesses are set anew so that the second try does not
  // start from the failed iterate. The knob gets its old value back when the block ends.
  bool converged = solve_from_totals(reactor);
  if (!converged && !reactor.knobs.diagonal_scale) {
    const ScopedValue scaling(reactor.knobs.diagonal_scale, true);
    set(reactor, Guess::from_totals);
    converged = model(reactor);
  }
  const bool balanced = check_residuals(reactor);
  sum_species(reactor);
  add_isotopes(reactor, solution);
  punch_all(reactor);
  print_all(reactor);
  // Tested only after the output, so a solution that fails is still printed and punched. As
  // fatal_msg does not return, a failed solution is neither remembered nor saved.
  if (!converged || !balanced) {
    reactor.msg.fatal_msg("Model failed to converge for initial solution.");
  }
  remember_calculation(reactor);
  // Set before the save, after add_isotopes has worked on the solution.
  reactor.model.isotopes_x = solution.isotopes;
  xsolution_save(reactor, solution.n_user);
}

void calculate_exchanger(Reactor& reactor, Exchange& exchange) {
  reactor.use.exchange.ptr = &exchange;
  if (!use_solution(reactor, exchange.n_solution)) {
    reactor.msg.fatal_msg("Solution not found for initial exchange calculation");
  }
  const bool converged = solve_from_totals(reactor);
  // Kept in a variable of its own so that the residuals are checked even when the solver has not
  // converged.
  const bool balanced = check_residuals(reactor);
  sum_species(reactor);
  print_exchange(reactor);
  // Comes before the save, which may replace the entities that the report of this calculation
  // needs.
  remember_calculation(reactor);
  xexchange_save(reactor, exchange.n_user);
  punch_all(reactor);
  if (!converged || !balanced) {
    reactor.msg.fatal_msg("Model failed to converge for initial exchange calculation.");
  }
}

void calculate_surface(Reactor& reactor, Surface& surface) {
  reactor.use.surface.ptr = &surface;
  if (!use_solution(reactor, surface.n_solution)) {
    reactor.msg.fatal_msg("Solution not found for initial surface calculation");
  }
  // Takes the common reaction path in place of solve_from_totals, with STAGED_SYSTEM as both the
  // cell and the number to save to.
  set_and_run_wrapper(reactor, {.cell = STAGED_SYSTEM, .n_save = STAGED_SYSTEM});
  print_surface(reactor);
  punch_all(reactor);
  remember_calculation(reactor);
  xsurface_save(reactor, surface.n_user);
}

/// Fills the volume with each gas at the pressure that the solved solution gives it.
void fill_gas_phase(GasPhase& gas_phase, double tk) {
  gas_phase.total_p = 0;
  gas_phase.total_moles = 0;
  for (GasComp& comp : gas_phase.comps) {
    Phase& gas = *comp.phase;
    // The saturation index is a base 10 logarithm of the pressure, and the moles follow from the
    // ideal gas law, n = PV/RT. An index of -2 gives 0.01 atm, and in 1 L at 298.15 K about 4.1e-4
    // mol. A gas that is not in the model gets no pressure and so no moles.
    gas.partial_pressure = gas.in_model ? std::pow(10.0, model_saturation_index(gas)) : 0;
    gas.gas_moles = gas.partial_pressure * gas_phase.volume / (R_LITER_ATM * tk);
    comp.moles = gas.gas_moles;
    gas_phase.total_p += gas.partial_pressure;
    gas_phase.total_moles += gas.gas_moles;
  }
}

void calculate_gas_phase(Reactor& reactor, GasPhase& gas_phase) {
  if (!use_solution(reactor, gas_phase.n_solution)) throw FatalError{reactor.msg.input_error};
  const bool converged = solve_from_totals(reactor);
  // check_residuals stands first because the short circuit would otherwise skip it after a failed
  // solve.
  if (!check_residuals(reactor) || !converged) {
    reactor.msg.fatal_msg("Model failed to converge for initial gas phase calculation.");
  }
  sum_species(reactor);
  // Put in use only after the solve: the gas is derived from the solved solution and takes no part
  // in the equilibrium.
  reactor.use.gas_phase.ptr = &gas_phase;
  fill_gas_phase(gas_phase, reactor.model.tk_x);
  print_gas_phase(reactor);
  remember_calculation(reactor);
  xgas_save(reactor, gas_phase.n_user);
  punch_all(reactor);
}

template <class T>
void settle_all(Reactor& reactor, const StageText& text, Headings headings, EntityStore<T>& store,
                void (*calculate)(Reactor&, T&)) {
  Stage stage(reactor, text, headings);
  for (T& entity : store) settle(reactor, stage, store, entity, calculate);
}

}  // namespace

void initial_solutions(Reactor& reactor, Headings headings) {
  Stage stage(reactor, SOLUTIONS, headings);
  for (Solution& solution : reactor.entities.solution) {
    if (!solution.new_def) continue;
    // calculate_solution saves back under the same number, so the end of the range is read
    // beforehand. Unlike `settle`, this loop calculates every new solution without asking for
    // `equilibrate`.
    const int last = solution.n_user_end;
    stage.announce(solution);
    calculate_solution(reactor, solution);
    reactor.entities.solution.duplicate_range(solution.n_user, last);
  }
  // calculate_solution clears the flag only on entry, so it is cleared once more after the last
  // one.
  reactor.model.initial_solution_isotopes = false;
}

void initial_exchangers(Reactor& reactor, Headings headings) {
  settle_all(reactor, EXCHANGERS, headings, reactor.entities.exchange, calculate_exchanger);
}

void initial_surfaces(Reactor& reactor, Headings headings) {
  settle_all(reactor, SURFACES, headings, reactor.entities.surface, calculate_surface);
}

void initial_gas_phases(Reactor& reactor, Headings headings) {
  settle_all(reactor, GAS_PHASES, headings, reactor.entities.gas_phase, calculate_gas_phase);
}

void initial_exchanger(Reactor& reactor, Exchange& exchange, Headings headings) {
  Stage stage(reactor, EXCHANGERS, headings);
  settle(reactor, stage, reactor.entities.exchange, exchange, calculate_exchanger);
}

}  // namespace lumivo
