#pragma once

#include <vector>

#include "numerics/stiff/coefficients.h"

namespace lumivo {

/// The order of the next step, and its length over that of the last.
struct StepPlan {
  int order = 1;
  double ratio = 1;
};

/// What a step that has passed the error test tells about the next.
struct AcceptedStep {
  const History& history;
  const Coefficients& coefficients;
  ConstVector correction;
  ConstVector weights;
  double error;  // as a share of the tolerance
};

/// Chooses step lengths and orders, each ratio being to the current step.
class StepControl {
 public:
  /// As at the start of a problem, keeping the storage.
  void restart();

  /// The nearest length to `step` that the limits allow.
  double within_limits(double step) const;
  bool at_min_step(double step) const;

  /// Whether the step about to be attempted is to yield the estimates for other orders.
  OrderChange order_change() const {
    return order_wait_ == 1 ? OrderChange::considered : OrderChange::ruled_out;
  }
  /// Holds the order for so many successful steps.
  void hold_order(int steps) { order_wait_ = steps; }

  // Each answers the ratio for another attempt, and keeps the step after it from growing.
  double after_divergence(double step);
  double after_error_test(double step, int order, double error, int failures);
  double after_repeated_failures(double step);

  StepPlan plan_next(const AcceptedStep& accepted);
  /// The plan for the order below that of the step just accepted.
  StepPlan plan_lower_order(const History& history) const;

  /// The correction from which a rise of the order estimates the new term.
  ConstVector saved_correction() const { return saved_correction_; }

  double min_step = 0;
  double max_step = 0;  // 0 for no limit

 private:
  static constexpr double FIRST_GROWTH = 10000;

  double retry_with(double ratio, double step);
  double limit_growth(double ratio, double step) const;
  double higher_order_ratio(const AcceptedStep& accepted);
  StepPlan choose_order(const AcceptedStep& accepted, double same_order_ratio);
  void save_correction(const AcceptedStep& accepted);

  int order_wait_ = 2;  // successful steps until another order is considered
  bool failed_ = false;
  bool first_ = true;
  double max_growth_ = FIRST_GROWTH;
  double lower_order_ratio_ = 0;
  std::vector<double> saved_correction_;
  double saved_next_term_ = 0;
  std::vector<double> difference_;
};

}  // namespace lumivo
