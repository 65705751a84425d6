#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "numerics/romberg.h"
#include "solver/diffuse_layer.h"
#include "solver/electrostatics.h"
#include "util/numbers.h"

// Excess factors after Borkovec and Westall (1983). The variable is x = exp(-F psi / RT), which
// runs from 1 in the solution to `xd` at the surface.
namespace lumivo {
namespace {

constexpr int MAX_DECADES = 8;      // into which the range of x is split
constexpr double MIN_SLOPE = 1e-8;  // below it, dg is taken from a small potential instead
constexpr int POINTS_PER_POLL = 100000;
constexpr double SMALL_LOG_POTENTIAL = 0.001;
/// V. Beyond it the integrand spans more decades than an integral can follow in reasonable time,
/// and no surface in water comes near it.
constexpr double MAX_POTENTIAL = 1;

double surface_x(const Unknown& x) { return std::exp(-2 * ln_activity(x)); }

double integration_tolerance(const Knobs& knobs) {
  return knobs.convergence_tolerance >= 1e-8 ? 1e-9 : 1e-10;
}

/// What turns the integral into an excess factor.
double integral_scale(const Model& model, const SurfaceCharge& charge) {
  const double alpha = std::sqrt(0.5 * PERMITTIVITY_R * LITERS_PER_M3 * model.tk_x);
  return charge.area() * alpha / F_COULOMB;
}

/// The charge of the solution, eq, if it is no more than the equations of the surfaces may leave
/// behind. It would make the integrand imaginary near x = 1, so it is taken out.
double stray_charge(const System& sys) {
  constexpr double TOLERANCES_ALLOWED = 10;
  double charge = 0;
  for (const ChargeGroup& group : sys.newton.charge_group) charge += group.z * group.moles;
  // The surfaces may have been equilibrated before the tolerance was tightened.
  const double tolerance = std::max(sys.knobs.convergence_tolerance, Knobs{}.convergence_tolerance);
  return std::abs(charge) <= TOLERANCES_ALLOWED * tolerance ? charge : 0;
}

/// The layer of one surface charge in the current solution.
class IntegratedLayer {
 public:
  IntegratedLayer(System& sys, const Unknown& x)
      : sys_(sys),
        work_(sys.newton.layer),
        charge_(*x.surface_charge),
        xd_(surface_x(x)),
        scale_(integral_scale(sys.model, charge_)),
        stray_charge_(stray_charge(sys)),
        water_ratio_(charge_.mass_water / sys.model.mass_water_aq_x),
        tol_(integration_tolerance(sys.knobs)) {
    work_.enrichment.resize(sys.newton.charge_group.size());
  }

  double xd() const { return xd_; }

  /// The excess of every charge of `entries`. The charges share the points of their integrals.
  std::span<const DiffuseLayerG> excesses(std::span<const DiffuseLayerG> entries) const {
    const bool only_counter_ions = sys_.use.surface.ptr->only_counter_ions;
    std::vector<DiffuseLayerG>& result = work_.excesses;
    std::vector<double>& charges = work_.charges;
    std::vector<int>& groups = work_.groups;
    std::vector<std::size_t>& positions = work_.positions;
    result.clear();
    charges.clear();
    groups.clear();
    positions.clear();
    for (const DiffuseLayerG& entry : entries) {
      const double z = entry.charge;
      const bool counter_ion = z * (xd_ - 1) > 0;
      result.push_back({z, 0, 0});
      if (z == 0 || charge_.grams <= 0 || (only_counter_ions && !counter_ion)) continue;
      charges.push_back(z);
      groups.push_back(group_of(z));
      positions.push_back(result.size() - 1);
    }
    const std::vector<int>& stages = work_.stages;
    const std::vector<double>& g = integrate_to_surface(charges, groups);
    for (std::size_t k = 0; k < charges.size(); ++k) {
      if (sys_.knobs.debug_diffuse_layer) {
        for (std::size_t at = k; at < stages.size(); at += charges.size()) {
          sys_.msg.report("Iterations in qromb_midpnt: %d\n", stages[at]);
        }
      }
      result[positions[k]] = excess(charges[k], g[k]);
    }
    return result;
  }

 private:
  DiffuseLayerG excess(double z, double g) const {
    if (g == 0 || (sys_.use.surface.ptr->only_counter_ions && g < 0)) return {z, 0, 0};
    // The integral runs on to where the potential has gone, which lies beyond a layer thinner
    // than the double layer of its water: the deficit it gives may be more than the layer holds.
    if (g <= -water_ratio_) return {z, least_excess(water_ratio_, tol_), 0};
    double dg = (xd_ < 1 ? 2 : -2) * xd_ * g_function(z, xd_) * scale_;
    if (std::abs(dg) < MIN_SLOPE) {
      std::vector<int>& stages = work_.slope_stages;
      stages.clear();
      const int group = group_of(z);
      dg = integrate({&z, 1}, {&group, 1}, 1, exp_10(-2 * SMALL_LOG_POTENTIAL), stages)[0] /
           SMALL_LOG_POTENTIAL;
      if (sys_.knobs.debug_diffuse_layer) {
        sys_.msg.report("Iterations in qromb_midpnt: %d\n", stages[0]);
      }
    }
    return {z, g, dg};
  }

  /// The excess of each charge, with the stages of its integrals in `work_.stages`: those of all
  /// charges for the first part of the range, then for the next.
  const std::vector<double>& integrate_to_surface(std::span<const double> z,
                                                  std::span<const int> groups) const {
    std::vector<double>& sums = work_.integrals;
    sums.assign(z.size(), 0.0);
    work_.stages.clear();
    const auto add = [&](double from, double to) {
      const std::span<const double> part = integrate(z, groups, from, to, work_.stages);
      for (std::size_t k = 0; k < z.size(); ++k) sums[k] += part[k];
    };
    if (z.empty()) return sums;
    double from = 1;
    for (int decade = 0; decade < MAX_DECADES && xd_ <= from / 10; ++decade, from /= 10) {
      add(from, from / 10);
    }
    add(from, xd_);
    return sums;
  }

  /// The integral of each charge from `from` to `to`, with its stages appended to `stages`.
  std::span<const double> integrate(std::span<const double> z, std::span<const int> groups,
                                    double from, double to, std::vector<int>& stages) const {
    int points = 0;
    const auto integrand = [&](double x, std::span<const bool> running, std::span<double> values) {
      if (++points % POINTS_PER_POLL == 0) sys_.hooks.poll_interrupt();
      g_functions(z, groups, x, running, values);
    };
    const std::span<const std::optional<Quadrature>> integrals =
        integrate_romberg(std::cref(integrand), z.size(), from, to, tol_, work_.romberg);
    std::vector<double>& values = work_.part;
    values.clear();
    for (const std::optional<Quadrature>& integral : integrals) {
      if (!integral) sys_.msg.fatal_msg("\nToo many iterations integrating diffuse layer.\n");
      stages.push_back(integral->stages);
      values.push_back((to < 1 ? -scale_ : scale_) * integral->value);
    }
    return values;
  }

  /// The charge group of exactly charge z, whose enrichment the integrand has at hand; -1 if none.
  int group_of(double z) const {
    const std::vector<ChargeGroup>& groups = sys_.newton.charge_group;
    const auto group = std::ranges::find(groups, z, &ChargeGroup::z);
    return group == groups.end() ? -1 : static_cast<int>(group - groups.begin());
  }

  double g_function(double z, double x) const {
    const bool running = true;
    const int group = group_of(z);
    double value = 0;
    g_functions({&z, 1}, {&group, 1}, x, {&running, 1}, {&value, 1});
    return value;
  }

  /// The integrand of every running charge at x. The sum over the charge groups is the same for
  /// all of them, and holds the enrichment x^z - 1 of each charge.
  void g_functions(std::span<const double> z, std::span<const int> groups, double x,
                   std::span<const bool> running, std::span<double> values) const {
    if (equal(x, 1, 100 * tol_)) {
      std::ranges::fill(values, 0.0);
      return;
    }
    const double ln_x = std::log(x);
    const std::vector<ChargeGroup>& charge_groups = sys_.newton.charge_group;
    std::vector<double>& enrichment = work_.enrichment;
    double sum = -stray_charge_ * ln_x;
    for (std::size_t i = 0; i < charge_groups.size(); ++i) {
      const ChargeGroup& group = charge_groups[i];
      if (group.z == 0) continue;
      enrichment[i] = std::expm1(group.z * ln_x);
      sum += group.moles * enrichment[i];
    }
    if (sum < 0) refuse_imbalance(sum, x);
    const double denominator = x * std::sqrt(sys_.model.mass_water_aq_x * sum);
    for (std::size_t k = 0; k < z.size(); ++k) {
      if (!running[k]) continue;
      const double enriched = groups[k] >= 0 ? enrichment[groups[k]] : std::expm1(z[k] * ln_x);
      values[k] = enriched / denominator;
    }
  }

  [[noreturn]] void refuse_imbalance(double negative_sum, double x) const {
    Messages& msg = sys_.msg;
    msg.report("Species\tmoles\tX**z-1\tsum\tsum charge\n");
    double sum = 0;
    double imbalance = 0;
    for (const Species* s : sys_.model.s_x) {
      if (!s->is_solute() || s->z == 0) continue;
      const double enrichment = std::pow(x, s->z) - 1;
      sum += s->moles * enrichment;
      imbalance += s->moles * s->z;
      msg.report("%s\t%e\t%e\t%e\t%e\n", s->name, s->moles, enrichment, sum, imbalance);
    }
    msg.error_msg("Negative sum in g_function, %e\t%e.", negative_sum, x);
    msg.fatal_msg("Solutions must be charge balanced, charge imbalance is %e\n", imbalance);
  }

  System& sys_;
  LayerWork& work_;
  const SurfaceCharge& charge_;
  double xd_;
  double scale_;
  double stray_charge_;
  double water_ratio_;  // of the layer's water to the free water
  double tol_;
};

/// The excess in a symmetric electrolyte.
DiffuseLayerG first_excess(const System& sys, const Unknown& x, double z) {
  if (z == 0) return {};
  if (!(x.surface_charge->grams > 0)) return {z, 0, -z};
  const SurfaceCharge& charge = *x.surface_charge;
  const double g = 2 * std::sqrt(sys.model.mu_x) * (std::pow(surface_x(x), z / 2) - 1) *
                   integral_scale(sys.model, charge);
  if (sys.use.surface.ptr->only_counter_ions && g < 0) return {z, 0, 0};
  const double water_ratio = charge.mass_water / sys.model.mass_water_aq_x;
  if (g <= -water_ratio) return {z, least_excess(water_ratio, integration_tolerance(sys.knobs)), 0};
  return {z, g, -z};
}

/// A Newton solution may leave the potential anywhere, and a potential that runs away asks for
/// integrals that take minutes and then fail.
bool is_out_of_reach(System& sys, const Unknown& x, double xd) {
  const double volts = -std::log(xd) * thermal_voltage(sys.model.tk_x);
  if (!(std::abs(volts) > MAX_POTENTIAL)) return false;
  sys.msg.warning_msg(
      "The potential of the diffuse layer of %s ran to %.3g V, beyond any that can be integrated. "
      "-donnan, or a layer without -only_counter_ions, may converge where this does not.\n",
      surface_of(x), volts);
  return true;
}

LayerSettling update_excesses(System& sys, const Unknown& x, int index) {
  const bool debug = sys.knobs.debug_diffuse_layer;
  if (debug) sys.msg.report("Calc_all_g, X[%d]\n", x.number);
  const IntegratedLayer layer(sys, x);
  if (is_out_of_reach(sys, x, layer.xd())) return LayerSettling::out_of_reach;
  std::vector<DiffuseLayerG>& entries = x.surface_charge->g;
  const std::span<const DiffuseLayerG> now = layer.excesses(entries);
  bool settled = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    DiffuseLayerG& entry = entries[i];
    const double before = entry.g;
    entry = now[i];
    if (excess_has_settled(sys.knobs, before, entry.g)) continue;
    settled = false;
    if (debug) {
      sys.msg.report("\t%12f\t%12.4e\t%12.4e\t%12.4e\n", entry.charge, before, entry.g,
                     entry.g - before);
    }
  }
  if (debug) {
    sys.msg.report("\nSurface component %d: charge,\tg,\tdg/dlny,\txd\n", index);
    for (const DiffuseLayerG& entry : x.surface_charge->g) {
      sys.msg.report("\t%12f\t%12.4e\t%12.4e\t%12.4e\n", entry.charge, entry.g, entry.dg,
                     layer.xd());
    }
  }
  return settled ? LayerSettling::settled : LayerSettling::moving;
}

}  // namespace

void calc_init_g(System& sys) {
  const std::vector<ChargeGroup>& groups = sum_charge_groups(sys);
  for_each_charge(sys.model, [&](const Unknown& x, int index) {
    SurfaceCharge& charge = *x.surface_charge;
    for (const ChargeGroup& group : groups) {
      if (!g_index_of(charge, group.z)) charge.g.push_back(first_excess(sys, x, group.z));
    }
    link_solutes(sys.model, charge, index);
    if (sys.knobs.debug_diffuse_layer) {
      sys.msg.report("\nSurface component %d: charge,\tg,\tdg\n", index);
      trace_excess_factors(sys.msg, charge);
    }
  });
}

LayerSettling calc_all_g(System& sys) {
  sum_charge_groups(sys);
  LayerSettling settling = LayerSettling::settled;
  for_each_charge(sys.model, [&](const Unknown& x, int index) {
    if (settling != LayerSettling::out_of_reach) {
      settling = std::max(settling, update_excesses(sys, x, index));
    }
  });
  return settling;
}

}  // namespace lumivo
