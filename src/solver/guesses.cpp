/*
 * Provides the starting point of the Newton iteration: log activities of the master species that
 * roughly reproduce the given totals. State is first copied from the solution, then passes compare
 * calculated sums with the totals and shift each log activity by the logarithm of the misfit.
 * Activity coefficients are held fixed during the passes and computed before them, and again after
 * they succeed. A brine model takes its own route through set_brine.
 */
#include <algorithm>
#include <cmath>

#include "solver/brine_solver.h"
#include "solver/newton_steps.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double LOG_ABSENT = -30;          // log activity or molality of what is not there
constexpr double NEGLIGIBLE_TOTAL = 1e-30;  // mol per kilogram of water
constexpr double LOG_K_WATER = -14;
constexpr int STRICT_PASSES = 10;
constexpr int RELAXED_PASSES = 10;
constexpr double BLIND_RISE = 5;  // log units, when a sum gives no hint
constexpr double LOWEST_BLIND_GUESS = -999;

// The pH and pe unknowns keep the values taken from the solution.
bool is_guessed(const Model& model, const Unknown& x) {
  return &x != model.ph_unknown && &x != model.pe_unknown;
}

double log_or_absent(double moles) { return moles > 0 ? std::log10(moles) : LOG_ABSENT; }

void initial_guesses(System& sys, double ph) {
  Model& model = sys.model;
  // Starts from H+ and OH-, 1e-7 + 1e-7 at pH 7, and replaces the ionic strength of the solution.
  // The moles of H+ and the mass of water must already be set.
  model.mu_x = sys.db.s_hplus->moles / model.mass_water_aq_x + exp_10(ph + LOG_K_WATER);
  sys.db.s_h2o->la = 0;
  for (const Unknown& x : model.x) {
    if (!is_guessed(model, x)) continue;
    const double molality = x.moles / model.mass_water_aq_x;
    switch (x.type) {
      case UnknownType::mass_balance:
      case UnknownType::alkalinity:
        // Takes the whole total as free master species. At 0.01 molal and charge 2 it adds 0.5 * 4
        // * 0.01 = 0.02 to the ionic strength.
        x.master_species().la = std::log10(molality);
        model.mu_x += 0.5 * x.master_species().z * x.master_species().z * molality;
        break;
      case UnknownType::charge_balance:
      case UnknownType::phase_boundary: x.master_species().la = std::log10(0.001 * molality); break;
      case UnknownType::exchanger: x.master_species().la = log_or_absent(x.moles); break;
      // Assumes that a tenth of the sites is free. Sites count in moles, not per kilogram of
      // water.
      case UnknownType::surface: x.master_species().la = log_or_absent(0.1 * x.moles); break;
      // A log activity of 0 means a potential of 0.
      case UnknownType::surface_charge: x.master_species().la = 0; break;
      default: break;
    }
  }
}

/// One comparison of the calculated totals with the given ones.
class Pass {
 public:
  Pass(System& sys, int number) : sys_(sys), number_(number) {}

  /// Answers whether another pass is needed.
  bool run() {
    evaluate();
    bool repeat = false;
    for (Unknown& x : sys_.model.x) {
      if (!is_guessed(sys_.model, x)) continue;
      switch (x.type) {
        case UnknownType::mass_balance:
        case UnknownType::charge_balance:
        case UnknownType::phase_boundary:
        case UnknownType::exchanger:
        // The |= calls the function even when repeat is already true, so one pass revises all
        // unknowns; || would skip the rest.
        case UnknownType::surface: repeat |= revise_total(x); break;
        case UnknownType::alkalinity: repeat |= revise_alkalinity(x); break;
        default: break;
      }
    }
    return repeat;
  }

 private:
  void evaluate() {
    // Poor guesses may overflow here; revise_total deals with sums that are not finite.
    molalities(sys_, Overflow::allow);
    mb_sums(sys_.model);
    if (sys_.progress.reacting()) {
      for (Unknown& x : sys_.model.x) x.sum_total = x.calculated;
    } else {
      sum_species(sys_);
    }
  }

  /// The share of the logarithmic misfit to correct; 0 when the sum is near enough.
  double weight(double sum, double total) const {
    // Against a total of 1e-3, a sum of 2e-3 is corrected in full and 1.2e-3 is accepted. A sum of
    // 1e-9 is corrected by 0.3 of the misfit in the strict passes and accepted afterwards.
    if (sum > 1.5 * total) return 1;
    return number_ <= STRICT_PASSES && sum < 1e-5 * total ? 0.3 : 0;
  }

  bool revise_total(Unknown& x) {
    double& la = x.master_species().la;
    const double sum = x.sum_total;
    if (sys_.knobs.debug_set) {
      sys_.msg.report("\n\t%5s  at beginning of set %d: %e\t%e\t%e\n", x.description, number_, sum,
                      x.moles, la);
    }
    // Scaled to the water, since the equations do not change when all amounts are multiplied alike.
    if (std::abs(x.moles) < NEGLIGIBLE_TOTAL * sys_.model.mass_water_aq_x) x.moles = 0;
    // Such a sum gives no ratio to correct by. The guess climbs by 5 log units a pass, or is put
    // at -30 when the total is 0 or the guess lies below -1004.
    if (sum == 0 || !std::isfinite(sum)) {
      la = x.moles == 0 || la + BLIND_RISE < LOWEST_BLIND_GUESS ? LOG_ABSENT : la + BLIND_RISE;
      return true;
    }
    const double share = weight(std::abs(sum), std::abs(x.moles));
    if (share == 0) return false;
    la = x.moles > 0 ? la + adjustment(share, x.moles, sum) : LOG_ABSENT;
    if (sys_.knobs.debug_set) {
      sys_.msg.report("\t%5s not converged in set %d: %e\t%e\t%e\n", x.description, number_, sum,
                      x.moles, la);
    }
    // A total of 0 or less has its guess fixed at -30, so it asks for no further pass.
    return x.moles > 0;
  }

  double adjustment(double share, double total, double sum) {
    // A sum of 0.1 against a total of 0.001 lowers la by 2 at full share; a sum of 1e-9 raises it
    // by 0.3 * 6 = 1.8.
    const double change = share * std::log10(std::abs(total / sum));
    if (!std::isnan(change)) return change;
    sys_.msg.warning_msg("Adjustment to la in revise_guesses was NaN\n");
    return BLIND_RISE;
  }

  bool revise_alkalinity(const Unknown& x) {
    // Whether to correct is judged by total_co2, but the size of the correction comes from the
    // alkalinity sum. Absolute values are taken since an alkalinity may be negative.
    const double share = weight(sys_.model.total_co2, std::abs(x.moles));
    if (share == 0) return false;
    double& la = x.master_species().la;
    la += share * std::log10(std::abs(x.moles / x.sum_total));
    if (sys_.knobs.debug_set) {
      sys_.msg.report("%s not converged in set. %e\t%e\t%e\n", x.description, x.sum_total, x.moles,
                      la);
    }
    return true;
  }

  System& sys_;
  int number_;
};

}  // namespace

void set_start_values(System& sys, Guess guess) {
  Model& model = sys.model;
  Database& db = sys.db;
  const Solution& solution = *sys.use.solution.ptr;
  model.iterations = -1;
  for (Species* species : model.s_x) species->lm = LOG_ABSENT;

  model.tc_x = solution.tc;
  model.tk_x = solution.tc + ZERO_CELSIUS;
  model.mass_water_aq_x = solution.mass_water;
  model.mu_x = solution.mu;
  db.s_h2o->moles = solution.mass_water / model.gfw_water;
  db.s_h2o->la = std::log10(solution.ah2o);
  db.s_hplus->la = db.s_hplus->lm = -solution.ph;
  db.s_hplus->moles = exp_10(-solution.ph) * solution.mass_water;
  db.s_eminus->la = -solution.solution_pe;

  // Comes after the general values, since it reads the H+ moles and water mass and overwrites mu_x
  // and the activity of water. With any other guess the master species keep their log activities.
  if (guess == Guess::from_totals) initial_guesses(sys, solution.ph);
  if (layered_surface(sys)) initial_surface_water(sys);
}

// Returns the number of the pass that needed no correction, or nothing after 20 passes. From pass
// 11 on, sums that are too low are accepted.
std::optional<int> revise_activities(System& sys) {
  for (int pass = 1;; ++pass) {
    if (sys.knobs.debug_set) sys.msg.report("\nBeginning set iteration %d.\n", pass);
    if (pass == STRICT_PASSES + 1) {
      sys.msg.log("Did not converge in set, iteration %d.\n", sys.model.iterations);
    }
    if (pass > STRICT_PASSES + RELAXED_PASSES) {
      sys.msg.log("Did not converge with relaxed criteria in set.\n");
      return std::nullopt;
    }
    if (!Pass(sys, pass).run()) return pass;
  }
}

void revise_guesses(System& sys) {
  Model& model = sys.model;
  gammas(sys, model.mu_x);
  const std::optional<int> passes = revise_activities(sys);
  // After a failure the last guesses stand, with the ionic strength and coefficients they were
  // computed with.
  if (!passes) return;
  sys.msg.log("Iterations in revise_guesses: %d\n", *passes);
  model.mu_x = std::max(MIN_IONIC_STRENGTH, summed_ionic_strength(model));
  gammas(sys, model.mu_x);
}

void set(System& sys, Guess guess) {
  if (sys.db.brine.active()) return set_brine(sys, guess);
  // Coefficients from an earlier calculation must not carry over: the damped exchange term in
  // gammas blends in the previous lg.
  for (Species* species : sys.model.s_x) species->lg = 0;
  set_start_values(sys, guess);
  revise_guesses(sys);
}

}  // namespace lumivo
