/*
 * Keeps the last five squared norms of three scaled derivatives and judges from them whether some
 * mode of the solution has stopped decaying. Each accepted step pushes one value into every
 * series, and once enough steps have passed without a restart the series go to dominant_root. That
 * estimates one root common to all three, from plain ratios or from three quartics, and keeps it
 * only if the sizes of the derivatives give nearly the same root again. A doubt at any stage ends
 * as no root, which counts as no stability limit.
 */
#include "numerics/stiff/stability.h"

#include <algorithm>
#include <cmath>

namespace lumivo {
namespace {

constexpr int FIRST_UNSTABLE_ORDER = 3;
constexpr int SERIES_LENGTH = std::tuple_size_v<NormSeries>;
// Compared with a squared modulus, so it stands for an amplitude factor of about 0.99 per step.
constexpr double UNDAMPED_ROOT = 0.98;

constexpr double NEGLIGIBLE = 1e-10;
constexpr double GEOMETRIC_SPREAD = 1e-8;  // of the ratios of a series that decays evenly
constexpr double MAX_GEOMETRIC_SPREAD = 2.5e-7;
constexpr double MAX_ROOT = 100;
constexpr double MAX_RESIDUAL = 0.001;
constexpr int MAX_REFINEMENTS = 3;
constexpr double MAX_PHASE_FACTOR = 4;  // 4 sin^2 of the angle by which a step turns the mode
constexpr double ROOT_AGREEMENT = 0.01;

double square(double x) { return x * x; }

struct Ratios {
  double mean = 0;
  double spread = 0;
};

Ratios successive_ratios(const NormSeries& z) {
  constexpr int COUNT = SERIES_LENGTH - 1;
  double sum = 0;
  double squares = 0;
  for (int i = 0; i < COUNT; ++i) {
    sum += z[i] / z[i + 1];
    squares += square(z[i] / z[i + 1]);
  }
  return {sum / COUNT, std::abs(squares / COUNT - square(sum / COUNT))};
}

/// The equation that the root of an oscillating series obeys. It has no quadratic term, and is
/// scaled by the square of the series' largest value.
struct Quartic {
  double fourth;
  double third;
  double first;
  double constant;

  // The scaling keeps the coefficients of a positive series within -1 and 1, so that fixed
  // thresholds suit series of any size. All four vanish for a geometric series: 16, 8, 4, 2, 1
  // gives 2 * 2 - 4 * 1 = 0 for the first. Such a series therefore has to be handled by its ratios
  // instead.
  static Quartic of(const NormSeries& z) {
    const double scale = square(std::ranges::max(z));
    return {(z[3] * z[3] - z[2] * z[4]) / scale, (z[1] * z[4] - z[2] * z[3]) / scale,
            (z[1] * z[2] - z[0] * z[3]) / scale, (z[0] * z[2] - z[1] * z[1]) / scale};
  }

  double value(double r) const { return constant + r * (first + r * r * (third + r * fourth)); }
  double slope(double r) const { return first + r * r * (3 * third + 4 * r * fourth); }
  Quartic minus(double factor, const Quartic& other) const {
    return {fourth - factor * other.fourth, third - factor * other.third,
            first - factor * other.first, constant - factor * other.constant};
  }
};

using Quartics = std::array<Quartic, 3>;

double worst_residual(const Quartics& quartics, double r) {
  double worst = 0;
  for (const Quartic& quartic : quartics) worst = std::max(worst, std::abs(quartic.value(r)));
  return worst;
}

/// Eliminates the two highest powers, which leaves a linear equation for the common root.
std::optional<double> eliminate_to_root(const Quartics& quartics) {
  const Quartic& top = quartics[0];
  // Each divisor is tested before use; one that is nearly 0 means that the equations do not settle
  // on a single root.
  if (std::abs(top.fourth) < NEGLIGIBLE) return std::nullopt;
  const Quartic cubic = quartics[1].minus(quartics[1].fourth / top.fourth, top);
  Quartic linear = quartics[2].minus(quartics[2].fourth / top.fourth, top);
  if (std::abs(cubic.third) < NEGLIGIBLE) return std::nullopt;
  linear = linear.minus(linear.third / cubic.third, cubic);
  if (std::abs(linear.first) < NEGLIGIBLE) return std::nullopt;
  const double r = -linear.constant / linear.first;
  return r >= NEGLIGIBLE && r <= MAX_ROOT ? std::optional(r) : std::nullopt;
}

/// Of the Newton steps on each equation, the one that suits all three best.
double refine_root(const Quartics& quartics, double r) {
  std::array<double, 3> candidates{};
  std::ranges::transform(quartics, candidates.begin(), [r](const Quartic& quartic) {
    const double slope = quartic.slope(r);
    // An equation that is flat at r proposes r itself, which avoids dividing by a slope near 0.
    return std::abs(slope) < NEGLIGIBLE ? r : r - quartic.value(r) / slope;
  });
  return std::ranges::min(candidates, {}, [&](double x) { return worst_residual(quartics, x); });
}

std::optional<double> oscillating_root(const DerivativeNorms& norms) {
  const Quartics quartics = {Quartic::of(norms[0]), Quartic::of(norms[1]), Quartic::of(norms[2])};
  std::optional<double> r = eliminate_to_root(quartics);
  for (int refinements = 0; r && worst_residual(quartics, *r) >= MAX_RESIDUAL; ++refinements) {
    // The residual is tested at most four times: for the eliminated root and after each of three
    // refinements.
    if (refinements == MAX_REFINEMENTS) return std::nullopt;
    r = refine_root(quartics, *r);
  }
  return r;
}

std::optional<double> estimate_root(const DerivativeNorms& norms) {
  std::array<Ratios, 3> ratios;
  std::ranges::transform(norms, ratios.begin(), successive_ratios);
  const auto [least, greatest] = std::ranges::minmax(ratios, {}, &Ratios::spread);
  // Only when all three spreads are large is the oscillating form tried. Spreads of 2e-9, 5e-9 and
  // 1e-7 average the ratios, while 2e-9, 5e-9 and 4e-7 contradict each other and give no root.
  if (least.spread >= GEOMETRIC_SPREAD) return oscillating_root(norms);
  if (greatest.spread > MAX_GEOMETRIC_SPREAD) return std::nullopt;
  return (ratios[0].mean + ratios[1].mean + ratios[2].mean) / 3;
}

/// The middle value of a series without its oscillation, if it decays by r in every step.
std::optional<double> smooth_part(const NormSeries& z, double r) {
  // Multiplying by powers of r undoes the decay, so what still varies between the levels is the
  // oscillation about a constant.
  const std::array level = {z[0], z[1] * r, z[2] * r * r, z[3] * r * r * r};
  const double slope = level[1] - level[2];
  const double bend = slope - (level[2] - level[3]);
  const double change_of_bend = (level[0] - level[1]) - slope - bend;
  if (std::abs(slope) < NEGLIGIBLE * std::ranges::max(z)) return std::nullopt;
  // For a pure oscillation the second difference of the slopes is minus this factor times the
  // middle slope. The same factor links the bend to the distance of level[2] from the constant,
  // which the return line uses. With r = 1 and a series starting 6, 5, 4, 5, the slope is 1, the
  // bend 2 and the factor 2, so the middle value is 4 + 2 / 2 = 5.
  const double phase_factor = -change_of_bend / slope;
  if (phase_factor < NEGLIGIBLE || phase_factor > MAX_PHASE_FACTOR) return std::nullopt;
  return z[2] + bend / phase_factor / (r * r);
}

/// The sizes of the three derivatives give the root a second time.
bool root_fits(const DerivativeNorms& norms, int order, double r) {
  const std::optional<double> lower = smooth_part(norms[0], r);
  const std::optional<double> middle = smooth_part(norms[1], r);
  const std::optional<double> upper = smooth_part(norms[2], r);
  if (!lower || !middle || !upper || *middle < NEGLIGIBLE) return false;
  const double up = *upper / *middle;
  const double down = *lower / *middle;
  // The order must exceed 1 for the division below. At order 3, up = 1 and down = 3 give an excess
  // of 3 - 1 - 2 = 0, hence a second root of 1, and an r of 0.995 fits.
  const double excess = up * down - 1 - 0.25 * (order * order - 1) * up;
  const double reciprocal = 1 - 2 * excess / (order - 1);
  return std::abs(reciprocal) >= NEGLIGIBLE && std::abs(1 / reciprocal - r) <= ROOT_AGREEMENT;
}

}  // namespace

std::optional<double> dominant_root(const DerivativeNorms& norms, int order) {
  for (const NormSeries& series : norms) {
    const auto [bottom, top] = std::ranges::minmax(series);
    // Protects the ratios from division by 0 and drops series that span more than ten orders of
    // magnitude.
    if (bottom <= 0 || bottom < NEGLIGIBLE * top) return std::nullopt;
  }
  const std::optional<double> r = estimate_root(norms);
  return r && root_fits(norms, order, *r) ? r : std::nullopt;
}

void StabilityMonitor::record(const History& history, const Coefficients& coefficients,
                              double correction_norm, ConstVector weights) {
  ++steady_steps_;
  const int q = history.order();
  if (q < FIRST_UNSTABLE_ORDER) return;

  const std::array terms = {vector_wrms_norm(history.term(q - 1), weights),
                            vector_wrms_norm(history.term(q), weights),
                            correction_norm / coefficients.next_term};
  // Starts at (q - 1)! and goes on to q! and (q + 1)! in the loop below: at order 3 the terms are
  // multiplied by 2, 6 and 24.
  double factorial = 1;
  for (int i = 2; i < q; ++i) factorial *= i;
  for (int k = 0; k < std::ssize(terms); ++k) {
    // The oldest value drops out, and the slot freed at the front takes the newest.
    std::shift_right(norms_[k].begin(), norms_[k].end(), 1);
    norms_[k][0] = square(factorial * terms[k]);
    factorial *= q + k;
  }
}

bool StabilityMonitor::bdf_stability_detect(int order) const {
  // At order 3 this asks for 8 steps since the last restart, so no value from before it can remain
  // in the five slots.
  if (order < FIRST_UNSTABLE_ORDER || steady_steps_ < order + SERIES_LENGTH) return false;
  return dominant_root(norms_, order).value_or(0) > UNDAMPED_ROOT;
}

}  // namespace lumivo
