/*
 * Drives the stepper from the initial state to the output times asked for, and checks the input on
 * the way. A call to integrate validates the limits, readies the linear solver, starts the history
 * if no step has been counted yet, and then steps until the output time is reached or passed. The
 * answer there is interpolated from the history, which usually ends beyond it. The error weights
 * are shared state: they are renewed from the current solution before a step, and both the
 * accuracy check and the stepper read them. Problems are reported through the message object and
 * returned as a status.
 */
#include "numerics/stiff/integrator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numerics/powers.h"
#include "numerics/stiff/first_step.h"

namespace lumivo {
namespace {

constexpr int DEFAULT_MAX_STEPS = 1000;
constexpr int DEFAULT_STALL_WARNINGS = 10;
constexpr int WORK_VECTORS = 4;      // beside the history
constexpr double TIME_MARGIN = 100;  // rounding errors by which a time may miss the last step

/// Explains a refusal, and answers false.
template <class... Args>
bool refuse(Messages& msg, Format<Args...> format, const Args&... args) {
  // Answering false lets a check report and fail in a single return statement.
  msg.output_msg<Args...>(OutputKind::integrator, format, args...);
  return false;
}

bool check_tolerances(Messages& msg, const Tolerances& tolerances, std::size_t size) {
  if (tolerances.relative < 0) {
    return refuse(msg, "stiff_create/stiff_reinit-- *reltol=%g < 0 illegal.\n\n",
                  tolerances.relative);
  }
  // One entry serves all components. An empty list is refused here, before absolute_of could index
  // it, provided that size is not 0; reinit sees to that first.
  if (tolerances.absolute.size() != 1 && tolerances.absolute.size() != size) {
    return refuse(msg, "stiff_create/stiff_reinit-- abstol=NULL illegal.\n\n");
  }
  if (vector_min(tolerances.absolute) < 0) {
    return refuse(msg, "stiff_create/stiff_reinit-- Some abstol component < 0.0 illegal.\n\n");
  }
  return true;
}

/// False when a component tolerates no error at all.
bool set_error_weights(const Tolerances& tolerances, ConstVector y, Vector weights) {
  for (std::size_t i = 0; i < y.size(); ++i) {
    // With relative 0.001, absolute 0.000001 and y = 2 the tolerated error is 0.002001 and the
    // weight about 500. A purely relative tolerance fails as soon as a component is 0. On failure
    // the weights before that component have already been overwritten.
    const double tolerated = tolerances.relative * std::abs(y[i]) + tolerances.absolute_of(i);
    if (tolerated <= 0) return false;
    weights[i] = 1 / tolerated;
  }
  return true;
}

// The same test as in set_error_weights, but without writing, so that reinit can refuse a state
// while the old weights are still intact.
bool all_tolerated(const Tolerances& tolerances, ConstVector y) {
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (tolerances.relative * std::abs(y[i]) + tolerances.absolute_of(i) <= 0) return false;
  }
  return true;
}

}  // namespace

int max_order_of(const StiffOptions& options) {
  const int highest = options.method == Multistep::bdf ? MAX_BDF_ORDER : MAX_ADAMS_ORDER;
  // Under BDF a request for 8 gives 5, and so does 0 or a negative number.
  return options.max_order > 0 ? std::min(options.max_order, highest) : highest;
}

std::unique_ptr<StiffIntegrator> StiffIntegrator::create(Messages& msg, OdeSystem& system,
                                                         double t0, ConstVector y0,
                                                         StiffOptions options) {
  // The constructor is private, which rules out std::make_unique. The capacity comes from the same
  // options that reinit checks against it, so that check passes here.
  std::unique_ptr<StiffIntegrator> integrator(new StiffIntegrator(msg, max_order_of(options)));
  if (!integrator->reinit(system, t0, y0, options)) return nullptr;
  return integrator;
}

bool StiffIntegrator::reinit(OdeSystem& system, double t0, ConstVector y0,
                             const StiffOptions& options) {
  // The refusals come before the first assignment below; a new check belongs among them, or a
  // refused problem would leave the integrator half changed.
  if (y0.empty()) return refuse(msg_, "stiff_create/stiff_reinit-- N=%ld < 1 illegal.\n\n", 0);
  if (!check_tolerances(msg_, options.tolerances, y0.size())) return false;
  const int max_order = max_order_of(options);
  if (max_order > order_capacity_) {
    return refuse(msg_,
                  "stiff_reinit-- Illegal attempt to increase maximum method order from %d to "
                  "%d.\n\n",
                  order_capacity_, max_order);
  }
  if (!all_tolerated(options.tolerances, y0)) {
    return refuse(msg_,
                  "stiff_create/stiff_reinit-- Some initial ewt component = 0.0 illegal.\n\n");
  }

  system_ = &system;
  // The next integrate call initializes the linear solver again, as the number of equations may
  // have changed.
  solver_ready_ = false;
  options_ = options;
  options_.max_order = max_order;
  if (options_.max_steps <= 0) options_.max_steps = DEFAULT_MAX_STEPS;
  // A negative limit is kept, and silences the warning because the count of 0 already exceeds it.
  if (options_.max_stall_warnings == 0) options_.max_stall_warnings = DEFAULT_STALL_WARNINGS;
  weights_.resize(y0.size());
  set_error_weights(options_.tolerances, y0, weights_);
  stall_warnings_ = 0;
  statistics_ = {};
  statistics_.time = t0;
  // Three equations at maximum order 5 make 3 * (5 + 1 + 4) = 30 numbers.
  statistics_.real_workspace = y0.size() * (options_.max_order + 1 + WORK_VECTORS);
  if (stepper_) {
    stepper_->restart(system, options_, t0, y0);
  } else {
    stepper_.emplace(msg_, system, options_, t0, y0);
  }
  return true;
}

bool StiffIntegrator::set_tolerances(Tolerances tolerances) {
  // The weights have one entry per equation, so their size stands for that of the problem. The new
  // tolerances reach the weights when advance next computes them; a component that then tolerates
  // nothing ends that call.
  if (!check_tolerances(msg_, tolerances, weights_.size())) return false;
  options_.tolerances = std::move(tolerances);
  return true;
}

void StiffIntegrator::set_max_step(double max_step) {
  // Zero or a negative value leaves the present limit in force.
  if (max_step > 0) stepper_->control.max_step = max_step;
}

StiffResult StiffIntegrator::integrate(double tout, Vector y, StiffTask task) {
  const History& history = stepper_->history;
  const bool first_call = stepper_->counters.steps == 0;
  // The order matters: start calls f and changes the history, so it runs after the cheaper checks
  // have passed. As long as the step count is 0, a call starts over from the history's present
  // state.
  if (!check_step_limits() || !prepare_solver() || (first_call && !start(tout))) {
    return {StiffStatus::illegal_input, history.time()};
  }

  const bool to_output_time = task == StiffTask::to_output_time;
  // An output time that the last step already covers costs no new step. After a step from 1.0 to
  // 1.4, calls for 1.2 and 1.3 are both answered by interpolation.
  if (first_call || !to_output_time || !has_passed(tout)) {
    const StiffStatus status = advance(tout, task);
    update_statistics(status);
    if (status != StiffStatus::success || !to_output_time) {
      // Here y belongs to the time the history has reached, not to tout, hence the time in the
      // result.
      std::ranges::copy(history.term(0), y.begin());
      return {status, history.time()};
    }
  }
  if (interpolate(tout, 0, y) == InterpolationStatus::ok) return {StiffStatus::success, tout};
  refuse(msg_,
         "stiff_integrate-- Trouble interpolating at tout = %g.\ntout too far back in direction of "
         "integration.\n\n",
         tout);
  return {StiffStatus::illegal_input, tout};
}

bool StiffIntegrator::check_step_limits() const {
  const StepControl& control = stepper_->control;
  // A maximum of 0 means no limit. The test is repeated on each call because set_max_step may have
  // changed the maximum in between.
  if (control.max_step == 0 || control.min_step <= control.max_step) return true;
  return refuse(msg_,
                "stiff_integrate-- Inconsistent step size limits:\nropt[HMIN]=%g > "
                "ropt[HMAX]=%g.\n\n",
                control.min_step, control.max_step);
}

bool StiffIntegrator::prepare_solver() {
  if (options_.iteration != Iteration::newton || solver_ready_) return true;
  if (!solver_) {
    return refuse(msg_, "stiff_integrate-- The linear solver's init routine is NULL.\n\n");
  }
  // After a failure the flag stays false, so a later call tries the initialization again.
  solver_ready_ = solver_->init(weights_.size());
  if (!solver_ready_) {
    return refuse(msg_, "stiff_integrate-- The linear solver's init routine failed.\n\n");
  }
  stepper_->forget_linear_setup();
  return true;
}

bool StiffIntegrator::start(double tout) {
  History& history = stepper_->history;
  const double t0 = history.time();
  system_->reached(t0, 0);
  // Should f not exist here, the first step will find that out.
  slope_.assign(weights_.size(), 0);
  system_->derivative(t0, history.term(0), slope_);
  // Set rather than added to, so a repeated start does not count its first evaluation twice.
  stepper_->counters.evaluations = 1;

  std::optional<double> step = options_.first_step;
  // A negative product means that the given step leads away from tout, as -0.1 does when tout lies
  // after t0.
  if (*step * (tout - t0) < 0) {
    return refuse(msg_, "stiff_integrate-- h0=%g and tout-t0=%g inconsistent.\n\n", *step,
                  tout - t0);
  }
  if (*step == 0) {
    const InitialState state{t0, history.term(0), slope_, weights_, options_.tolerances};
    first_step_.resize(2 * weights_.size());
    step = estimate_first_step(*system_, state, tout, stepper_->counters, first_step_);
  }
  // The estimator answers none when tout cannot be told from t0, and that becomes 0 here.
  if (step.value_or(0) == 0) {
    return refuse(msg_, "stiff_integrate-- tout=%g too close to t0=%g to start integration.\n\n",
                  tout, t0);
  }
  history.start(slope_, stepper_->control.within_limits(*step));
  return true;
}

bool StiffIntegrator::has_passed(double tout) const {
  const History& history = stepper_->history;
  // The sign of the step gives the direction of integration. Landing exactly on tout counts as
  // having passed it.
  return std::signbit(history.step()) ? history.time() <= tout : history.time() >= tout;
}

StiffStatus StiffIntegrator::advance(double tout, StiffTask task) {
  const History& history = stepper_->history;
  const double entry_time = history.time();
  LinearSolver* solver = options_.iteration == Iteration::newton ? solver_ : nullptr;
  for (int steps = 0;; ++steps) {
    // The weights follow the solution as it grows or shrinks, and must be renewed before the
    // accuracy check, which reads them.
    if (!set_error_weights(options_.tolerances, history.term(0), weights_)) {
      refuse(msg_, "stiff_integrate-- At t=%g, some ewt component has become <= 0.0.\n\n",
             history.time());
      return StiffStatus::illegal_input;
    }
    // Tested before stepping, so a limit of 1000 allows 1000 steps in this call; the next call
    // counts from 0 again.
    if (steps == options_.max_steps) return StiffStatus::step_limit;
    if (!accuracy_attainable()) return StiffStatus::too_much_accuracy;
    warn_if_stalled();

    const StiffStatus status = stepper_->step(weights_, solver);
    report_step_failure(status);
    if (status != StiffStatus::success || task == StiffTask::one_step) return status;
    if (has_passed(tout)) {
      // Reports tout itself, although the history may have gone further.
      system_->reached(tout, 1);
      return status;
    }
    // The divisor is not 0: had tout been the entry time, has_passed would have been true after
    // the step.
    system_->reached(history.time(), (history.time() - entry_time) / (tout - entry_time));
  }
}

bool StiffIntegrator::accuracy_attainable() {
  const History& history = stepper_->history;
  // A scale above 1 means that rounding errors in y alone exceed the tolerated error. It is then
  // doubled for some margin, so 3 is reported as 6.
  statistics_.tolerance_scale = unit_roundoff() * vector_wrms_norm(history.term(0), weights_);
  if (statistics_.tolerance_scale <= 1) return true;
  statistics_.tolerance_scale *= 2;
  return refuse(msg_, "stiff_integrate-- At t=%g, too much accuracy requested.\n\n",
                history.time());
}

void StiffIntegrator::warn_if_stalled() {
  const double t = stepper_->history.time();
  const double step = stepper_->history.step();
  if (t + step != t || stall_warnings_ >= options_.max_stall_warnings) return;
  msg_.output_msg(OutputKind::integrator,
                  "stiff_integrate-- Warning.. internal t=%g and step size h=%g\nare such that t + "
                  "h == t on the next step.\nThe solver will continue anyway.\n\n",
                  t, step);
  // With a limit of 10, the tenth warning is followed by the closing notice, and later stalls stay
  // silent.
  if (++stall_warnings_ < options_.max_stall_warnings) return;
  msg_.output_msg(OutputKind::integrator,
                  "stiff_integrate-- The above warning has been issued %d times and will not "
                  "be\nissued again for this problem.\n\n",
                  stall_warnings_);
}

void StiffIntegrator::report_step_failure(StiffStatus status) const {
  const double t = stepper_->history.time();
  const double step = stepper_->history.step();
  // Called after a success as well; a status not named here passes without a message.
  if (status == StiffStatus::error_test_failed || status == StiffStatus::corrector_failed) {
    msg_.warning_msg(
        "stiff_integrate-- At t=%g and step size h=%g, the %sfailed repeatedly or with |h| = "
        "hmin.\n\n",
        t, step,
        status == StiffStatus::error_test_failed ? "error test\n" : "corrector\nconvergence ");
  } else if (status == StiffStatus::setup_failed || status == StiffStatus::solve_failed) {
    msg_.warning_msg(
        "stiff_integrate-- At t=%g, the %s routine failed in an unrecoverable manner.\n\n", t,
        status == StiffStatus::setup_failed ? "setup" : "solve");
  }
}

void StiffIntegrator::update_statistics(StiffStatus status) {
  const History& history = stepper_->history;
  // A failed step offers no plan for the next one, so the present order and step length are
  // reported as they are.
  const StepPlan next =
      status == StiffStatus::success ? stepper_->plan() : StepPlan{history.order(), 1};
  // Assigns the counters alone, leaving tolerance_scale and real_workspace as set elsewhere.
  static_cast<StiffCounters&>(statistics_) = stepper_->counters;
  statistics_.last_order = stepper_->last_order();
  statistics_.next_order = next.order;
  statistics_.last_step = history.step();
  // An announcement: the history itself is not rescaled here. A step of 0.1 with ratio 2 is
  // reported as 0.2.
  statistics_.next_step = history.step() * next.ratio;
  statistics_.time = history.time();
}

InterpolationStatus StiffIntegrator::interpolate(double t, int k, Vector result) const {
  const History& history = stepper_->history;
  // The polynomial has no information about derivatives above its order.
  if (k < 0 || k > history.order()) {
    refuse(msg_, "stiff_interpolate-- k=%d illegal.\n\n", k);
    return InterpolationStatus::bad_derivative;
  }
  const double end = history.time();
  const double last_step = history.past_step(1);
  const double begin = end - last_step;
  // Lets through a time that misses an end of the step by rounding. It scales with the time as
  // well as the step, since the rounding errors of a large time can matter beside a short step.
  const double margin = TIME_MARGIN * unit_roundoff() * (std::abs(end) + std::abs(last_step));
  // Integrating backward puts begin after end, hence the minimum and maximum.
  if (t < std::min(begin, end) - margin || t > std::max(begin, end) + margin) {
    refuse(msg_, "stiff_interpolate-- t=%g illegal.\nt not in interval tcur-hu=%g to tcur=%g.\n\n",
           t, begin, end);
    return InterpolationStatus::bad_time;
  }
  history.evaluate(t, k, result);
  return InterpolationStatus::ok;
}

}  // namespace lumivo
