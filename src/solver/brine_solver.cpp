/*
 * Solves the equations of a solution whose activity coefficients come from the Pitzer or the SIT
 * model. set_brine prepares the start values and must run before model_brine, which alternates
 * between converge_newton and a check by activities_are_stable. The two loops speak through sys:
 * the activity model leaves its results in pitzer_lg, AW and mu_x, and the flag full_pitzer tells
 * the next Newton iteration whether to evaluate that model along with the equations. gammas_brine
 * renews the coefficients that depend on site totals or on water.
 */
#include "solver/brine_solver.h"

#include <algorithm>
#include <cmath>

#include "solver/brine_models.h"
#include "solver/newton_steps.h"
#include "util/numbers.h"

// Under the Pitzer and SIT models an activity coefficient depends on every molality. Newton's
// method therefore runs at fixed coefficients, and an outer loop renews them: each renewal is one
// iteration in which the coefficients are unknowns like the rest.
namespace lumivo {
namespace {

constexpr double DIFFERENCE_STEP = 1e-4;
constexpr double OUTER_TOLERANCE_FACTOR = 10;

void evaluate_activity_model(System& sys) {
  if (sys.db.brine.pitzer_model) {
    pitzer(sys);
  } else {
    sit(sys);
  }
}

void evaluate_equations(System& sys) {
  molalities(sys, Overflow::allow);
  // With the flag set, the activity model follows each disturbed unknown, so the difference
  // quotients carry the change of the coefficients as well.
  if (sys.brine.full_pitzer) evaluate_activity_model(sys);
  mb_sums(sys.model);
  residuals(sys);
}

/// The other columns are exact as compiled, or take no part in this iteration's step.
bool needs_difference_quotients(const System& sys, const Unknown& unknown) {
  switch (unknown.type) {
    case UnknownType::ionic_strength:
    case UnknownType::pure_phase:
    case UnknownType::gas_moles:
    case UnknownType::solid_solution: return false;
    case UnknownType::mass_hydrogen: return !pe_is_fixed(sys);
    case UnknownType::water_activity:
    case UnknownType::log_gamma: return sys.brine.full_pitzer;
    default: return true;
  }
}

void jacobian_brine(System& sys) {
  jacobian_sums(sys);
  evaluate_equations(sys);
  keep_base_residuals(sys);
  for (Unknown& unknown : sys.model.x) {
    if (needs_difference_quotients(sys, unknown)) {
      difference_column(sys, unknown, DIFFERENCE_STEP, evaluate_equations);
    }
  }
  // The quotients evaluate the equations at disturbed values; this call brings sums and residuals
  // back to the current iterate.
  evaluate_equations(sys);
}

void iterate(System& sys, NewtonCall& call) {
  gammas_brine(sys);
  jacobian_brine(sys);
  call.take_step();

  gammas_brine(sys);
  if (sys.brine.full_pitzer) evaluate_activity_model(sys);
  // Cleared only after the evaluation above has read it, so a renewal lasts one iteration unless
  // the knob asks for it always.
  sys.brine.full_pitzer = sys.knobs.always_full_pitzer;
  molalities(sys, Overflow::allow);
  follow_related_surface_water(sys);
  mb_sums(sys.model);
}

bool converge_newton(System& sys, NewtonCall& call) {
  while (!sys.newton.stop_program) {
    mb_gases(sys);
    mb_s_s(sys);
    if (!call.needs_step()) return call.passes_final_check();
    if (!call.begin_iteration()) break;
    iterate(sys, call);
  }
  return false;
}

bool begin_gamma_iteration(System& sys) {
  if (++sys.model.gamma_iterations <= sys.knobs.itmax) return true;
  sys.msg.warning_msg("Maximum gamma iterations exceeded, %d\n", sys.knobs.itmax);
  sys.newton.stop_program = true;
  return false;
}

/// Evaluates the activity model; answers whether it confirms the values that were solved with.
bool activities_are_stable(System& sys) {
  // Kept beforehand because the activity model overwrites mu_x.
  const double old_mu = sys.model.mu_x;
  evaluate_activity_model(sys);
  molalities(sys, Overflow::allow);
  mb_sums(sys.model);

  const double tolerance = OUTER_TOLERANCE_FACTOR * sys.knobs.convergence_tolerance;
  const auto is_stable = [&](const Unknown& unknown) {
    return unknown.type != UnknownType::log_gamma ||
           equal(unknown.species->lg, unknown.species->pitzer_lg, tolerance);
  };
  return std::ranges::all_of(sys.model.x, is_stable) && equal(old_mu, sys.model.mu_x, tolerance) &&
         equal(std::pow(10.0, sys.db.s_h2o->la), sys.brine.AW, tolerance);
}

void set_surface_gamma(Species& species) {
  const double sites = site_total(species);
  // Scales the molality by the equivalents over the sites: 2 equivalents on 1e-3 sites give
  // log10(2000) = 3.301. Without sites the coefficient is 1.
  species.lg = sites > 0 ? std::log10(species.equivalents / sites) : 0;
  species.dg = 0;
}

/// The activity is the equivalent fraction, times if asked the coefficients of the ions in
/// solution.
void set_exchange_gamma(Species& species, const Exchange& exchange) {
  const double sites = site_total(species);
  species.lg = species.dg = 0;
  if (species.primary) return;
  if (species.equivalents != 0 && sites > 0) {
    species.lg = std::log10(std::abs(species.equivalents) / sites);
  }
  if (!exchange.pitzer_exchange_gammas) return;
  for (const RxnToken& term : species.rxn_model.terms()) {
    if (term.species->type == SpeciesType::exchange) continue;
    species.lg += term.coef * term.species->lg;
    species.dg += term.coef * term.species->dg;
  }
}

}  // namespace

void gammas_brine(System& sys) {
  for (Species* species : sys.model.s_x) {
    if (species->gamma_model == GammaModel::surface) {
      set_surface_gamma(*species);
    } else if (species->gamma_model == GammaModel::water) {
      species->lg = species->pitzer_lg = water_lg(sys);
      species->dg = 0;
    }
  }
  // A second pass, because set_exchange_gamma adds up the lg of other species and that of water is
  // set in the pass above.
  if (const Exchange* exchange = sys.use.exchange.ptr) {
    for (Species* species : sys.model.s_x) {
      if (species->gamma_model == GammaModel::exchange) set_exchange_gamma(*species, *exchange);
    }
  }
}

void set_brine(System& sys, Guess guess) {
  for (Species* species : sys.model.s_x) species->pitzer_lg = 0;
  set_start_values(sys, guess);
  sys.brine.AW = sys.use.solution.ptr->ah2o;

  const std::optional<int> passes = revise_activities(sys);
  if (!passes) return;
  sys.msg.log("Iterations in %s_revise_guesses: %d\n", sys.db.brine.pitzer_model ? "pitzer" : "sit",
              *passes);
  sys.model.mu_x = std::max(sys.model.mu_x, MIN_IONIC_STRENGTH);
}

bool model_brine(System& sys) {
  NewtonCall call(sys);
  sys.model.gamma_iterations = 0;
  sys.brine.full_pitzer = sys.knobs.always_full_pitzer;
  while (converge_newton(sys, call)) {
    // Once water is released the equations are solved again, without counting a gamma iteration.
    if (call.release_water()) continue;
    if (!begin_gamma_iteration(sys)) break;
    // A changed coefficient makes the next iteration a full one. When all are stable, the loop
    // still goes round again if phases were removed, since the equations then differ.
    if (!activities_are_stable(sys)) {
      sys.brine.full_pitzer = true;
    } else if (!call.removes_phases()) {
      break;
    }
  }
  return call.finish();
}

}  // namespace lumivo
