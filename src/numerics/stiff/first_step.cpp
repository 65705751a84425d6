#include "numerics/stiff/first_step.h"

#include <algorithm>
#include <cmath>

#include "numerics/powers.h"

namespace lumivo {
namespace {

constexpr double ROUNDOFF_MARGIN = 100;  // the shortest step, in rounding errors of the time
constexpr double MAX_SHARE = 0.1;        // of the interval, and of any component, in one step
constexpr int MAX_TRIALS = 4;
constexpr int MAX_HALVINGS = 30;
constexpr double AGREEMENT = 2;  // the factor within which a proposal confirms its trial
constexpr double SAFETY = 0.5;

double longest_step(const InitialState& start, double span) {
  double fastest = 0;
  for (std::size_t i = 0; i < start.y.size(); ++i) {
    const double allowed = MAX_SHARE * std::abs(start.y[i]) + start.tolerances.absolute_of(i);
    fastest = std::max(fastest, std::abs(start.slope[i]) / allowed);
  }
  return MAX_SHARE * span * fastest > 1 ? 1 / fastest : MAX_SHARE * span;
}

/// The norm of the second derivative over an Euler step; none if f does not exist at its end.
std::optional<double> curvature(OdeSystem& system, const InitialState& start, double step,
                                Vector work) {
  const Vector y = work.first(start.y.size());
  const Vector change = work.subspan(start.y.size(), start.y.size());
  vector_linear_sum(1, start.y, step, start.slope, y);
  if (!system.derivative(start.t + step, y, change)) return std::nullopt;
  vector_linear_sum(1, change, -1, start.slope, change);
  return vector_wrms_norm(change, start.weights) / std::abs(step);
}

}  // namespace

std::optional<double> estimate_first_step(OdeSystem& system, const InitialState& start, double tout,
                                          StiffCounters& counters, Vector work) {
  const double span = std::abs(tout - start.t);
  const double roundoff = unit_roundoff() * std::max(std::abs(start.t), std::abs(tout));
  if (span == 0 || span < 2 * roundoff) return std::nullopt;

  const double direction = tout > start.t ? 1 : -1;
  const double shortest = ROUNDOFF_MARGIN * roundoff;
  const double longest = longest_step(start, span);
  double trial = sqrt_or_zero(shortest * longest);
  if (longest < shortest) return direction * trial;

  // When f exists nowhere ahead, the first step is left to report the failure.
  for (int trials = 0, halvings = 0; trials < MAX_TRIALS && halvings < MAX_HALVINGS;) {
    ++counters.evaluations;
    const std::optional<double> norm = curvature(system, start, direction * trial, work);
    if (!norm) {
      trial /= 2;
      ++halvings;
      continue;
    }
    ++trials;
    const double proposal =
        sqrt_or_zero(*norm * longest * longest > 2 ? 2 / *norm : trial * longest);
    const double change = proposal / trial;
    // Late growth comes from cancellation in the difference, not from the problem.
    if (trials > 1 && trials < MAX_TRIALS && change > AGREEMENT) break;
    trial = proposal;
    if (change > 1 / AGREEMENT && change < AGREEMENT) break;
  }
  return direction * std::clamp(SAFETY * trial, shortest, longest);
}

}  // namespace lumivo
