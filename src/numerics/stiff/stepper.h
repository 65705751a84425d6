#pragma once

#include <optional>
#include <vector>

#include "numerics/stiff/corrector.h"
#include "numerics/stiff/stability.h"
#include "numerics/stiff/step_control.h"
#include "util/messages.h"

namespace lumivo {

/// Takes single steps: predicts, corrects, tests the error, and tries again shorter on a failure.
class Stepper {
 public:
  /// The options must be valid, with their defaults filled in.
  Stepper(Messages& msg, OdeSystem& system, const StiffOptions& options, double t0, ConstVector y0);
  /// Starts on another problem as if newly made, keeping the storage when it is large enough.
  void restart(OdeSystem& system, const StiffOptions& options, double t0, ConstVector y0);
  Stepper(const Stepper&) = delete;
  Stepper& operator=(const Stepper&) = delete;

  /// Without a solver the corrector iterates functionally. After a failure the history is that of
  /// the last accepted step.
  StiffStatus step(ConstVector weights, LinearSolver* solver);

  void forget_linear_setup() { corrector_.forget_setup(); }

  const StepPlan& plan() const { return plan_; }
  int last_order() const { return last_order_; }
  /// The estimate for the last accepted step.
  ConstVector local_error() const { return local_error_; }

  History history;
  StepControl control;
  StiffCounters counters;
  Checkpoint last_good;
  Checkpoint previous_good;

 private:
  void apply_plan();
  void rescale(double ratio);
  void take_checkpoint();
  void retreat_after_error_test(double error, int failures);
  void restart_from_slope(double ratio);
  void accept(const AcceptedStep& accepted);

  Messages& msg_;
  OdeSystem* system_;
  Multistep method_;
  Corrector corrector_;
  std::optional<StabilityMonitor> stability_;
  StepPlan plan_;
  int last_order_ = 0;
  std::vector<double> local_error_;
  std::vector<double> slope_;
};

}  // namespace lumivo
