/*
 * Advances the solution by one accepted step per call, repeating the attempt with a shorter step
 * or a lower order until it passes or a limit is reached. Each attempt predicts from the history,
 * corrects, and compares the estimated error with 1; a failed one is first retracted, so that
 * rescaling works on the last accepted state. Acceptance corrects the history and leaves a plan,
 * which the next call applies before it predicts. With stability detection on, a monitor can
 * replace that plan by one of lower order.
 */
#include "numerics/stiff/stepper.h"

#include <algorithm>
#include <utility>

namespace lumivo {
namespace {

// In one step.
constexpr int MAX_DIVERGENCES = 10;
constexpr int MAX_ERROR_FAILURES = 7;
constexpr int ERROR_FAILURES_AT_ONE_ORDER = 3;

constexpr int ORDER_WAIT_AFTER_RESTART = 10;  // steps

}  // namespace

Stepper::Stepper(Messages& msg, OdeSystem& system, const StiffOptions& options, double t0,
                 ConstVector y0)
    : history(t0, y0, options.max_order),
      msg_(msg),
      system_(&system),
      method_(options.method),
      corrector_(system, counters, options.method, y0.size()) {
  restart(system, options, t0, y0);
}

void Stepper::restart(OdeSystem& system, const StiffOptions& options, double t0, ConstVector y0) {
  history.reset(t0, y0, options.max_order);
  control.restart();
  // Negative limits become 0, which for the maximum means none.
  control.min_step = std::max(options.min_step, 0.0);
  control.max_step = std::max(options.max_step, 0.0);
  counters = {};
  // From the history, for y0 may be a view of a checkpoint.
  last_good.t = t0;
  last_good.y.assign(history.term(0).begin(), history.term(0).end());
  previous_good.t = t0;
  // Both checkpoints start as the initial state, so each is usable before any swap. This also
  // gives them the length that take_checkpoint relies on when it copies without resizing.
  previous_good.y.assign(history.term(0).begin(), history.term(0).end());
  system_ = &system;
  method_ = options.method;
  corrector_.restart(system, options.method, y0.size());
  stability_.reset();
  // The monitor exists only for BDF with the option set; elsewhere its absence switches the
  // detection off.
  if (options.detect_stability_limit && method_ == Multistep::bdf) stability_.emplace();
  plan_ = {};
  last_order_ = 0;
  local_error_.assign(y0.size(), 0);
}

StiffStatus Stepper::step(ConstVector weights, LinearSolver* solver) {
  apply_plan();
  int divergences = 0;
  int error_failures = 0;
  StepAttempt attempt = StepAttempt::first;
  while (true) {
    // Has to come before the prediction, while the history still holds the accepted solution.
    take_checkpoint();
    history.predict();
    const Coefficients coefficients = step_coefficients(method_, history, control.order_change());
    const CorrectorEquation equation{history, coefficients, weights, attempt};
    const CorrectorResult result =
        solver ? corrector_.solve_newton(equation, *solver) : corrector_.solve_functional(equation);
    const double error = corrector_.correction_norm() / coefficients.error;
    if (result == CorrectorResult::converged && error <= 1) {
      accept({history, coefficients, corrector_.correction(), weights, error});
      return StiffStatus::success;
    }

    // Undoes the prediction for every kind of failure, including those that return below.
    history.retract();
    const bool shortest = control.at_min_step(history.step());
    if (result == CorrectorResult::converged) {
      ++counters.error_test_failures;
      // The seventh failure ends the step. A step already at its minimum ends at the first, since
      // it cannot be shortened.
      if (shortest || ++error_failures == MAX_ERROR_FAILURES) return StiffStatus::error_test_failed;
      retreat_after_error_test(error, error_failures);
      attempt = StepAttempt::after_error_test;
    } else {
      ++counters.convergence_failures;
      // Failures of the linear setup or solve are passed on at once; only a corrector that did not
      // converge earns a shorter step.
      if (result == CorrectorResult::setup_failed) return StiffStatus::setup_failed;
      if (result == CorrectorResult::solve_failed) return StiffStatus::solve_failed;
      if (shortest || ++divergences == MAX_DIVERGENCES) return StiffStatus::corrector_failed;
      rescale(control.after_divergence(history.step()));
      attempt = StepAttempt::after_divergence;
    }
  }
}

// A new order comes only with a new step length.
void Stepper::apply_plan() {
  if (plan_.ratio != 1) {
    // A rise from order 1 to 2 holds the order for three successful steps, so that the history
    // fills at the new order before the next review.
    if (plan_.order != history.order()) control.hold_order(plan_.order + 1);
    if (plan_.order > history.order()) history.raise_order(method_, control.saved_correction());
    if (plan_.order < history.order()) history.lower_order(method_);
    rescale(plan_.ratio);
  }
  // The plan is spent, so a further call after a failed step does not scale the history a second
  // time.
  plan_ = {history.order(), 1};
}

void Stepper::rescale(double ratio) {
  history.rescale(ratio);
  // The monitor compares norms from one step to the next, which means something only while the
  // length stays the same.
  if (stability_) stability_->restart();
}

void Stepper::take_checkpoint() {
  if (!system_->probe(history.time(), history.term(0))) return;
  // The older checkpoint's storage is reused for the new state. When the probe refuses, both
  // checkpoints stay as they are.
  std::swap(previous_good, last_good);
  last_good.t = history.time();
  std::ranges::copy(history.term(0), last_good.y.begin());
}

void Stepper::retreat_after_error_test(double error, int failures) {
  // Failures one to three keep the order and follow the error estimate; four to six cut the length
  // to a tenth, unless the minimum step forbids it, and lower the order.
  if (failures <= ERROR_FAILURES_AT_ONE_ORDER) {
    rescale(control.after_error_test(history.step(), history.order(), error, failures));
    return;
  }
  // So many failures mean that the history itself misleads.
  const double ratio = control.after_repeated_failures(history.step());
  if (history.order() == 1) {
    restart_from_slope(ratio);
    return;
  }
  history.lower_order(method_);
  // The history already has its lower order here: going from 3 to 2 holds the order for three
  // steps.
  control.hold_order(history.order() + 1);
  rescale(ratio);
}

void Stepper::restart_from_slope(double ratio) {
  // Must precede the start below, which takes the new step length from the history.
  rescale(ratio);
  control.hold_order(ORDER_WAIT_AFTER_RESTART);
  slope_.resize(local_error_.size());
  ++counters.evaluations;
  if (!system_->derivative(history.time(), history.term(0), slope_)) {
    msg_.output_msg(OutputKind::integrator, "stiff_error_test");
    msg_.fatal_msg("stiff_error_test");
  }
  history.start(slope_, history.step());
}

void Stepper::accept(const AcceptedStep& accepted) {
  const Coefficients& coefficients = accepted.coefficients;
  // Comes first because both the plan and the monitor read the corrected history.
  history.correct(coefficients.weights, accepted.correction);
  ++counters.steps;
  last_order_ = history.order();
  vector_scale(1 / coefficients.error, accepted.correction, local_error_);
  plan_ = control.plan_next(accepted);

  if (!stability_) return;
  stability_->record(history, coefficients, corrector_.correction_norm(), accepted.weights);
  // A plan that already lowers the order needs no verdict from the monitor, and its series would
  // not carry over to the new order.
  if (plan_.order < history.order()) {
    stability_->restart();
  } else if (stability_->bdf_stability_detect(history.order())) {
    plan_ = control.plan_lower_order(history);
    ++counters.stability_reductions;
  }
}

}  // namespace lumivo
