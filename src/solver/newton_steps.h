#pragma once

#include <optional>

#include "solver/model_sums.h"
#include "solver/solver.h"

// The steps of a Newton iteration, which the drivers of all activity models share.
namespace lumivo {

/// The ionic strength is kept at or above this, mol/kgw.
constexpr double MIN_IONIC_STRENGTH = 1e-8;
/// Under ion association the activity of water is 1 less this times the sum of the molalities.
constexpr double WATER_ACTIVITY_SLOPE = 0.017;

/// One call of a Newton driver, with its counters. The settings that it changes for a while (the
/// delayed water switch, the trace of the last iteration) are put back however it ends.
class NewtonCall {
 public:
  explicit NewtonCall(System& sys);
  NewtonCall(const NewtonCall&) = delete;
  NewtonCall& operator=(const NewtonCall&) = delete;
  ~NewtonCall();

  /// Computes the residuals; answers whether they, or a phase to be removed, ask for a step.
  bool needs_step();
  /// Counts an iteration; beyond the limit it warns, fails the call and answers false.
  bool begin_iteration();
  /// Solves for the step of the current Jacobian and applies it.
  void take_step();
  void count_basis_change() { ++basis_changes_; }

  /// The final test of a converged iteration; a false answer has failed the call.
  bool passes_final_check();
  /// Frees the mass of water if it was only delayed and no phase is to be removed; answers whether
  /// it did, and the iteration must go on.
  bool release_water();
  /// Answers, and logs, whether unstable phases are to be removed, and the iteration must go on.
  bool removes_phases();
  /// Lets solid solutions that have dissolved to a speck form again once the iteration has
  /// converged without them; answers whether one did, and the iteration must go on.
  bool admits_specks();

  /// Logs the counters; answers whether the call has converged.
  bool finish();

 private:
  System& sys_;
  bool water_fixed_at_entry_;
  bool debug_at_entry_;
  int infeasible_ = 0;
  int basis_changes_ = 0;
};

/// Takes the temperature, water, ionic strength, pH and pe from the solution in use, makes first
/// guesses if asked, and gives the diffuse layers their water. Activity coefficients are left
/// alone.
void set_start_values(System& sys, Guess guess);
/// Moves the master activities until the mass balances are roughly met, at fixed activity
/// coefficients. Answers the number of passes, or nothing when it gave up.
std::optional<int> revise_activities(System& sys);
/// `revise_activities` with the ionic strength and activity coefficients of ion association.
void revise_guesses(System& sys);

/// Activity coefficients at ionic strength mu, with their derivatives.
void gammas(System& sys, double mu);
/// Moles of the sites that an exchange or surface species sits on; also kept in its `alk`.
double site_total(Species& species);
/// The log activity coefficient of water, which turns its activity into a molality.
double water_lg(const System& sys);

enum class Overflow { refuse, allow };
/// Molalities from the master activities; false when one overflowed and that was refused.
bool molalities(System& sys, Overflow overflow);
/// Parts of `molalities`, for a gas phase and for solid solutions in use.
void calc_gas_pressures(System& sys);
void calc_s_s_fractions(System& sys);

/// Replays the mass-balance sums into the unknowns' `calculated`.
void mb_sums(Model& model);
/// Decide whether the gas phase, and each solid solution, is present in this iteration.
void mb_gases(System& sys);
void mb_s_s(System& sys);

/// Fills the residuals; answers whether every equation is within the tolerance.
bool residuals(System& sys);

void jacobian_sums(System& sys);
void numerical_jacobian(System& sys);

/// Keeps the current residuals as the base of `difference_column`.
void keep_base_residuals(System& sys);
/// Replaces the column of one unknown by difference quotients. `step` is added to a logarithm and
/// is relative for an amount; `evaluate` brings the residuals up to date. The unknown is put back,
/// but what follows from it is left for the caller to evaluate again.
void difference_column(System& sys, Unknown& unknown, double step, void (*evaluate)(System&));

/// Whether a step must leave every phase saturated or undersaturated.
enum class SignConstraints { off, on };
/// Solves for the Newton step as a constrained L1 problem.
L1Status ineq(System& sys, SignConstraints signs);
/// Shortens the step where it would move an unknown too far, and finds the mass that it transfers.
void limit_step(System& sys);
/// Limits the step and applies it.
void reset(System& sys);

/// Shares the water between the solution and the diffuse layers.
void initial_surface_water(System& sys);
/// `initial_surface_water` when the diffuse layer lies on a phase, whose amount a step changes.
void follow_related_surface_water(System& sys);

/// Whether a fixed-pressure gas phase holds gas although its pressures fall short of the total by
/// `residual`. Dissolving gas need not raise them, when what it brings is buffered or reacts, so
/// the step problem may see no reason to take it away: like an undersaturated mineral, it is
/// removed.
inline bool gas_is_unstable(const System& sys, const Unknown& gas, double residual) {
  return sys.newton.gas_in && gas.moles > MIN_TOTAL && residual >= sys.knobs.convergence_tolerance;
}

/// Whether the redox equation is left out, as the Pitzer model does unless told otherwise.
inline bool pe_is_fixed(const System& sys) {
  return sys.db.brine.pitzer_model && !sys.db.brine.pitzer_pe;
}

}  // namespace lumivo
