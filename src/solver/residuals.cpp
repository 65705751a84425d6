#include <cmath>

#include "solver/electrostatics.h"
#include "solver/newton_steps.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// Oxygen is almost all water, so its balance is held more tightly than the others.
constexpr double OXYGEN_TOLERANCE_SHARE = 0.01;
/// After this many iterations a solid-solution component that has vanished is left alone.
constexpr int SOLID_SOLUTION_GRACE = 2;
/// A molality of dissolved O2 or H2 beyond any pressure of the gas that water is found under,
/// mol/kgw; it comes of a pe outside the stability field of water.
constexpr double MAX_DISSOLVED_GAS = 1;

/// False for a residual that is not a number.
bool within(double residual, double limit) { return std::abs(residual) <= limit; }

double imbalance(const Unknown& x) { return x.moles - x.calculated; }

/// The ionic strength of the current molalities, mol/kgw. Under the Pitzer and SIT models `mu_x` is
/// the one at which the activity coefficients were last evaluated, which may be orders of magnitude
/// away while a mineral dissolves.
double molal_ionic_strength(const System& sys) {
  const Model& model = sys.model;
  if (!sys.db.brine.active()) return model.mu_x;
  double sum = 0;
  for (const Species* species : model.s_x) {
    if (species->is_solute()) sum += species->z * species->z * species->moles;
  }
  return 0.5 * sum / model.mass_water_aq_x;
}

/// The limits on the residuals, which the iteration and the final check share.
class Tolerances {
 public:
  explicit Tolerances(const System& sys)
      : model_(sys.model),
        tol_(sys.knobs.convergence_tolerance),
        ineq_tol_(sys.knobs.ineq_tol),
        mu_(molal_ionic_strength(sys)) {}

  double plain() const { return tol_; }
  double of_total(const Unknown& x) const { return tol_ * x.moles; }
  /// A total of no more than a trace per kilogram of water is left alone; scaled to the water,
  /// since the equations of a system do not change when all its amounts are multiplied alike.
  bool is_trace(const Unknown& x) const { return x.moles <= MIN_TOTAL * model_.mass_water_aq_x; }
  /// The equation of the activity of water counts its terms in kilograms of water.
  double of_water() const { return tol_ * model_.mass_water_aq_x; }
  /// Charges are summed over the ions, so their rounding grows with the ionic strength.
  double of_charge() const { return tol_ * mu_ * model_.mass_water_aq_x; }
  double of_hydrogen(const Unknown& x) const {
    return tol_ * (x.moles + 2 * model_.mass_oxygen_unknown->moles);
  }
  double of_oxygen(const Unknown& x) const { return OXYGEN_TOLERANCE_SHARE * tol_ * x.moles; }

  bool exchanger_holds(const Unknown& x, double r) const {
    return within(r, x.moles <= MIN_RELATED_SITES ? tol_ : tol_ * x.moles);
  }
  bool sites_hold(const Unknown& x, double r) const {
    return (std::abs(r) < ineq_tol_ && std::abs(r) < 0.01 * x.moles) || exchanger_holds(x, r);
  }
  bool charge_holds(const Unknown& x, double r) const {
    return x.surface_charge->grams <= MIN_RELATED_SITES || within(r, tol_);
  }
  /// Whether a phase that may only dissolve is saturated, gone, or back at its initial amount.
  bool dissolve_only_holds(const Unknown& x, double r) const {
    return !(r > tol_ && x.moles > 0) && !(r < -tol_ && x.pure_phase->initial_moles > x.moles);
  }

 private:
  const Model& model_;
  double tol_;
  double ineq_tol_;
  double mu_;
};

/// Evaluates equations one by one. Each method stores the residual and answers whether it passes.
class Equations {
 public:
  explicit Equations(System& sys)
      : sys_(sys), model_(sys.model), limit_(sys), brine_(sys.db.brine.active()) {}

  bool evaluate(const Unknown& x) {
    switch (x.type) {
      case UnknownType::mass_balance:
        return within(store(x, imbalance(x)), limit_.of_total(x)) || limit_.is_trace(x);
      case UnknownType::alkalinity: return within(store(x, imbalance(x)), limit_.of_total(x));
      case UnknownType::charge_balance: return charge_balance(x);
      case UnknownType::phase_boundary: return within(store_saturation(x), limit_.plain());
      case UnknownType::ionic_strength: return brine_ ? keep(x) : ionic_strength(x);
      case UnknownType::water_activity:
        return within(store(x, water_activity(x)), brine_ ? limit_.plain() : limit_.of_water());
      case UnknownType::mass_hydrogen: return pe_is_fixed(sys_) ? keep(x) : hydrogen(x);
      case UnknownType::mass_oxygen:
        return sys_.knobs.mass_water_switch || within(store(x, imbalance(x)), limit_.of_oxygen(x));
      case UnknownType::pure_phase: return pure_phase(x);
      case UnknownType::exchanger: return limit_.exchanger_holds(x, store(x, imbalance(x)));
      case UnknownType::surface: return limit_.sites_hold(x, store(x, imbalance(x)));
      case UnknownType::surface_charge:
      case UnknownType::surface_charge1:
      case UnknownType::surface_charge2: return surface_charge(x);
      case UnknownType::gas_moles: return gas(x);
      case UnknownType::solid_solution: return component(x);
      case UnknownType::log_gamma:
        return !sys_.brine.full_pitzer ||
               within(store(x, x.species->lg - x.species->pitzer_lg), limit_.plain());
    }
    return true;
  }

 private:
  double store(const Unknown& x, double residual) {
    // The last column of the Newton matrix.
    return residuals_[std::ptrdiff_t{x.number} * (count_ + 1)] = model_.residual[x.number] =
               residual;
  }
  double store_saturation(const Unknown& x) { return store(x, x.calculated * LOG_10); }
  bool keep(const Unknown& x) {
    store(x, model_.residual[x.number]);
    return true;
  }

  bool charge_balance(const Unknown& x) {
    const bool sets_ph = model_.charge_balance_unknown == model_.ph_unknown;
    return std::abs(store(x, sets_ph ? imbalance(x) : -x.calculated)) < limit_.of_charge();
  }

  bool ionic_strength(const Unknown& x) {
    return within(store(x, model_.mass_water_aq_x * model_.mu_x - 0.5 * x.calculated),
                  limit_.of_charge());
  }

  double water_activity(const Unknown& x) const {
    const double ah2o = sys_.newton.water_activity(sys_.db.s_h2o->la);
    if (brine_) return sys_.brine.full_pitzer ? ah2o - sys_.brine.AW : 0;
    return model_.mass_water_aq_x * (ah2o - 1) + WATER_ACTIVITY_SLOPE * x.calculated;
  }

  bool hydrogen(const Unknown& x) {
    double residual = imbalance(x);
    if (sys_.knobs.mass_water_switch) residual -= 2 * imbalance(*model_.mass_oxygen_unknown);
    return within(store(x, residual), limit_.of_hydrogen(x));
  }

  /// An undersaturated phase passes; the final check sees to one that is still present.
  bool pure_phase(const Unknown& x) {
    const double residual = store_saturation(x);
    if (x.dissolve_only && !x.pure_phase->add_formula) {
      return limit_.dissolve_only_holds(x, residual);
    }
    return !(residual < -limit_.plain()) && model_.iterations != 0;
  }

  /// A gas phase whose pressures fall short of the total passes, like an undersaturated phase.
  bool gas(const Unknown& x) {
    const double residual = store(x, x.gas_phase->total_p - x.calculated);
    return !sys_.newton.gas_in || within(residual, limit_.plain()) ||
           gas_is_unstable(sys_, x, residual);
  }

  /// A component that has vanished is left alone, unless it would grow again.
  bool component(const Unknown& x) {
    const bool vanished = x.moles <= MIN_TOTAL && model_.iterations > SOLID_SOLUTION_GRACE;
    const bool would_grow = x.s_s_present && x.calculated * LOG_10 < -limit_.plain();
    if (vanished && !would_grow) return true;
    return within(store_saturation(x), limit_.plain()) || !x.s_s_present;
  }

  bool surface_charge(const Unknown& x) {
    const std::optional<ChargeResidual> residual = surface_charge_residual(sys_, x);
    if (!residual) return keep(x);
    return limit_.charge_holds(x, store(x, residual->value)) && residual->valid;
  }

  System& sys_;
  Model& model_;
  const Tolerances limit_;
  const bool brine_;
  const int count_ = model_.count_unknowns();
  double* const residuals_ = model_.array.data() + count_;
};

/// Names the equations that are not satisfied.
class FinalCheck {
 public:
  explicit FinalCheck(System& sys) : sys_(sys), msg_(sys.msg), limit_(sys) {}

  /// False when a total, the ionic strength or the activity of water fails, or when a residual is
  /// not a number: the solution is then no answer.
  bool check(const Unknown& x) {
    const double r = sys_.model.residual[x.number];
    if (x.type <= UnknownType::alkalinity) return check_total(x, r);
    if (x.type == UnknownType::pure_phase) {
      check_pure_phase(x, r);
    } else if (x.type == UnknownType::log_gamma) {
      if (sys_.brine.full_pitzer && reaches(r, limit_.plain())) {
        msg_.log("%20s log gamma not converged.\tResidual: %e\n", x.description, r);
      }
      return true;  // the outer iteration of the activity model judges these
    } else if (x.type == UnknownType::gas_moles && gas_is_unstable(sys_, x, r)) {
      msg_.log("%20s Total moles in gas phase has not converged. \tResidual: %e\n", x.description,
               r);
      sys_.newton.remove_unstable_phases = true;
    } else if (const char* equation = failed_equation(x, r)) {
      msg_.error_msg("%20s %s has not converged. \tResidual: %e\n", x.description, equation, r);
      if (x.type == UnknownType::water_activity) explain_water_activity();
      if (x.type == UnknownType::ionic_strength || x.type == UnknownType::water_activity) {
        return false;
      }
    } else if (std::isnan(r)) {
      msg_.error_msg("%20s has not converged. \tResidual: %e\n", x.description, r);
    }
    return !std::isnan(r);
  }

  /// Says why an element that balances the charge could not: the other ions leave a charge of the
  /// sign of its own, and it has fallen to a trace.
  void explain_charge_balance() {
    const Model& model = sys_.model;
    const Unknown* x = model.charge_balance_unknown;
    if (!x || x == model.ph_unknown || x == model.pe_unknown) return;
    const Species& ion = x->master_species();
    const double charge = x->calculated;  // eq, of the whole solution
    if (ion.z * charge > 0 && std::abs(ion.z) * ion.moles < limit_.of_charge()) {
      msg_.error_msg(
          "%20s Charge balance cannot be met with %s: the solution would need a negative amount "
          "of it.\n",
          x->description, x->description);
    }
  }

 private:
  static bool reaches(double residual, double limit) { return !(std::abs(residual) < limit); }
  static const char* name_if(bool failed, const char* name) { return failed ? name : nullptr; }

  const char* failed_equation(const Unknown& x, double r) const {
    const bool brine = sys_.db.brine.active();
    const bool off = reaches(r, limit_.plain());
    switch (x.type) {
      case UnknownType::charge_balance:
        return name_if(reaches(r, limit_.of_charge()), "Charge balance");
      case UnknownType::phase_boundary: return name_if(off, "solution phase boundary");
      case UnknownType::ionic_strength:
        return name_if(!brine && reaches(r, limit_.of_charge()), "Ionic strength");
      case UnknownType::water_activity:
        return name_if(!brine && reaches(r, limit_.of_water()), "Activity of water");
      case UnknownType::mass_hydrogen:
        return name_if(!pe_is_fixed(sys_) && !within(r, limit_.of_hydrogen(x)), "Mass of hydrogen");
      case UnknownType::mass_oxygen:
        return name_if(!sys_.knobs.mass_water_switch && reaches(r, limit_.of_oxygen(x)),
                       "Mass of oxygen");
      case UnknownType::exchanger:
        return name_if(!limit_.exchanger_holds(x, r), "Exchanger mass balance");
      case UnknownType::surface: return name_if(!limit_.sites_hold(x, r), "Surface mass balance");
      case UnknownType::surface_charge:
      case UnknownType::surface_charge1:
      case UnknownType::surface_charge2:
        return name_if(!limit_.charge_holds(x, r), "Surface charge/potential");
      case UnknownType::gas_moles:
        return name_if(sys_.newton.gas_in && off, "Total moles in gas phase");
      case UnknownType::solid_solution:
        return name_if(x.s_s_present && x.moles > MIN_TOTAL && off,
                       "Total moles in solid solution");
      default: return nullptr;
    }
  }

  /// Says when the activity of water fails for the gases of a pe outside its stability field.
  void explain_water_activity() {
    for (const Species* gas : {sys_.db.s_o2, sys_.db.s_h2}) {
      if (!gas || !gas->in_model || !(gas->lm > std::log10(MAX_DISSOLVED_GAS))) continue;
      msg_.error_msg(
          "The pe is outside the stability field of water: the solution would hold %e mol/kgw of "
          "%s.\n",
          exp_10(gas->lm), gas->name);
    }
  }

  bool check_total(const Unknown& x, double r) {
    if ((limit_.is_trace(x) && !std::isnan(r)) || !reaches(r, limit_.of_total(x))) return true;
    msg_.error_msg("%20s has not converged. Total: %e\tCalculated: %e\tResidual: %e\n",
                   x.description, x.moles, x.calculated, r);
    if (x.type == UnknownType::alkalinity) {
      msg_.error_msg("Is non-carbonate alkalinity greater than total alkalinity?\n");
    }
    return false;
  }

  void check_pure_phase(const Unknown& x, double r) {
    static constexpr char TEXT[] = "%20s Pure phase has not converged. \tResidual: %e\n";
    const double tol = limit_.plain();
    if (x.pure_phase->add_formula) {
      if (std::abs(r) >= tol && x.moles > 0) {
        msg_.log("%s, Pure phase has not converged. \tResidual: %e\n", x.description, r);
        msg_.warning_msg(
            "%s, Pure phase with add formula has not converged.\n"
            "\t SI may be a local minimum.\tResidual: %e\n",
            x.description, r);
      }
    } else if (x.dissolve_only) {
      if (!limit_.dissolve_only_holds(x, r)) {
        msg_.log("%20s Dissolve_only pure phase has not converged. \tResidual: %e\n", x.description,
                 r);
      }
    } else if (r >= tol && x.moles > 0) {
      msg_.log(TEXT, x.description, r);
      sys_.newton.remove_unstable_phases = true;
    } else if (r <= -tol) {
      msg_.error_msg(TEXT, x.description, r);
    }
  }

  System& sys_;
  Messages& msg_;
  const Tolerances limit_;
};

}  // namespace

bool residuals(System& sys) {
  Equations equations(sys);
  bool converged = true;
  for (const Unknown& x : sys.model.x) converged &= equations.evaluate(x);
  return converged && !(sys.db.brine.active() && sys.model.iterations == 0);
}

bool check_residuals(System& sys) {
  if (sys.newton.stop_program) {
    sys.msg.warning_msg(
        "The program has failed to converge to a numerical solution.\n\n"
        "The following equations were not satisfied:");
  }
  FinalCheck final_check(sys);
  bool balanced = true;
  for (const Unknown& x : sys.model.x) balanced &= final_check.check(x);
  if (!balanced || sys.newton.stop_program) final_check.explain_charge_balance();
  if (sys.newton.remove_unstable_phases) {
    sys.msg.log("%20sRemoving unstable phases, iteration %d.", " ", sys.model.iterations);
  }
  return balanced;
}

}  // namespace lumivo
