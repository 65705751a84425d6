/*
 * Equilibrates one cell and, when the solver does not converge, tries again with altered settings
 * until an attempt ends otherwise or the list runs out. Each attempt selects the cell, stages the
 * reaction if one is under way, and solves. The settings a retry changes last for that attempt
 * alone, and a staged step is undone before the next, so the retries do not build on one another.
 * Negative moles end the attempts at once and go back to the caller.
 */
#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include "prep/prep.h"
#include "reaction/cell.h"
#include "reaction/failure.h"
#include "reaction/step.h"
#include "solver/solver.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

constexpr double SMALL_STEP_SIZE = 10;
constexpr double SMALL_PE_STEP_SIZE = 5;
constexpr double SMALL_PP_COLUMN_SCALE = 1e-10;
constexpr int AQUEOUS_ONLY_ITERATIONS = 5;
// The largest count that can be doubled without overflowing an `int`.
constexpr int MAX_DOUBLED_ITERATIONS = std::numeric_limits<int>::max() / 2;

/// Changes the user's solver settings and says so; answers false when there is nothing to change.
using Retry = bool (*)(Knobs& knobs, Messages& msg);

void double_iterations(Knobs& knobs) {
  knobs.itmax = 2 * std::clamp(knobs.itmax, 0, MAX_DOUBLED_ITERATIONS);
}

// Flips the setting, so a user who already scales gets an attempt without scaling.
void toggle_diagonal_scale(Knobs& knobs) { knobs.diagonal_scale = !knobs.diagonal_scale; }

bool smaller_steps(Knobs& knobs, Messages& msg) {
  // With both steps already this small the attempt would bring no smaller ones, so it is skipped.
  // Settings of 100 and 10 become 10 and 5.
  if (knobs.pe_step_size <= SMALL_PE_STEP_SIZE && knobs.step_size <= SMALL_STEP_SIZE) return false;
  double_iterations(knobs);
  knobs.step_size = SMALL_STEP_SIZE;
  knobs.pe_step_size = SMALL_PE_STEP_SIZE;
  msg.warning_msg("Trying smaller step size, pe step size %g, %g ... \n", knobs.step_size,
                  knobs.pe_step_size);
  return true;
}

bool reduced_tolerance(Knobs& knobs, Messages& msg) {
  double_iterations(knobs);
  knobs.ineq_tol /= 10;
  msg.warning_msg("Trying reduced tolerance %g ...\n", knobs.ineq_tol);
  return true;
}

bool increased_tolerance(Knobs& knobs, Messages& msg) {
  double_iterations(knobs);
  // Starts from the user's tolerance, since the reduction of the retry before has been taken back:
  // 1e-8 is tried as 1e-9 there and as 1e-7 here.
  knobs.ineq_tol *= 10;
  msg.warning_msg("Trying increased tolerance %g ...\n", knobs.ineq_tol);
  return true;
}

bool diagonal_scaling(Knobs& knobs, Messages& msg) {
  double_iterations(knobs);
  toggle_diagonal_scale(knobs);
  msg.warning_msg("Trying diagonal scaling ...\n");
  return true;
}

bool diagonal_scaling_and_reduced_tolerance(Knobs& knobs, Messages& msg) {
  double_iterations(knobs);
  toggle_diagonal_scale(knobs);
  knobs.ineq_tol /= 10;
  msg.warning_msg("Trying diagonal scaling and reduced tolerance %g ...\n", knobs.ineq_tol);
  return true;
}

bool phase_scaling(Knobs& knobs, Messages& msg) {
  double_iterations(knobs);
  knobs.pp_column_scale = SMALL_PP_COLUMN_SCALE;
  msg.warning_msg("Trying scaling pure_phase columns %g ...\n", knobs.pp_column_scale);
  return true;
}

bool phase_and_diagonal_scaling(Knobs& knobs, Messages& msg) {
  double_iterations(knobs);
  toggle_diagonal_scale(knobs);
  knobs.pp_column_scale = SMALL_PP_COLUMN_SCALE;
  msg.warning_msg("Trying scaling pure_phase columns and diagonal scale %g ...\n",
                  knobs.pp_column_scale);
  return true;
}

bool increased_scaling(Knobs& knobs, Messages& msg) {
  double_iterations(knobs);
  knobs.min_value *= 10;
  msg.warning_msg("Trying increased scaling %g ...\n", knobs.min_value);
  return true;
}

// Leaves the iteration limit as the user set it, unlike the retries above.
bool aqueous_first(Knobs& knobs, Messages& msg) {
  knobs.aqueous_only = AQUEOUS_ONLY_ITERATIONS;
  msg.warning_msg("Skipping optimize equations for first %d iterations ...\n", knobs.aqueous_only);
  return true;
}

bool positive_concentrations(Knobs& knobs, Messages& msg) {
  knobs.negative_concentrations = true;
  msg.warning_msg("Adding inequality to make concentrations greater than zero.\n");
  return true;
}

/// Difference quotients follow a solid solution that must dissolve whole, or that the water only
/// just saturates, where the derivatives of its mole fractions change too fast for Newton's steps.
bool numerical_derivatives(Knobs& knobs, Messages& msg) {
  // If the user has this option on, the earlier attempts have used it already.
  if (knobs.numerical_deriv) return false;
  double_iterations(knobs);
  knobs.numerical_deriv = true;
  msg.warning_msg("Trying numerical derivatives ...\n");
  return true;
}

// The order matters: retries run from the top, and brine models take a leading part of the list by
// count, so an entry inserted near the top changes what they try.
constexpr std::array<Retry, 11> RETRIES = {
    smaller_steps,
    reduced_tolerance,
    increased_tolerance,
    diagonal_scaling,
    diagonal_scaling_and_reduced_tolerance,
    phase_scaling,
    phase_and_diagonal_scaling,
    increased_scaling,
    aqueous_first,
    positive_concentrations,
    numerical_derivatives,
};
/// The Pitzer and SIT models try the first of them only.
constexpr std::size_t BRINE_RETRIES = 5;

// Points `use` at the staged copies, so that the solve works on them and not on the cell's own
// entities. An exchanger or surface is redirected only if one is in use.
void use_staged_system(Store& store, Solution& solution) {
  UseRecord& use = store.use;
  use.solution.ptr = &solution;
  if (use.exchange.ptr) use.exchange.ptr = store.entities.exchange.bsearch(STAGED_SYSTEM);
  if (use.surface.ptr) use.surface.ptr = store.entities.surface.bsearch(STAGED_SYSTEM);
}

bool solve(System& sys) {
  const Surface* surface = sys.use.surface.ptr;
  // Set afresh for each solve, since the model may still hold the type of an earlier surface.
  sys.model.dl_type_x = surface ? surface->dl_type : DlType::none;
  // A diffuse layer hands the whole solve to `surface_model`; otherwise the calls below run in
  // turn.
  if (sys.model.dl_type_x != DlType::none) return surface_model(sys);
  prep(sys, sys.model);
  k_temp(sys, sys.model, sys.use.solution.ptr->tc);
  set(sys, Guess::keep);
  return model(sys);
}

StepResult set_and_run(Reactor& reactor, const CellStep& step) {
  reactor.hooks.poll_interrupt();
  // Needed on retries as well, because the attempt before may have left `use` pointing at the
  // staged copies.
  select_cell(reactor, step);
  reactor.progress.cell = step.cell;
  if (reactor.progress.reacting()) {
    Solution* staged = R_step(reactor, step.step_fraction);
    // Staging took more of something than there is, so nothing is solved, and the caller is asked
    // for a shorter step.
    if (!staged) return StepResult::negative_moles;
    use_staged_system(reactor, *staged);
  }
  const bool converged = solve(reactor);
  sum_species(reactor);  // also of a failure, whose report shows the last iterate
  if (converged) return StepResult::ok;
  reactor.msg.warning_msg("Numerical method failed with this set of convergence parameters.\n");
  return StepResult::failed;
}

StepResult first_attempt(Reactor& reactor, const CellStep& step) {
  Knobs& knobs = reactor.knobs;
  const bool brine = reactor.db.brine.active();
  if (brine) knobs.always_full_pitzer = false;
  // Brine models make their first attempt with diagonal scaling whatever the user chose. The scope
  // ends with the attempt, so the retries flip the user's own setting and not this one.
  const ScopedValue scaling(knobs.diagonal_scale, brine || knobs.diagonal_scale);
  return set_and_run(reactor, step);
}

StepResult further_attempts(Reactor& reactor, const CellStep& step) {
  // Set outside the scoped settings below, so it holds for all the retries and after them, until
  // the next first attempt with a brine model clears it.
  reactor.knobs.always_full_pitzer = true;
  const std::size_t count = reactor.db.brine.active() ? BRINE_RETRIES : RETRIES.size();
  for (const Retry retry : std::span(RETRIES).first(count)) {
    // Difference quotients serve reactions only. They start, as when the option is given from the
    // start, from a model built afresh, and not from what the failed attempts left in it.
    const bool by_differences = retry == numerical_derivatives;
    if (by_differences && !reactor.progress.reacting()) continue;
    // The copy is taken before `retry` changes anything and put back at the end of each pass, also
    // when the pass is skipped or returns.
    const ScopedValue settings(reactor.knobs);
    if (!retry(reactor.knobs, reactor.msg)) continue;
    // Takes back the step that the failed attempt staged; without this the next staging would add
    // to a system that has already reacted.
    if (reactor.progress.reacting()) undo_step(reactor);
    if (by_differences) reactor.model.last_model.force_prep = true;
    const StepResult result = set_and_run(reactor, step);
    // Negative moles leave the loop as well as success, since they call for a shorter step and not
    // for other settings.
    if (result != StepResult::failed) return result;
  }
  return StepResult::failed;
}

}  // namespace

StepResult set_and_run_wrapper(Reactor& reactor, const CellStep& step) {
  StepResult result = first_attempt(reactor, step);
  if (result == StepResult::failed) result = further_attempts(reactor, step);
  if (result != StepResult::failed) return result;

  const Kinetics* kinetics = reactor.use.kinetics.ptr;
  // A failure of all the settings is fatal except during a stiff kinetic integration, which can go
  // on with a shorter step. Answering with negative moles is how it is asked for one.
  if (!step.use_kinetics || !kinetics || !kinetics->use_stiff) stop_on_failed_equilibrium(reactor);
  reactor.msg.warning_msg(
      "Numerical method failed on all parameter combinations, retrying integration");
  return StepResult::negative_moles;
}

}  // namespace lumivo
