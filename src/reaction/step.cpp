/*
 * Gathers what a cell reacts with into one system, ready to be solved. `R_step` backs up what an
 * attempt can change, zeroes the totals, adds the water and then each reactant in use, and stages
 * the sum under `STAGED_SYSTEM`. If a solute comes out truly negative, the step is undone and null
 * is returned. `undo_step` is also there for callers whose attempt fails later, and it works from
 * the backup of the latest `R_step`.
 */
#include "reaction/step.h"

#include "reaction/accumulate.h"
#include "reaction/save.h"
#include "store/reactant_elements.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// Starts an element that nothing can supply far below any real activity.
constexpr double ABSENT_LOG_ACTIVITY = -9999.999;

/// The cell whose solids hold back a change of temperature, or null.
CellData* heat_retarding_cell(Store& store) {
  const Progress& progress = store.progress;
  Column& column = store.column;
  // The two ends of the column hold back no heat: with 10 cells, cells 0 and 11 give null, while
  // cell 12 counts if `cell_data` reaches that far. Cell n has its data at n - 1.
  const bool retards = progress.state == State::transport && progress.transport_step != 0 &&
                       progress.cell > 0 && progress.cell != column.count_cells + 1 &&
                       progress.cell <= isize(column.cell_data);
  return retards ? &column.cell_data[progress.cell - 1] : nullptr;
}

// Copies only the kinds in use, so `undo_step` has to run with the same entities selected and the
// same progress. Otherwise it would restore a backup that was not taken for them.
void back_up(Reactor& reactor) {
  const UseRecord& use = reactor.use;
  StepBackup& backup = reactor.step_backup;
  if (use.pp_assemblage.ptr) backup.pp_assemblage = *use.pp_assemblage.ptr;
  if (use.s_s_assemblage.ptr) backup.s_s_assemblage = *use.s_s_assemblage.ptr;
  if (const CellData* cell = heat_retarding_cell(reactor)) backup.cell_temp = cell->temp;
}

void add_water(System& sys) {
  if (sys.use.mix.ptr) {
    add_mix(sys, *sys.use.mix.ptr);
  } else if (sys.use.solution.ptr) {
    add_solution(sys, *sys.use.solution.ptr, 1, 1);
  } else {
    ++sys.msg.input_error;
    sys.msg.fatal_msg("Neither mixing nor an initial solution have been defined in reaction step.");
  }
}

// The retarded temperature is written to both the cell and the model, so solids and water go on
// from the same value. The cell's old temperature survives only in the backup.
void retard_heat(System& sys) {
  CellData* cell = heat_retarding_cell(sys);
  if (!cell) return;
  cell->temp = retarded_temperature(cell->temp, sys.model.tc_x, sys.column.tempr);
  sys.model.tc_x = cell->temp;
}

/// `warning` takes the names of the element and of the reactant. A column would repeat it for every
/// cell, so it is given in batch reactions only.
void warn_of_absent_elements(Store& store, const EltList& elements, Name reactant,
                             Format<Name, Name> warning) {
  if (store.progress.in_cell()) return;
  for (const EltCoef& entry : elements) {
    if (is_absent(store.db, *entry.element)) {
      store.msg.warning_msg(warning, entry.element->name, reactant);
    }
  }
}

// Acts on every working master that shares the element's primary, so all its valence states start
// at the negligible activity and not just the one named in the formula.
void suppress_absent_elements(Database& db, const EltList& elements) {
  for (const EltCoef& entry : elements) {
    if (!is_absent(db, *entry.element)) continue;
    db.work_with(*entry.element->primary);
    for (Master* master : db.working_masters()) {
      if (master->element->primary == entry.element->primary) {
        master->species->la = ABSENT_LOG_ACTIVITY;
      }
    }
  }
}

// Gases only get the warning; the activities of their absent elements are not suppressed, as they
// are for phases and end members.
void check_empty_gases(Store& store, const GasPhase& gas_phase) {
  for (const GasComp& comp : gas_phase.comps) {
    if (comp.moles > 0) continue;
    warn_of_absent_elements(store, comp.phase->elts, comp.phase->name,
                            "Element %s is contained in gas %s (which has 0.0 mass),\n"
                            "but is not in solution or other phases.");
  }
}

void check_empty_phases(Store& store, PpAssemblage& assemblage) {
  // When nothing is absent the whole check is left out, including the reset of `delta` below.
  if (!any_absent(store.db, assemblage.elements)) return;
  for (PurePhase& pure_phase : assemblage.pure_phases) {
    // A phase that still holds some moles can supply its elements itself.
    if (pure_phase.moles > 0) continue;
    // A phase that has just given up all it held keeps the record of that trace.
    if (pure_phase.precipitate_only || !(pure_phase.delta > 0)) pure_phase.delta = 0;
    const EltList& elements = reacting_elements(store.db, pure_phase);
    warn_of_absent_elements(store, elements, pure_phase.phase->name,
                            "Element %s is contained in %s (which has 0.0 mass),\t\n"
                            "but is not in solution or other phases.");
    suppress_absent_elements(store.db, elements);
  }
}

void check_empty_end_members(Store& store, const SSAssemblage& assemblage) {
  for (const SS& s_s : assemblage.s_s) {
    for (const SSComp& comp : s_s.comps) {
      if (comp.moles > 0) continue;
      warn_of_absent_elements(store, comp.phase->elts, comp.phase->name,
                              "Element %s is contained in solid solution %s (which has 0.0 mass),\n"
                              "but is not in solution or other phases.");
      suppress_absent_elements(store.db, comp.phase->elts);
    }
  }
}

/// Clears the negative totals that mean nothing; answers false at one that does.
bool clear_negative_totals(Store& store) {
  // A solute fails the step once it is at or below -`MIN_TOTAL`; half that size is taken for
  // rounding and set to zero. The masters of water and the electron are cleared however negative
  // they are. The scan stops at the first failure, so totals already cleared stay cleared and
  // later ones are not looked at.
  const Database& db = store.db;
  for (Master* master : db.working_masters()) {
    if (!(master->total < 0)) continue;
    const Species* species = master->species;
    const bool is_water = species == db.s_eminus || species == db.s_h2o || species == db.s_hplus ||
                          species == db.s_h3oplus;
    if (master->total <= -MIN_TOTAL && !is_water) {
      store.msg.warning_msg("Negative moles in solution for %s, %e. Recovering...",
                            master->element->name, master->total);
      return false;
    }
    master->total = 0;
  }
  return true;
}

}  // namespace

bool retards_heat(Store& store) { return heat_retarding_cell(store) != nullptr; }

// `step_fraction` scales only the irreversible reaction. The result is the gathered sum before any
// equilibrium has been solved, and it points into the solution store. Null means that the attempt
// has already been undone, so the caller can try again, for instance with a smaller step.
Solution* R_step(Reactor& reactor, double step_fraction) {
  const UseRecord& use = reactor.use;
  const int step = reactor.progress.reaction_step;
  // Has to come before the first addition, because the assemblages and the cell's temperature can
  // change from then on.
  back_up(reactor);
  xsolution_zero(reactor);
  reactor.progress.step_x = 0;

  add_water(reactor);
  if (use.irrev.ptr) add_reaction(reactor, *use.irrev.ptr, step, step_fraction);
  if (use.kinetics.ptr) add_kinetics(reactor, *use.kinetics.ptr);
  if (use.exchange.ptr) add_exchange(reactor, *use.exchange.ptr);
  if (use.surface.ptr) add_surface(reactor, *use.surface.ptr);
  if (use.gas_phase.ptr) add_gas_phase(reactor, *use.gas_phase.ptr);
  if (use.temperature.ptr) add_temperature(reactor, *use.temperature.ptr, step);
  // Follows the water and the temperature step, since it reads the temperature they have arrived
  // at and replaces it.
  retard_heat(reactor);
  if (use.pp_assemblage.ptr) add_pp_assemblage(reactor, *use.pp_assemblage.ptr);
  if (use.s_s_assemblage.ptr) add_s_s_assemblage(reactor, *use.s_s_assemblage.ptr);

  // The checks wait until all reactants are added: an element missing from the water may still
  // come from a later one, and only the complete sum shows that it is absent.
  if (use.gas_phase.ptr) check_empty_gases(reactor, *use.gas_phase.ptr);
  if (use.pp_assemblage.ptr) check_empty_phases(reactor, *use.pp_assemblage.ptr);
  if (use.s_s_assemblage.ptr) check_empty_end_members(reactor, *use.s_s_assemblage.ptr);
  if (!clear_negative_totals(reactor)) {
    undo_step(reactor);
    return nullptr;
  }

  // The surface and exchanger are staged next to the solution, with their site amounts taken from
  // the gathered totals, so that the three describe one system.
  Solution& staged = xsolution_save(reactor, STAGED_SYSTEM);
  step_save_surf(reactor, STAGED_SYSTEM);
  step_save_exch(reactor, STAGED_SYSTEM);
  return &staged;
}

// Restores by value into the records in use, so pointers to those records stay valid. Exchangers,
// surfaces, gases and kinetics are not in the backup and stay as they are. The backup itself is
// kept, and a repeated call gives the same state.
void undo_step(Reactor& reactor) {
  const UseRecord& use = reactor.use;
  const StepBackup& backup = reactor.step_backup;
  if (use.pp_assemblage.ptr) *use.pp_assemblage.ptr = backup.pp_assemblage;
  if (use.s_s_assemblage.ptr) *use.s_s_assemblage.ptr = backup.s_s_assemblage;
  if (CellData* cell = heat_retarding_cell(reactor)) cell->temp = backup.cell_temp;
}

}  // namespace lumivo
