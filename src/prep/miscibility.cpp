#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "numerics/halve.h"
#include "prep/solid_solution.h"
#include "store/headings.h"

namespace lumivo {
namespace {

constexpr double TOLERANCE = 1e-6;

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

/// Compositions of the spinodal and of the gap are found to this, far below what is printed.
constexpr double FRACTION_TOLERANCE = 1e-13;
/// The spinodal polynomial sums terms of the size of a0 and a1; a maximum within their rounding is
/// the critical point itself, where the two solids are one.
constexpr double ROUNDING = 1e-12;

/// The composition at which the spinodal polynomial is largest in (0, 1). Since f(0) = f(1) = -1
/// and f is a cubic, f has exactly one root on either side of it when it is positive there.
double spinodal_peak(const Guggenheim& model) {
  // f'(y) = a y^2 + b y + c, solved without the cancellation of the textbook formula.
  const double a = -36 * model.a1;
  const double b = 36 * model.a1 - 4 * model.a0;
  const double c = 2 * model.a0 - 6 * model.a1;
  const double discriminant = b * b - 4 * a * c;
  if (!(discriminant >= 0) || (a == 0 && b == 0)) return 0.5;
  const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
  double peak = 0.5;
  for (const double y : {q != 0 ? c / q : 0.5, a != 0 ? q / a : 0.5}) {
    if (y > 0 && y < 1 && model.spinodal_polynomial(y) > model.spinodal_polynomial(peak)) peak = y;
  }
  return peak;
}

std::optional<Interval> find_spinodal(const Guggenheim& model) {
  const double peak = spinodal_peak(model);
  const double height = model.spinodal_polynomial(peak);
  if (!(height > ROUNDING * (1 + std::abs(model.a0) + std::abs(model.a1)))) return std::nullopt;
  const auto root = [&](double lo, double hi) {
    return halve([&](double y) { return model.spinodal_polynomial(y); }, lo, hi,
                 FRACTION_TOLERANCE);
  };
  return Interval{root(0, peak), root(peak, 1)};
}

/// The log activities of a solid, given the log of its fraction of one component, so that a solid
/// of nearly pure component 1 or 2 keeps the digits of its trace.
struct LogActivities {
  double ln_a1;
  double ln_a2;
};

/// A solid with the fraction exp(ln_y) of component 2.
LogActivities poor_in_second(const Guggenheim& model, double ln_y) {
  const double y = std::exp(ln_y);
  return {std::log1p(-y) + model.ln_gamma1(y),
          ln_y + (1 - y) * (1 - y) * (model.a0 + model.a1 * (4 * y - 1))};
}

/// A solid with the fraction exp(ln_u) of component 1.
LogActivities poor_in_first(const Guggenheim& model, double ln_u) {
  const double u = std::exp(ln_u);
  const double y = -std::expm1(ln_u);
  return {ln_u + model.ln_gamma1(y), std::log1p(-u) + u * u * (model.a0 + model.a1 * (4 * y - 1))};
}

/// The root of a monotone f between lo < hi, where f has opposite signs or vanishes.
template <class F>
double bisect(const F& f, double lo, double hi) {
  constexpr int MAX_HALVINGS = 200;
  const double f_lo = f(lo);
  if (f_lo == 0) return lo;
  for (int i = 0; i < MAX_HALVINGS && hi - lo > FRACTION_TOLERANCE; ++i) {
    const double mid = 0.5 * (lo + hi);
    const double f_mid = f(mid);
    if (f_mid == 0) return mid;
    ((f_mid < 0) == (f_lo < 0) ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

/// Where ln a2 takes the value `ln_a2` on one stable branch, between two logs of the branch's small
/// fraction at which it lies on either side of that value.
double on_branch(LogActivities (*solid)(const Guggenheim&, double), const Guggenheim& model,
                 double ln_a2, double lo, double hi) {
  return bisect([&](double ln_x) { return solid(model, ln_x).ln_a2 - ln_a2; }, lo, hi);
}

/// The two solids of equal activities lie outside the spinodal: one with a fraction y1 < s1 of
/// component 2, one with a fraction 1 - y2 < 1 - s2 of component 1. On those branches ln a2 rises
/// with y, so each y1 has one partner y2 of the same ln a2, and by Gibbs-Duhem the difference of
/// ln a1 between the partners rises with y1: bisection on ln y1 finds the one pair at which it
/// vanishes.
std::optional<Interval> bisect_gap(const Guggenheim& model, const Interval& spinodal) {
  // Below these logs, 1 - exp(ln x) is 1 and ln a2 is ln x plus a constant.
  const double lowest = -800 - 2 * (std::abs(model.a0) + std::abs(model.a1));
  const double poor_end = std::log(spinodal.lo);
  const double rich_end = std::log1p(-spinodal.hi);
  // A solid poor in component 2 has a partner when its ln a2 lies between the values at the other
  // branch's two ends.
  const double least = poor_in_first(model, rich_end).ln_a2;
  const double first = on_branch(poor_in_second, model, least, lowest, poor_end);
  const double last = poor_in_second(model, poor_end).ln_a2 > 0
                          ? on_branch(poor_in_second, model, 0, lowest, poor_end)
                          : poor_end;
  const double top = poor_in_first(model, lowest).ln_a2;  // of nearly pure component 2
  const auto partner = [&](double ln_y1) {
    const double ln_a2 = poor_in_second(model, ln_y1).ln_a2;
    if (ln_a2 >= top) return lowest;
    if (ln_a2 <= least) return rich_end;
    return on_branch(poor_in_first, model, ln_a2, lowest, rich_end);
  };
  const auto misfit = [&](double ln_y1) {
    return poor_in_second(model, ln_y1).ln_a1 - poor_in_first(model, partner(ln_y1)).ln_a1;
  };
  if (!(first <= last) || !(misfit(first) <= 0) || !(misfit(last) >= 0)) return std::nullopt;
  const double ln_y1 = bisect(misfit, first, last);
  return Interval{std::exp(ln_y1), -std::expm1(partner(ln_y1))};
}

/// The pair of solids as the logs of their small fractions: y1 of component 2 in the one, 1 - y2
/// of component 1 in the other.
struct Pair {
  double ln_y1;
  double ln_u2;
};

/// ln a2 and ln a1 of the first solid less those of the second.
std::array<double, 2> coexistence_misfit(const Guggenheim& model, const Pair& pair) {
  const LogActivities poor = poor_in_second(model, pair.ln_y1);
  const LogActivities rich = poor_in_first(model, pair.ln_u2);
  return {poor.ln_a2 - rich.ln_a2, poor.ln_a1 - rich.ln_a1};
}

double size(const std::array<double, 2>& r) { return std::abs(r[0]) + std::abs(r[1]); }

/// Newton's step on the two logs. By Gibbs-Duhem d ln a2/dy = -f/y and d ln a1/dy = f/(1 - y),
/// f the spinodal polynomial; outside the spinodal the Jacobian does not vanish.
Pair newton_step(const Guggenheim& model, const Pair& pair) {
  const std::array<double, 2> r = coexistence_misfit(model, pair);
  const double y1 = std::exp(pair.ln_y1);
  const double u2 = std::exp(pair.ln_u2);
  const double f1 = model.spinodal_polynomial(y1);
  const double f2 = model.spinodal_polynomial(-std::expm1(pair.ln_u2));
  const double j11 = -f1;
  const double j12 = -u2 * f2 / (1 - u2);
  const double j21 = y1 * f1 / (1 - y1);
  const double j22 = f2;
  const double det = j11 * j22 - j12 * j21;
  return {(-r[0] * j22 + r[1] * j12) / det, (-r[1] * j11 + r[0] * j21) / det};
}

/// Newton's method from the middle of the two stable branches, kept on them and made to reduce the
/// misfit at every step, until it moves the small fractions by less than a part in 1e10. It serves
/// a wide gap, but may stall near the critical point, where the misfit is lost in rounding.
std::optional<Interval> newton_gap(const Guggenheim& model, const Interval& spinodal) {
  constexpr int MAX_STEPS = 100;
  constexpr int MAX_HALVINGS = 60;
  constexpr double LOG_TOLERANCE = 1e-10;
  const double poor_end = std::log(spinodal.lo);
  const double rich_end = std::log1p(-spinodal.hi);
  Pair pair{poor_end - std::log(2.0), rich_end - std::log(2.0)};
  for (int i = 0; i < MAX_STEPS; ++i) {
    const double misfit = size(coexistence_misfit(model, pair));
    const Pair step = newton_step(model, pair);
    if (std::abs(step.ln_y1) + std::abs(step.ln_u2) < LOG_TOLERANCE) {
      return Interval{std::exp(pair.ln_y1 + step.ln_y1), -std::expm1(pair.ln_u2 + step.ln_u2)};
    }
    double share = 1;
    for (int halving = 0;; ++halving) {
      const Pair next{pair.ln_y1 + share * step.ln_y1, pair.ln_u2 + share * step.ln_u2};
      if (next.ln_y1 < poor_end && next.ln_u2 < rich_end &&
          size(coexistence_misfit(model, next)) < misfit) {
        pair = next;
        break;
      }
      if (halving == MAX_HALVINGS) return std::nullopt;
      share /= 2;
    }
  }
  return std::nullopt;
}

/// (atanh(t)/t - 1)/t^2 as a function of x = t^2, 0 <= x < 1, and its derivative.
struct AtanhExcess {
  double value;
  double slope;
};

AtanhExcess atanh_excess(double x) {
  constexpr double SERIES_LIMIT = 0.01;
  constexpr int SERIES_TERMS = 10;  // the first left out is below 1e-20
  if (x < SERIES_LIMIT) {
    // The sums of x^k/(2k + 3) and of (k + 1) x^k/(2k + 5), by Horner's rule.
    AtanhExcess series{0, 0};
    for (int k = SERIES_TERMS - 1; k >= 0; --k) {
      series.value = series.value * x + 1.0 / (2 * k + 3);
      series.slope = series.slope * x + (k + 1.0) / (2 * k + 5);
    }
    return series;
  }
  const double t = std::sqrt(x);
  const double ratio = std::atanh(t) / t;
  const double value = (ratio - 1) / x;
  const double ratio_slope = (1 / (1 - x) - ratio) / (2 * x);
  return {value, (ratio_slope - value) / x};
}

/// The pair of solids y = m - h and y = m + h, by m and h^2.
struct CentredPair {
  double m;
  double h2;
};

/// Equal activities of the components in the two solids, in a form that keeps its digits however
/// close they are. Each difference of ln a vanishes to first order in h, and by Gibbs-Duhem their
/// sum m (ln a2 difference) + (1 - m) (ln a1 difference) to third: the first divided by 2h and the
/// sum by 2h^3 are equations that hold at the critical point too. They are, with U = atanh_excess,
///   E1 = (1 + h^2/m^2 U(h^2/m^2))/m + (ln gamma2)'(m) + 4 a1 h^2,
///   E2 = U(h^2/m^2)/m^2 - U(h^2/(1 - m)^2)/(1 - m)^2 + 4 a1,
/// since ln gamma1 and ln gamma2 are cubics whose third derivatives are 24 a1.
class CentredMisfit {
 public:
  CentredMisfit(const Guggenheim& model, const CentredPair& pair) {
    const double m = pair.m;
    const double n = 1 - m;
    const double x_poor = pair.h2 / (m * m);
    const double x_rich = pair.h2 / (n * n);
    const AtanhExcess poor = atanh_excess(x_poor);
    const AtanhExcess rich = atanh_excess(x_rich);
    const double a1 = model.a1;
    const double b = model.a0 - a1;
    // ln gamma2 = b + (4 a1 - 2b) y + (b - 8 a1) y^2 + 4 a1 y^3
    const double slope2 = 4 * a1 - 2 * b + 2 * (b - 8 * a1) * m + 12 * a1 * m * m;
    const double curvature2 = 2 * (b - 8 * a1) + 24 * a1 * m;
    const double poor_h2 = poor.value + x_poor * poor.slope;  // d(x U)/dx
    const double rich_h2 = rich.value + x_rich * rich.slope;
    residual = {(1 + x_poor * poor.value) / m + slope2 + 4 * a1 * pair.h2,
                poor.value / (m * m) - rich.value / (n * n) + 4 * a1};
    d_m = {-(1 + x_poor * poor.value) / (m * m) - 2 * x_poor * poor_h2 / (m * m) + curvature2,
           -2 * poor_h2 / (m * m * m) - 2 * rich_h2 / (n * n * n)};
    d_h2 = {poor_h2 / (m * m * m) + 4 * a1,
            poor.slope / (m * m * m * m) - rich.slope / (n * n * n * n)};
  }

  /// Newton's step, or nothing where the Jacobian is singular.
  std::optional<CentredPair> step() const {
    const double det = d_m[0] * d_h2[1] - d_h2[0] * d_m[1];
    if (!(std::abs(det) > 0) || !std::isfinite(det)) return std::nullopt;
    return CentredPair{(-residual[0] * d_h2[1] + residual[1] * d_h2[0]) / det,
                       (-residual[1] * d_m[0] + residual[0] * d_m[1]) / det};
  }

  std::array<double, 2> residual;
  std::array<double, 2> d_m;
  std::array<double, 2> d_h2;
};

/// Both solids lie inside (0, 1).
bool is_inside(const CentredPair& pair) {
  return pair.h2 > 0 && pair.m > 0 && pair.m < 1 && pair.h2 < pair.m * pair.m &&
         pair.h2 < (1 - pair.m) * (1 - pair.m);
}

/// Newton's method on the centred pair, from the pair that is sqrt(3) times as wide as the
/// spinodal, as it is at the critical point. It converges on the compositions, to a part in 1e13,
/// or to where rounding stops the steps from shrinking.
std::optional<Interval> near_critical_gap(const Guggenheim& model, const Interval& spinodal) {
  constexpr int MAX_STEPS = 60;
  constexpr int MAX_HALVINGS = 60;
  constexpr double STALLED = 1e-9;  // a step this small that no longer halves is rounding
  const double half_width = 0.5 * (spinodal.hi - spinodal.lo);
  CentredPair pair{0.5 * (spinodal.lo + spinodal.hi), 3 * half_width * half_width};
  double last_move = HUGE_VAL;
  for (int i = 0; i < MAX_STEPS && is_inside(pair); ++i) {
    const auto step = CentredMisfit(model, pair).step();
    if (!step) return std::nullopt;
    double share = 1;
    CentredPair next{pair.m + step->m, pair.h2 + step->h2};
    for (int halving = 0; !is_inside(next); ++halving) {
      if (halving == MAX_HALVINGS) return std::nullopt;
      share /= 2;
      next = {pair.m + share * step->m, pair.h2 + share * step->h2};
    }
    const double move =
        std::abs(next.m - pair.m) + std::abs(std::sqrt(next.h2) - std::sqrt(pair.h2));
    pair = next;
    if (share == 1 && (move < FRACTION_TOLERANCE || (move < STALLED && move > 0.5 * last_move))) {
      const double h = std::sqrt(pair.h2);
      return Interval{pair.m - h, pair.m + h};
    }
    last_move = move;
  }
  return std::nullopt;
}

std::optional<Interval> solve_gap(const Guggenheim& model, const Interval& spinodal) {
  // Where one solid is nearly pure, m - h or m + h would lose the digits of its trace.
  constexpr double LEAST_TRACE = 1e-6;
  if (const auto gap = near_critical_gap(model, spinodal);
      gap && gap->lo > LEAST_TRACE && 1 - gap->hi > LEAST_TRACE) {
    return gap;
  }
  if (const auto gap = newton_gap(model, spinodal)) return gap;
  return bisect_gap(model, spinodal);
}

void set_temperature(SS& s_s, double tk) {
  s_s.tk = tk;
  s_s.miscibility = s_s.spinodal = false;
  if (s_s.is_ideal()) return;
  s_s.a0 = s_s.ag0 / (R_KJ * tk);
  s_s.a1 = s_s.ag1 / (R_KJ * tk);
}

/// A single solid is unstable where the spinodal polynomial is positive, which holds below the
/// critical temperature only.
std::optional<Interval> set_spinodal(SS& s_s) {
  if (is_nearly_ideal(s_s)) return std::nullopt;
  const auto spinodal = find_spinodal({s_s.a0, s_s.a1});
  s_s.spinodal = spinodal.has_value();
  return spinodal;
}

void set_gap(Messages& msg, SS& s_s, const Interval& spinodal) {
  const auto gap = solve_gap({s_s.a0, s_s.a1}, spinodal);
  if (!gap) msg.fatal_msg("Failed to find miscibility gap.");
  s_s.miscibility = true;
  s_s.xb1 = gap->lo;
  s_s.xb2 = gap->hi;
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
  if (const auto spinodal = set_spinodal(s_s)) set_gap(msg, s_s, *spinodal);
}

void s_s_prep_and_describe(Store& store, SS& s_s) {
  Messages& msg = store.msg;
  if (!store.pr.solid_solutions) {
    s_s_prep(msg, s_s, s_s.tk);
    return;
  }
  set_temperature(s_s, s_s.tk);
  if (!is_nearly_ideal(s_s)) print_parameters(store, s_s);
  if (const auto spinodal = set_spinodal(s_s)) {
    msg.report("\t Spinodal-gap mole fractions, component 2: %g\t%g\n", spinodal->lo, spinodal->hi);
    set_gap(msg, s_s, *spinodal);
    print_eutectic_point(msg, s_s);
  }
  print_alyotropic_point(msg, s_s);
}

}  // namespace lumivo
