#include <algorithm>
#include <array>
#include <optional>

#include "numerics/halve.h"
#include "numerics/slnq.h"
#include "prep/solid_solution.h"
#include "store/headings.h"

namespace lumivo {
namespace {

constexpr double TOLERANCE = 1e-6;
/// The searches try a coarse grid of mole fractions, then a fine one.
constexpr std::array<int, 2> GRIDS = {10, 100};

/// Two mole fractions of component 2.
struct Interval {
  double lo;
  double hi;
};

struct CriticalPoint {
  double y;
  double tk;
};

bool is_nearly_ideal(const SS& s_s) { return std::abs(s_s.a0) + std::abs(s_s.a1) < TOLERANCE; }

CriticalPoint critical_point(const SS& s_s) {
  const double ag0 = s_s.ag0;
  const double ag1 = s_s.ag1;
  if (std::abs(s_s.a1) < TOLERANCE) return {0.5, ag0 / (2 * R_KJ)};
  const double y = 0.5 + (std::sqrt(27 * ag1 * ag1 + ag0 * ag0) - ag0) / (18 * ag1);
  return {y, (12 * ag1 * y - 6 * ag1 + 2 * ag0) * (y - y * y) / R_KJ};
}

/// The first grid interval between `from` and 1 in which the spinodal polynomial changes sign.
std::optional<Interval> bracket_spinodal_root(const Guggenheim& model, double from) {
  for (const int n : GRIDS) {
    double lo = from;
    for (int k = 1; k < n; ++k) {
      const double hi = from + (1 - from) * k / n;
      if (model.spinodal_polynomial(lo) * model.spinodal_polynomial(hi) <= 0) {
        return Interval{lo, hi};
      }
      lo = hi;
    }
  }
  return std::nullopt;
}

std::optional<Interval> find_spinodal(Messages& msg, const Guggenheim& model) {
  const auto root = [&](Interval bracket) {
    return halve([&](double y) { return model.spinodal_polynomial(y); }, bracket.lo, bracket.hi,
                 TOLERANCE);
  };
  const auto first = bracket_spinodal_root(model, 0);
  if (!first) return std::nullopt;
  const auto second = bracket_spinodal_root(model, first->hi);
  if (!second) msg.fatal_msg("Failed to find second spinodal point.");
  return Interval{root(*first), root(*second)};
}

/// The activities in a solid, and their derivatives by u, its mole fraction of component 1.
struct Activities {
  Activities(const Guggenheim& model, double u) {
    const double y = 1 - u;
    const double gamma1 = std::exp(model.ln_gamma1(y));
    const double gamma2 = std::exp(model.ln_gamma2(y));
    // By Gibbs-Duhem, the two derivatives share one factor.
    const double stability = -model.spinodal_polynomial(y);
    first = u * gamma1;
    second = y * gamma2;
    d_first = gamma1 * stability;
    d_second = -gamma2 * stability;
  }

  double first;
  double second;
  double d_first;
  double d_second;
};

/// Newton's method on two solids with the same activities, from their fractions of component 1.
std::optional<Interval> solve_gap(Messages& msg, const Guggenheim& model, double u1, double u2) {
  constexpr int MAX_STEPS = 25;
  constexpr double MIN_WIDTH = 0.01;
  const auto is_fraction = [](double u) { return u >= 0 && u <= 1; };
  std::array<double, 2> step{};
  for (int i = 0; i < MAX_STEPS; ++i) {
    const Activities p(model, u1);
    const Activities q(model, u2);
    const double r1 = p.second - q.second;
    const double r2 = p.first - q.first;
    if (std::abs(r1) < TOLERANCE && std::abs(r2) < TOLERANCE) {
      return Interval{1 - std::max(u1, u2), 1 - std::min(u1, u2)};
    }
    std::array<double, 6> system = {p.d_second, -q.d_second, -r1, p.d_first, -q.d_first, -r2};
    if (!slnq(msg, 2, system, step, 3) && i == 0) break;
    if (!std::isfinite(step[0]) || !std::isfinite(step[1])) break;
    while (!is_fraction(u1 + step[0]) || !is_fraction(u2 + step[1])) {
      step = {step[0] / 2, step[1] / 2};
    }
    u1 += step[0];
    u2 += step[1];
    if (std::abs(u1 - u2) < MIN_WIDTH) break;
  }
  return std::nullopt;
}

Interval find_gap(Messages& msg, const Guggenheim& model) {
  constexpr double OFFSET = 0.001;  // keeps the two starting solids apart
  for (const int n : GRIDS) {
    for (int i = 0; i < n; ++i) {
      for (int j = n; j > 0; --j) {
        const double u1 = static_cast<double>(i) / n + OFFSET;
        if (const auto gap = solve_gap(msg, model, u1, static_cast<double>(j) / n)) return *gap;
      }
    }
  }
  msg.fatal_msg("Failed to find miscibility gap.");
}

void set_temperature(SS& s_s, double tk) {
  s_s.tk = tk;
  s_s.miscibility = s_s.spinodal = false;
  if (s_s.is_ideal()) return;
  s_s.a0 = s_s.ag0 / (R_KJ * tk);
  s_s.a1 = s_s.ag1 / (R_KJ * tk);
}

std::optional<Interval> set_spinodal(Messages& msg, SS& s_s) {
  if (is_nearly_ideal(s_s) || !(critical_point(s_s).tk >= s_s.tk)) return std::nullopt;
  const auto spinodal = find_spinodal(msg, {s_s.a0, s_s.a1});
  s_s.spinodal = spinodal.has_value();
  return spinodal;
}

void set_gap(Messages& msg, SS& s_s) {
  const Interval gap = find_gap(msg, {s_s.a0, s_s.a1});
  s_s.miscibility = true;
  s_s.xb1 = gap.lo;
  s_s.xb2 = gap.hi;
}

void print_parameters(Store& store, const SS& s_s) {
  Messages& msg = store.msg;
  dup_print(store, sformat("Description of Solid Solution %s", s_s.name), Frame::dashes);
  msg.report("\t                              Temperature: %g kelvin\n", s_s.tk);
  msg.report("\t                       A0 (dimensionless): %g\n", s_s.a0);
  msg.report("\t                       A1 (dimensionless): %g\n", s_s.a1);
  msg.report("\t                              A0 (kJ/mol): %g\n", s_s.ag0);
  msg.report("\t                              A1 (kJ/mol): %g\n\n", s_s.ag1);
  const CriticalPoint critical = critical_point(s_s);
  if (critical.y < 0 || critical.y > 1) {
    msg.report("No miscibility gap above 0 degrees kelvin.\n");
    return;
  }
  msg.report("\t    Critical mole-fraction of component 2: %g\n", critical.y);
  msg.report("\t                     Critical temperature: %g kelvin\n", critical.tk);
  msg.report(
      "\n(The critical temperature calculation assumes that the Guggenheim model\ndefined at %g "
      "kelvin is valid at the critical temperature.)\n\n\n",
      s_s.tk);
}

/// The ion activity products of a water in equilibrium with the solid of composition y.
struct IonProducts {
  IonProducts(const SS& s_s, double y)
      : first(solubility_product(s_s.comps[0], s_s.tk) * Guggenheim{s_s.a0, s_s.a1}.activity1(y)),
        second(solubility_product(s_s.comps[1], s_s.tk) * Guggenheim{s_s.a0, s_s.a1}.activity2(y)) {
  }

  void print(Messages& msg) const {
    msg.report("\t                    Log IAP (component 2): %g\n", std::log10(second));
    msg.report("\t                    Log IAP (component 1): %g\n", std::log10(first));
    msg.report("\t                               Log Sum Pi: %g\n", std::log10(first + second));
  }

  double first;
  double second;
};

void print_eutectic_point(Messages& msg, const SS& s_s) {
  const IonProducts iap(s_s, s_s.xb1);
  const double ratio = iap.second / iap.first;
  msg.report("\t   Miscibility-gap fractions, component 2: %g\t%g\n", s_s.xb1, s_s.xb2);
  msg.report("\n\t\t\tEutectic Point Calculations\n\n");
  msg.report("\t     Aqueous activity ratio (comp2/comp1): %g\n", ratio);
  msg.report("\t Log aqueous activity ratio (comp2/comp1): %g\n", std::log10(ratio));
  msg.report("\t Aqueous activity fraction of component 2: %g\n", 1 / (iap.first / iap.second + 1));
  iap.print(msg);
}

/// The composition at which the distribution coefficient is 1; it may lie outside 0 to 1.
std::optional<double> alyotropic_fraction(const SS& s_s) {
  const double a0 = s_s.a0;
  const double a1 = s_s.a1;
  const double ln_ratio =
      std::log(solubility_product(s_s.comps[1], s_s.tk) / solubility_product(s_s.comps[0], s_s.tk));
  const double discriminant = a0 * a0 + 3 * a1 * a1 + 6 * a1 * ln_ratio;
  if (discriminant <= 0) return std::nullopt;
  if (std::abs(discriminant - a0 * a0) < TOLERANCE) return ln_ratio / (2 * a0) + 0.5;
  const double minus = (3 * a1 - a0 - std::sqrt(discriminant)) / (6 * a1);
  const double plus = (3 * a1 - a0 + std::sqrt(discriminant)) / (6 * a1);
  return minus >= 0 && minus <= 1 ? minus : plus;
}

void print_alyotropic_point(Messages& msg, const SS& s_s) {
  const double y = alyotropic_fraction(s_s).value_or(0);
  if (!(y > 0 && y < 1)) return;
  if (s_s.miscibility && s_s.xb1 < y && y < s_s.xb2) {
    msg.report(
        "\nLocal minimum in the solidus curve coresponding to a maximum\nin the minimum "
        "stoichiometric saturation curve.\n\n");
  } else {
    msg.report("\n\t\t\tAlyotropic Point\n\n");
  }
  msg.report("\t       Solid mole fraction of component 2: %g\n", y);
  IonProducts(s_s, y).print(msg);
}

}  // namespace

void s_s_prep(Messages& msg, SS& s_s, double tk) {
  set_temperature(s_s, tk);
  if (set_spinodal(msg, s_s)) set_gap(msg, s_s);
}

void s_s_prep_and_describe(Store& store, SS& s_s) {
  Messages& msg = store.msg;
  if (!store.pr.solid_solutions) {
    s_s_prep(msg, s_s, s_s.tk);
    return;
  }
  set_temperature(s_s, s_s.tk);
  if (!is_nearly_ideal(s_s)) print_parameters(store, s_s);
  if (const auto spinodal = set_spinodal(msg, s_s)) {
    msg.report("\t Spinodal-gap mole fractions, component 2: %g\t%g\n", spinodal->lo, spinodal->hi);
    set_gap(msg, s_s);
    print_eutectic_point(msg, s_s);
  }
  print_alyotropic_point(msg, s_s);
}

}  // namespace lumivo
