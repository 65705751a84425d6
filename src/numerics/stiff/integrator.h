#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "numerics/stiff/stepper.h"

namespace lumivo {

enum class StiffTask {
  to_output_time,  // step past it, and interpolate
  one_step,
};

struct StiffResult {
  StiffStatus status;
  double t;  // of the solution handed back
};

enum class InterpolationStatus { ok, bad_derivative, bad_time };

/// Where the last call has left the integration.
struct StiffStatistics : StiffCounters {
  int last_order = 0;
  int next_order = 0;
  double last_step = 0;
  double next_step = 0;
  double time = 0;
  double tolerance_scale = 1;  // above 1: the factor by which the tolerances must be relaxed
  std::size_t real_workspace = 0;
};

/// The highest order that the options allow their method.
int max_order_of(const StiffOptions& options);

/// Solves an initial-value problem by linear multistep formulas of variable step and order. Faults
/// of the input are explained as `OutputKind::integrator`, and failed steps as warnings.
class StiffIntegrator {
 public:
  /// Null when the input is illegal. The system must outlive the integrator.
  static std::unique_ptr<StiffIntegrator> create(Messages& msg, OdeSystem& system, double t0,
                                                 ConstVector y0, StiffOptions options);
  /// Starts on another problem with the same linear solver, at no higher maximum order, keeping
  /// the storage when it is large enough. Illegal input answers false and changes nothing.
  bool reinit(OdeSystem& system, double t0, ConstVector y0, const StiffOptions& options);

  /// The highest maximum order that `reinit` accepts.
  int order_capacity() const { return order_capacity_; }

  /// Newton iteration needs one; it must outlive its use.
  void attach(LinearSolver& solver) {
    solver_ = &solver;
    solver_ready_ = false;
  }

  /// Goes on toward `tout`. After a failed step, `y` is the solution as far as it has come.
  StiffResult integrate(double tout, Vector y, StiffTask task = StiffTask::to_output_time);
  /// The k-th derivative at a time within the last step.
  InterpolationStatus interpolate(double t, int k, Vector result) const;

  // These may change between calls.
  bool set_tolerances(Tolerances tolerances);
  void set_max_step(double max_step);

  const StiffStatistics& statistics() const { return statistics_; }
  ConstVector local_error() const { return stepper_->local_error(); }
  /// The latest accepted state that has passed a probe, from which to start afresh after a failure.
  const Checkpoint& last_good() const { return stepper_->last_good; }
  const Checkpoint& previous_good() const { return stepper_->previous_good; }

 private:
  StiffIntegrator(Messages& msg, int order_capacity) : msg_(msg), order_capacity_(order_capacity) {}

  bool check_step_limits() const;
  bool prepare_solver();
  bool start(double tout);
  bool has_passed(double tout) const;
  StiffStatus advance(double tout, StiffTask task);
  bool accuracy_attainable();
  void warn_if_stalled();
  void report_step_failure(StiffStatus status) const;
  void update_statistics(StiffStatus status);

  Messages& msg_;
  int order_capacity_;
  OdeSystem* system_ = nullptr;
  LinearSolver* solver_ = nullptr;
  bool solver_ready_ = false;
  StiffOptions options_;
  std::optional<Stepper> stepper_;
  std::vector<double> weights_;
  std::vector<double> slope_;       // at the start
  std::vector<double> first_step_;  // room for estimating it
  StiffStatistics statistics_;
  int stall_warnings_ = 0;
};

}  // namespace lumivo
