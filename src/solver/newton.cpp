/*
 * Drives the Newton iteration of the ion-association model and chooses between it and the brine
 * models. Each turn tests the residuals, builds a Jacobian, applies a step and evaluates the
 * system again, until no step is needed. A converged result may still send the loop round again,
 * to remove unstable phases or to free a delayed mass of water. The parts communicate through the
 * flags in `sys.newton` and the switches in `sys.knobs`, which `NewtonCall` sets up and puts back.
 */
#include <utility>

#include "prep/prep.h"
#include "solver/brine_solver.h"
#include "solver/newton_steps.h"
#include "store/headings.h"

namespace lumivo {

NewtonCall::NewtonCall(System& sys)
    : sys_(sys),
      water_fixed_at_entry_(sys.knobs.mass_water_switch),
      debug_at_entry_(sys.knobs.debug_model) {
  // The delay holds the mass of water fixed at first; `release_water` lifts it, and knows from the
  // value saved above that it was only a delay.
  if (sys.knobs.delay_mass_water) sys.knobs.mass_water_switch = true;
  sys.newton.step_size_now = sys.knobs.step_size;
  sys.newton.pe_step_size_now = sys.knobs.pe_step_size;
  sys.newton.stop_program = false;
  sys.newton.remove_unstable_phases = false;
  sys.model.iterations = 0;
  status(sys);
}

NewtonCall::~NewtonCall() {
  sys_.knobs.mass_water_switch = water_fixed_at_entry_;
  sys_.knobs.debug_model = debug_at_entry_;
  sys_.msg.forward_output_to_log = false;
}

// `residuals` stands on the left so that it runs on every call, even when the removal flag alone
// would ask for a step.
bool NewtonCall::needs_step() { return !residuals(sys_) || sys_.newton.remove_unstable_phases; }

bool NewtonCall::begin_iteration() {
  Knobs& knobs = sys_.knobs;
  constexpr int ITERATIONS_PER_POLL = 32;  // KNOBS may allow any number of them
  const int iteration = ++sys_.model.iterations;
  if (iteration % ITERATIONS_PER_POLL == 0) sys_.hooks.poll_interrupt();
  // Traces the last permitted iteration: with `itmax` 100, iteration 100 is traced and iteration
  // 101 fails the call. The count is not reset between rounds of the outer loop, so the limit
  // covers the whole call.
  if (iteration >= knobs.itmax && !knobs.debug_model && sys_.pr.logfile) {
    sys_.msg.forward_output_to_log = true;
    knobs.debug_model = true;
  }
  if (knobs.debug_model) {
    sys_.msg.report("\nIteration %d\tStep_size = %f\n", iteration, sys_.newton.step_size_now);
    sys_.msg.report("\t\tPe_step_size = %f\n\n", sys_.newton.pe_step_size_now);
  }
  if (iteration <= knobs.itmax) return true;
  sys_.msg.warning_msg("Maximum iterations exceeded, %d\n", knobs.itmax);
  sys_.newton.stop_program = true;
  return false;
}

void NewtonCall::take_step() {
  const L1Status outcome = ineq(sys_, SignConstraints::on);
  if (outcome != L1Status::optimal) {
    static constexpr char TEXT[] = "Ineq had infeasible solution, kode %d, iteration %d\n";
    const int kode = outcome == L1Status::rounding ? 2 : 0;
    if (sys_.knobs.debug_model) sys_.msg.report(TEXT, kode, sys_.model.iterations);
    sys_.msg.log(TEXT, kode, sys_.model.iterations);
    ++infeasible_;
    // Only a rounding failure is solved a second time, without the sign constraints. After any
    // other failure `reset` goes on with what the first solve left.
    if (outcome == L1Status::rounding) ineq(sys_, SignConstraints::off);
  }
  reset(sys_);
}

bool NewtonCall::passes_final_check() {
  bool& stop = sys_.newton.stop_program;
  // `check_residuals` is skipped once the call has failed. It may also set
  // `remove_unstable_phases`, which `removes_phases` reads next.
  stop = stop || !check_residuals(sys_);
  return !stop;
}

bool NewtonCall::release_water() {
  if (water_fixed_at_entry_ || !sys_.knobs.mass_water_switch) return false;
  // Phases to be removed come first; the water stays fixed until a round converges without any.
  if (sys_.newton.remove_unstable_phases) return false;
  sys_.msg.log("\nChanging water switch to FALSE. Iteration %d.\n", sys_.model.iterations);
  sys_.knobs.mass_water_switch = false;
  return true;
}

bool NewtonCall::removes_phases() {
  if (!sys_.newton.remove_unstable_phases) return false;
  static constexpr char TEXT[] = "\nRemoving unstable phases. Iteration %d.\n";
  if (sys_.knobs.debug_model) sys_.msg.report(TEXT, sys_.model.iterations);
  sys_.msg.log(TEXT, sys_.model.iterations);
  return true;
}

bool NewtonCall::finish() {
  sys_.msg.log(
      "\nNumber of infeasible solutions: %d\nNumber of basis changes: %d\n\n"
      "Number of iterations: %d\n\n",
      infeasible_, basis_changes_, sys_.model.iterations);
  return !sys_.newton.stop_program;
}

namespace {

void build_jacobian(System& sys) {
  const Surface* surface = sys.use.surface.ptr;
  if ((sys.knobs.numerical_deriv && sys.progress.reacting()) ||
      (surface && surface->type == SurfaceType::cd_music)) {
    numerical_jacobian(sys);
  } else {
    jacobian_sums(sys);
  }
}

void sum_equations(System& sys) {
  mb_sums(sys.model);
  mb_gases(sys);
  mb_s_s(sys);
}

void evaluate_step(System& sys) {
  gammas(sys, sys.model.mu_x);
  // A refused overflow leaves the moles half updated, so the activities are revised before the
  // sums are taken.
  if (!molalities(sys, Overflow::refuse)) revise_guesses(sys);
  follow_related_surface_water(sys);
  sum_equations(sys);
}

void restart_in_new_basis(System& sys) {
  reprep(sys, sys.model);
  gammas(sys, sys.model.mu_x);
  // Overflow is allowed here because `revise_guesses` follows in any case.
  molalities(sys, Overflow::allow);
  follow_related_surface_water(sys);
  revise_guesses(sys);
  sum_equations(sys);
}

/// Takes steps until the residuals vanish; false when the call has failed.
bool iterate(System& sys, NewtonCall& call) {
  // Settles which gas and solid solutions are present before the first residuals are computed.
  mb_gases(sys);
  mb_s_s(sys);
  while (call.needs_step()) {
    if (!call.begin_iteration()) return false;
    build_jacobian(sys);
    call.take_step();
    evaluate_step(sys);
    if (switch_bases(sys, sys.model)) {
      restart_in_new_basis(sys);
      call.count_basis_change();
    }
    if (sys.newton.stop_program) return false;
  }
  return call.passes_final_check();
}

bool model_ion_association(System& sys) {
  NewtonCall call(sys);
  // The work is done in the condition. A round that fails ends the loop, and the water is released
  // only when there are no phases to remove. Releasing it clears the switch, so that can happen
  // just once in a call.
  while (iterate(sys, call) && (call.removes_phases() || call.release_water())) {
  }
  return call.finish();
}

template <class Action>
void for_precipitate_only_phases(System& sys, Action action) {
  if (!sys.use.pp_assemblage.ptr) return;
  for (Unknown& x : sys.model.x) {
    if (x.type == UnknownType::pure_phase && x.pure_phase->precipitate_only) action(x);
  }
}

}  // namespace

bool model(System& sys) {
  const BrineParams& brine = sys.db.brine;
  if (brine.pitzer_model && brine.sit_model) {
    ++sys.msg.input_error;
    sys.msg.fatal_msg("Cannot use PITZER and SIT data blocks in same run (database + input file).");
  }
  // Hides the initial moles of phases that may only precipitate, so that the solver starts them
  // from 0 and cannot dissolve what was there. With 0.5 mol set aside and 0.2 mol precipitated,
  // the phase ends with 0.7 mol.
  for_precipitate_only_phases(sys,
                              [](Unknown& x) { x.set_aside_moles = std::exchange(x.moles, 0); });
  const bool converged = brine.active() ? model_brine(sys) : model_ion_association(sys);
  // Runs before the result is returned, so the moles come back after a failed convergence too; the
  // exchange leaves 0 set aside for the next call.
  for_precipitate_only_phases(sys,
                              [](Unknown& x) { x.moles += std::exchange(x.set_aside_moles, 0); });
  return converged;
}

}  // namespace lumivo
