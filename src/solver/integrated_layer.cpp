#include <algorithm>
#include <cmath>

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

double surface_x(const Unknown& x) { return std::exp(-2 * ln_activity(x)); }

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
        charge_(*x.surface_charge),
        xd_(surface_x(x)),
        scale_(integral_scale(sys.model, charge_)),
        stray_charge_(stray_charge(sys)),
        tol_(sys.knobs.convergence_tolerance >= 1e-8 ? 1e-9 : 1e-10) {}

  double xd() const { return xd_; }

  DiffuseLayerG excess(double z) const {
    const bool only_counter_ions = sys_.use.surface.ptr->only_counter_ions;
    const bool counter_ion = z * (xd_ - 1) > 0;
    if (z == 0 || charge_.grams <= 0 || (only_counter_ions && !counter_ion)) return {z, 0, 0};
    const double g = integrate_to_surface(z);
    if (g == 0 || (only_counter_ions && g < 0)) return {z, 0, 0};
    double dg = (xd_ < 1 ? 2 : -2) * xd_ * g_function(z, xd_) * scale_;
    if (std::abs(dg) < MIN_SLOPE) {
      dg = integrate(z, 1, exp_10(-2 * SMALL_LOG_POTENTIAL)) / SMALL_LOG_POTENTIAL;
    }
    return {z, g, dg};
  }

 private:
  double integrate_to_surface(double z) const {
    double sum = 0;
    double from = 1;
    for (int decade = 0; decade < MAX_DECADES && xd_ <= from / 10; ++decade, from /= 10) {
      sum += integrate(z, from, from / 10);
    }
    return sum + integrate(z, from, xd_);
  }

  double integrate(double z, double from, double to) const {
    int points = 0;
    const auto integrand = [&](double x) {
      if (++points % POINTS_PER_POLL == 0) sys_.hooks.poll_interrupt();
      return g_function(z, x);
    };
    const std::optional<Quadrature> integral =
        integrate_romberg(std::cref(integrand), from, to, tol_);
    if (!integral) sys_.msg.fatal_msg("\nToo many iterations integrating diffuse layer.\n");
    if (sys_.knobs.debug_diffuse_layer) {
      sys_.msg.report("Iterations in qromb_midpnt: %d\n", integral->stages);
    }
    return (to < 1 ? -scale_ : scale_) * integral->value;
  }

  double g_function(double z, double x) const {
    if (equal(x, 1, 100 * tol_)) return 0;
    const double ln_x = std::log(x);
    double sum = -stray_charge_ * ln_x;
    for (const ChargeGroup& group : sys_.newton.charge_group) {
      if (group.z != 0) sum += group.moles * std::expm1(group.z * ln_x);
    }
    if (sum < 0) refuse_imbalance(sum, x);
    return std::expm1(z * ln_x) / (x * std::sqrt(sys_.model.mass_water_aq_x * sum));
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
  const SurfaceCharge& charge_;
  double xd_;
  double scale_;
  double stray_charge_;
  double tol_;
};

/// The excess in a symmetric electrolyte.
DiffuseLayerG first_excess(const System& sys, const Unknown& x, double z) {
  if (z == 0) return {};
  if (!(x.surface_charge->grams > 0)) return {z, 0, -z};
  const double g = 2 * std::sqrt(sys.model.mu_x) * (std::pow(surface_x(x), z / 2) - 1) *
                   integral_scale(sys.model, *x.surface_charge);
  if (sys.use.surface.ptr->only_counter_ions && g < 0) return {z, 0, 0};
  return {z, g, -z};
}

bool update_excesses(System& sys, const Unknown& x, int index) {
  const bool debug = sys.knobs.debug_diffuse_layer;
  if (debug) sys.msg.report("Calc_all_g, X[%d]\n", x.number);
  const IntegratedLayer layer(sys, x);
  bool settled = true;
  for (DiffuseLayerG& entry : x.surface_charge->g) {
    const double before = entry.g;
    entry = layer.excess(entry.charge);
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
  return settled;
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

bool calc_all_g(System& sys) {
  sum_charge_groups(sys);
  bool settled = true;
  for_each_charge(sys.model,
                  [&](const Unknown& x, int index) { settled &= update_excesses(sys, x, index); });
  return settled;
}

}  // namespace lumivo
