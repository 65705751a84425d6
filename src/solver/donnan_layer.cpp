/*
 * Treats the diffuse layer as one volume with a single mean potential, chosen so that its ions
 * cancel the surface charge. The surface potential gives a charge through sinh, Newton's method
 * gives the mean potential that balances this charge, and an exponential of that potential gives
 * the excess factor of each ion charge. calc_init_donnan builds the entries of `g` and links the
 * solutes to them; calc_all_donnan refreshes those entries in place and expects them to exist.
 * Both first total the solutes by charge, since the balance reads these totals from sys.newton.
 */
#include <algorithm>
#include <cmath>

#include "solver/diffuse_layer.h"
#include "solver/electrostatics.h"

namespace lumivo {
namespace {

constexpr int MAX_POTENTIAL_STEPS = 50;
constexpr double POTENTIAL_TOLERANCE = 1e-12;
constexpr double POTENTIAL_STEP = 1e-5;  // of the difference quotient
constexpr double MIN_CHARGE = -5000;     // eq
constexpr double MIN_POTENTIAL = -18.4;  // ln 1e-8

/// The layer that balances the Gouy-Chapman charge of one surface potential.
class DonnanLayer {
 public:
  // Members are initialised in the order of their declaration, and head_potential reads x_ and
  // surface_, so these must stay declared ahead of potential_. The layer's water and the free
  // water must already be sized, the latter above zero.
  DonnanLayer(System& sys, const Unknown& x)
      : sys_(sys),
        x_(x),
        surface_(*sys.use.surface.ptr),
        mirrored_(surface_.type == SurfaceType::cd_music && !surface_.only_counter_ions),
        tol_(sys.knobs.convergence_tolerance >= 1e-8 ? 1e-9 : 1e-13),
        water_ratio_(x.surface_charge->mass_water / sys.model.mass_water_aq_x),
        charge_scale_(x.surface_charge->area() * gouy_chapman_constant(sys.model.tk_x) *
                      std::sqrt(sys.model.mu_x) / F_COULOMB),
        potential_(mirrored_ ? -head_potential() : head_potential()) {}

  void start() const {
    std::vector<DiffuseLayerG>& excesses = x_.surface_charge->g;
    excesses.clear();
    for (const ChargeGroup& group : sys_.newton.charge_group) {
      // An excluded ion starts with g = -W / W_aq, which cancels the layer's own water and leaves
      // none of the ion there. The others start at the concentration of the free water.
      const double g = is_excluded(group.z, charge_at(potential_)) ? -water_ratio_ : 0;
      const double dg =
          g == 0 || group.eq == 0 ? -group.z : -std::cosh(potential_) * charge_scale_ / group.eq;
      excesses.push_back({group.z, g, dg});
    }
  }

  /// Answers whether the excess factors have settled.
  bool update() {
    // Comes first so that both balances and the slopes belong to the limited potential.
    limit_potential();
    const Balance now = balance_at(potential_);
    const Balance shifted = balance_at(potential_ + POTENTIAL_STEP);
    bool settled = true;
    for (DiffuseLayerG& entry : x_.surface_charge->g) {
      const double z = entry.charge;
      const double g = excess(z, now);
      // Compared before entry.g is overwritten. The &= does not cut the loop short, so the
      // remaining entries are updated even after one has moved.
      settled &= excess_has_settled(sys_.knobs, entry.g, g);
      entry.g = g;
      // A forward difference over POTENTIAL_STEP, which takes in how the mean potential itself
      // shifts with the surface potential.
      entry.dg = g == 0 ? -z : (excess(z, shifted) - g) / POTENTIAL_STEP;
    }
    return settled;
  }

 private:
  /// A surface charge, eq, and the mean potential of the layer that balances it.
  struct Balance {
    double charge;
    double mean;
  };

  /// F psi / 2RT where the layer begins.
  double head_potential() const {
    const bool cd_music = surface_.type == SurfaceType::cd_music;
    // In CD-MUSIC the ln activity of a plane is -F psi / RT, hence the change of sign and the
    // half. The other surfaces carry F psi / 2RT directly.
    return cd_music ? -ln_activity(outer_plane(x_, 2)) / 2 : ln_activity(x_);
  }

  double charge_at(double potential) const { return std::sinh(potential) * charge_scale_; }

  Balance balance_at(double potential) const {
    const double charge = charge_at(potential);
    return {charge, calc_psi_avg(charge)};
  }

  bool is_excluded(double z, double charge) const {
    // Co-ions have the sign of the surface charge. Neutral solutes and a surface without charge
    // give a product of 0, so nothing is excluded then.
    return surface_.only_counter_ions && z * charge > 0;
  }

  void limit_potential() {
    if (!(charge_at(potential_) < MIN_CHARGE)) return;
    // Only strongly negative potentials are limited. With a scale of 0.01 eq, asinh(-5e5) gives
    // -13.8; with 1e-5 eq it would give -20.7, so MIN_POTENTIAL holds it at -18.4. The value also
    // goes to the master species, in log10 units, and so outlasts this object.
    potential_ = std::max(std::asinh(MIN_CHARGE / charge_scale_), MIN_POTENTIAL);
    x_.master_species().la = potential_ / LOG_10;
  }

  double excess(double z, Balance balance) const {
    // The layer holds exp(-z mean) times the concentration of the free water. For z = 1, a mean of
    // -0.693 and a water ratio of 0.01, expm1 gives 1 and g = 0.01: twice the concentration.
    // Excluded ions end at the trace of least_excess.
    const double g = is_excluded(z, balance.charge)
                         ? -water_ratio_
                         : std::expm1((mirrored_ ? z : -z) * balance.mean) * water_ratio_;
    return g <= -water_ratio_ ? least_excess(water_ratio_, tol_) : g;
  }

  /// The mean potential, in units of RT/F, at which the layer balances `charge`.
  double calc_psi_avg(double charge) const {
    // Without charge there is nothing to balance, and without water no ion to do it: the slope in
    // newton_step would be 0.
    if (charge == 0 || water_ratio_ == 0) return 0;
    double p = first_guess(charge);
    int steps = 0;
    double step = 0;
    do {
      if (++steps > MAX_POTENTIAL_STEPS) {
        sys_.msg.fatal_msg(
            "\nToo many iterations in subroutine calc_psi_avg; surface charge = %12.4e; "
            "surface water = %12.4e.\n",
            charge, x_.surface_charge->mass_water);
      }
      step = newton_step(charge, p);
      p += step;
      // A potential this close to zero becomes exactly 0, which also ends the loop.
      if (std::abs(p) < tol_) p = 0;
    } while (p != 0 && std::abs(step) > POTENTIAL_TOLERANCE);
    if (sys_.knobs.debug_diffuse_layer) {
      sys_.msg.report("iter in calc_psi_avg = %d. g(+1) = %8f. surface charge = %12.4e.\n", steps,
                      std::expm1(-p), charge);
    }
    return p;
  }

  double first_guess(double charge) const {
    const double sign = charge > 0 ? 1 : -1;
    if (surface_.only_counter_ions) {
      // A faint charge needs far fewer counter-ions than the water holds, too far for unit steps.
      double held = 0;
      for (const ChargeGroup& group : sys_.newton.charge_group) {
        if (!is_excluded(group.z, charge)) held += water_ratio_ * std::abs(group.eq);
      }
      // Solves the balance as if all counter-ions were monovalent. For a charge of 1e-4 eq and
      // 1e-2 eq held, p = ln 0.01 = -4.6, which steps of at most 1 from 0 would take five passes
      // to reach.
      if (std::abs(charge) < held) return sign * std::log(std::abs(charge) / held);
    }
    return sign * 0.5 * std::log1p(std::abs(charge) * water_ratio_ / sys_.model.mu_x);
  }

  double newton_step(double charge, double p) const {
    double net = charge;
    double slope = 0;
    for (const ChargeGroup& group : sys_.newton.charge_group) {
      if (group.z == 0 || is_excluded(group.z, charge)) continue;
      // Ions of +0.1 and -0.1 eq at a water ratio of 0.1 put 0.01 eq of each sign in the layer at
      // p = 0. A charge of 0.001 eq then gives a slope of -0.02 and a step of 0.05. Some
      // counter-ion must be present, or the slope is 0.
      const double in_layer = water_ratio_ * group.eq * std::exp(-group.z * p);
      net += in_layer;
      slope -= group.z * in_layer;
    }
    // The exponentials make a full step overshoot far from the root, so it is held to one unit.
    return std::clamp(-net / slope, -1.0, 1.0);
  }

  System& sys_;
  const Unknown& x_;
  const Surface& surface_;
  /// CD-MUSIC finds the mean potential for the opposite charge and turns it round. That cannot
  /// serve when co-ions are excluded, as it would exclude the counter-ions.
  bool mirrored_;
  double tol_;
  double water_ratio_;
  double charge_scale_;
  double potential_;
};

double surface_volts(const Model& model, const Unknown& x) {
  return 2 * ln_activity(x) * thermal_voltage(model.tk_x);
}

}  // namespace

void calc_init_donnan(System& sys) {
  sum_charge_groups(sys);
  for_each_charge(sys.model, [&](const Unknown& x, int index) {
    // start() has to run before link_solutes, which looks up positions in the `g` that it
    // rebuilds.
    DonnanLayer(sys, x).start();
    link_solutes(sys.model, *x.surface_charge, index);
    if (sys.knobs.debug_diffuse_layer) {
      sys.msg.report("\nDonnan init on %s : charge, \tg, \tdg, Psi_surface = %8f V. \n",
                     surface_of(x), surface_volts(sys.model, x));
      trace_excess_factors(sys.msg, *x.surface_charge);
    }
  });
}

bool calc_all_donnan(System& sys) {
  const bool debug = sys.knobs.debug_diffuse_layer;
  sum_charge_groups(sys);
  bool settled = true;
  for_each_charge(sys.model, [&](const Unknown& x, int index) {
    if (debug) sys.msg.report("Calc_all_g, X[%d]\n", x.number);
    // update() keeps the entries and their order, so the links made by calc_init_donnan stay
    // valid. Each surface is updated even when an earlier one has not settled.
    settled &= DonnanLayer(sys, x).update();
    if (debug) {
      sys.msg.report("\nDonnan all on %s (%d): charge, \tg, \tdg, Psi_surface = %8f V. \n",
                     surface_of(x), index, surface_volts(sys.model, x));
      trace_excess_factors(sys.msg, *x.surface_charge);
    }
  });
  return settled;
}

}  // namespace lumivo
