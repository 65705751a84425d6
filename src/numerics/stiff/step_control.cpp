/*
 * Turns error estimates into the length and order of the next step, always as a ratio to the
 * current length. After an accepted step plan_next counts down to an order review, which compares
 * the ratios that the present order and its two neighbours would allow. The review needs the
 * correction saved one accepted step earlier, so the countdown has to pass through 1 before it
 * reaches 0. The after_ methods shorten a failed attempt and leave a flag that makes the next plan
 * keep order and length.
 */
#include "numerics/stiff/step_control.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numerics/powers.h"

namespace lumivo {
namespace {

// A new step aims at the tolerance divided by these.
constexpr double SAFETY = 6;
constexpr double HIGHER_ORDER_SAFETY = 10;

constexpr double MIN_GROWTH = 1.5;  // less is not worth disturbing the history for
constexpr double MAX_GROWTH = 10;
constexpr double DIVERGENCE_RATIO = 0.25;
constexpr double MIN_ERROR_RATIO = 0.1;
constexpr double MAX_REPEATED_ERROR_RATIO = 0.2;
constexpr double MIN_STEP_MARGIN = 1.000001;
constexpr double ZERO_ERROR_GUARD = 0.000001;
constexpr int ORDER_REVIEW_STEPS = 2;

/// The ratio at which an error that grows as step^(order + 1) becomes 1.
double ratio_for(double error, int order) {
  return 1 / (power_real(error, 1.0 / (order + 1)) + ZERO_ERROR_GUARD);
}

}  // namespace

void StepControl::restart() {
  min_step = 0;
  max_step = 0;
  order_wait_ = 2;
  failed_ = false;
  first_ = true;
  max_growth_ = FIRST_GROWTH;
  lower_order_ratio_ = 0;
  saved_correction_.clear();
  saved_next_term_ = 0;
  difference_.clear();
}

double StepControl::within_limits(double step) const {
  const double length = max_step > 0 ? std::min(std::abs(step), max_step) : std::abs(step);
  // The minimum is applied last, so it prevails over a smaller max_step. The sign survives for
  // integration towards smaller times.
  return std::copysign(std::max(length, min_step), step);
}

bool StepControl::at_min_step(double step) const {
  // The margin absorbs the rounding left by repeated rescaling. With a min_step of 0 only a step
  // of 0 qualifies.
  return std::abs(step) <= MIN_STEP_MARGIN * min_step;
}

double StepControl::retry_with(double ratio, double step) {
  failed_ = true;
  // Raises a ratio that would undercut min_step: from 0.01 with a minimum of 0.005, a ratio of
  // 0.25 becomes 0.5.
  return std::max(ratio, min_step / std::abs(step));
}

double StepControl::after_divergence(double step) { return retry_with(DIVERGENCE_RATIO, step); }

double StepControl::after_error_test(double step, int order, double error, int failures) {
  const double ratio =
      retry_with(std::max(MIN_ERROR_RATIO, ratio_for(SAFETY * error, order)), step);
  // failures includes the present one, so the cap holds from the second on. At order 1 an error of
  // 4 gives about 0.204 the first time and 0.2 after that.
  return failures > 1 ? std::min(ratio, MAX_REPEATED_ERROR_RATIO) : ratio;
}

double StepControl::after_repeated_failures(double step) {
  return retry_with(MIN_ERROR_RATIO, step);
}

double StepControl::limit_growth(double ratio, double step) const {
  ratio = std::min(ratio, max_growth_);
  return max_step > 0 ? std::min(ratio, max_step / std::abs(step)) : ratio;
}

void StepControl::save_correction(const AcceptedStep& accepted) {
  // The accepted correction is only a view, so its values are copied to outlast the step.
  saved_correction_.assign(accepted.correction.begin(), accepted.correction.end());
}

// Two successive corrections differ by the derivative that decides the error one order higher.
double StepControl::higher_order_ratio(const AcceptedStep& accepted) {
  const History& history = accepted.history;
  const int order = history.order();
  if (order == history.max_order()) return 0;
  // Brings the saved correction to the scale of the present step before the subtraction. At order
  // 1, with equal next_term values and a step twice past_step(2), the factor is 2^2 = 4.
  const double rescaling = accepted.coefficients.next_term / saved_next_term_ *
                           power_int(history.step() / history.past_step(2), order + 1);
  difference_.resize(saved_correction_.size());
  vector_linear_sum(1, accepted.correction, -rescaling, saved_correction_, difference_);
  const double error =
      vector_wrms_norm(difference_, accepted.weights) / accepted.coefficients.error_higher;
  return ratio_for(HIGHER_ORDER_SAFETY * error, order + 1);
}

StepPlan StepControl::choose_order(const AcceptedStep& accepted, double same_order_ratio) {
  const int order = accepted.history.order();
  lower_order_ratio_ = 0;
  if (order > 1) {
    const double error = vector_wrms_norm(accepted.history.term(order), accepted.weights) /
                         accepted.coefficients.error_lower;
    lower_order_ratio_ = ratio_for(SAFETY * error, order - 1);
  }
  // The first of equals wins.
  const StepPlan plans[] = {{order, same_order_ratio},
                            {order - 1, lower_order_ratio_},
                            {order + 1, higher_order_ratio(accepted)}};
  const StepPlan best = std::ranges::max(plans, {}, &StepPlan::ratio);
  // Stepper hands the saved correction to the history when it raises the order, so it must be the
  // one from this step.
  if (best.order > order) save_correction(accepted);
  return best;
}

StepPlan StepControl::plan_next(const AcceptedStep& accepted) {
  const History& history = accepted.history;
  const StepPlan unchanged{history.order(), 1};
  if (--order_wait_ == 1) {
    save_correction(accepted);
    saved_next_term_ = accepted.coefficients.next_term;
  }

  max_growth_ = std::exchange(first_, false) ? FIRST_GROWTH : MAX_GROWTH;
  if (std::exchange(failed_, false)) {
    max_growth_ = 1;
    // The failed attempt changed the step length, so a review due now is put off until a fresh
    // correction has been saved.
    order_wait_ = std::max(order_wait_, ORDER_REVIEW_STEPS);
    return unchanged;
  }

  StepPlan plan{history.order(), ratio_for(SAFETY * accepted.error, history.order())};
  if (order_wait_ == 0) {
    order_wait_ = ORDER_REVIEW_STEPS;
    plan = choose_order(accepted, plan.ratio);
  }
  // Ratios below 1 end here too, so an accepted step is not followed by a shorter one on account
  // of its own error. At order 1 an error of 0.1 allows about 1.29 and changes nothing, while 0.05
  // allows about 1.83 and is used.
  if (plan.ratio < MIN_GROWTH) return unchanged;
  return {plan.order, limit_growth(plan.ratio, history.step())};
}

StepPlan StepControl::plan_lower_order(const History& history) const {
  // Uses the ratio that the latest order review left behind.
  return {history.order() - 1, limit_growth(lower_order_ratio_, history.step())};
}

}  // namespace lumivo
