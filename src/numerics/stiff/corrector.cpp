/*
 * Solves the implicit equation of one step attempt by iterating on a correction to the predicted
 * values, either by plain substitution or by Newton steps through a linear solver. Both ways share
 * one cycle: evaluate f at the iterate, form the residual in update_, then add the update and
 * judge progress by its weighted norm. The order matters, because form_residual reads the f_ that
 * evaluate left behind. The Newton way also carries its setup, the gamma it was made for and the
 * convergence rate from step to step.
 */
#include "numerics/stiff/corrector.h"

#include <algorithm>
#include <cmath>

namespace lumivo {
namespace {

constexpr int MAX_ITERATIONS = 3;
constexpr double ERROR_SHARE = 0.1;  // of the tolerated local error that iteration may leave
constexpr double RATE_DECAY = 0.3;   // how fast the estimated convergence rate may fall
constexpr double DIVERGENCE = 2;     // growth of the update at which iteration is given up
constexpr int MAX_SETUP_AGE = 20;    // steps
constexpr double MAX_GAMMA_CHANGE = 0.3;

double gamma_of(const CorrectorEquation& equation) {
  return equation.predicted.step() / equation.coefficients.weights[1];
}

}  // namespace

Corrector::Corrector(OdeSystem& system, StiffCounters& counters, Multistep method, std::size_t size)
    : system_(&system), counters_(counters), method_(method) {
  restart(system, method, size);
}

void Corrector::restart(OdeSystem& system, Multistep method, std::size_t size) {
  system_ = &system;
  method_ = method;
  y_.assign(size, 0);
  f_.assign(size, 0);
  update_.assign(size, 0);
  correction_.assign(size, 0);
  correction_norm_ = 0;
  iterations_ = 0;
  last_update_norm_ = 0;
  convergence_rate_ = 1;
  gamma_ = 0;
  has_setup_ = false;
  setup_gamma_ = 0;
  setup_step_ = 0;
  jacobian_current_ = false;
}

void Corrector::begin_iteration(const CorrectorEquation& equation) {
  vector_const(0, correction_);
  std::ranges::copy(equation.predicted.term(0), y_.begin());
  iterations_ = 0;
}

bool Corrector::evaluate(const CorrectorEquation& equation, ConstVector y) {
  ++counters_.evaluations;
  return system_->derivative(equation.predicted.time(), y, f_);
}

// Leaves gamma f - (term(1) / weights[1] + correction) in update_, which is zero when term(1) +
// weights[1] * correction equals step * f. Plain substitution adds it to the correction as it is;
// Newton passes it through the solver first.
void Corrector::form_residual(const CorrectorEquation& equation) {
  vector_linear_sum(1 / equation.coefficients.weights[1], equation.predicted.term(1), 1,
                    correction_, update_);
  vector_linear_sum(gamma_, f_, -1, update_, update_);
}

Corrector::Progress Corrector::apply_update(const CorrectorEquation& equation) {
  vector_linear_sum(1, correction_, 1, update_, correction_);
  vector_linear_sum(1, equation.predicted.term(0), 1, correction_, y_);

  const double norm = vector_wrms_norm(update_, equation.weights);
  const bool first = iterations_++ == 0;
  // The first update has no predecessor in this iteration, so it is judged by the rate carried
  // over. With a rate of 1 and norms 0.1 then 0.02, the new rate is max(0.3, 0.2) = 0.3.
  if (!first)
    convergence_rate_ = std::max(RATE_DECAY * convergence_rate_, norm / last_update_norm_);
  // The rate is capped at 1, so slow convergence does not tighten the test beyond the norm itself.
  if (norm * std::min(1.0, convergence_rate_) <= ERROR_SHARE * equation.coefficients.error) {
    correction_norm_ = vector_wrms_norm(correction_, equation.weights);
    return Progress::converged;
  }
  const bool diverging = !first && norm > DIVERGENCE * last_update_norm_;
  last_update_norm_ = norm;
  return diverging || iterations_ == MAX_ITERATIONS ? Progress::stalled : Progress::improving;
}

CorrectorResult Corrector::solve_functional(const CorrectorEquation& equation) {
  gamma_ = gamma_of(equation);
  convergence_rate_ = 1;
  begin_iteration(equation);
  Progress progress = Progress::improving;
  while (progress == Progress::improving && evaluate(equation, y_)) {
    form_residual(equation);
    progress = apply_update(equation);
  }
  // A failed evaluation leaves progress at improving, which counts as divergence here.
  return progress == Progress::converged ? CorrectorResult::converged : CorrectorResult::diverged;
}

NewtonPoint Corrector::point(const CorrectorEquation& equation, ConstVector y) const {
  return {.system = *system_,
          .counters = counters_,
          .method = method_,
          .t = equation.predicted.time(),
          .step = equation.predicted.step(),
          .gamma = gamma_,
          .gamma_ratio = gamma_ / setup_gamma_,
          .y = y,
          .f = f_,
          .weights = equation.weights};
}

bool Corrector::setup_due(const CorrectorEquation& equation) const {
  return !has_setup_ || equation.attempt != StepAttempt::first || counters_.steps == 0 ||
         counters_.steps - setup_step_ >= MAX_SETUP_AGE ||
         std::abs(gamma_ / setup_gamma_ - 1) > MAX_GAMMA_CHANGE;
}

LinearResult Corrector::set_up(const CorrectorEquation& equation, LinearSolver& solver,
                               SetupReason reason) {
  // The point is built before setup_gamma_ is replaced, so its gamma_ratio still compares with the
  // previous setup.
  const LinearResult result =
      solver.setup(point(equation, equation.predicted.term(0)), reason, jacobian_current_);
  ++counters_.linear_setups;
  // The old rate was measured with the old matrix.
  convergence_rate_ = 1;
  has_setup_ = result == LinearResult::ok;
  setup_gamma_ = gamma_;
  setup_step_ = counters_.steps;
  return result;
}

Corrector::NewtonOutcome Corrector::iterate_newton(const CorrectorEquation& equation,
                                                   LinearSolver& solver) {
  begin_iteration(equation);
  while (true) {
    form_residual(equation);
    ++counters_.corrector_iterations;
    const LinearResult solved = solver.solve(point(equation, y_), update_);
    if (solved == LinearResult::unrecoverable) return NewtonOutcome::solve_failed;
    // A recoverable solver failure is handled like a stall, so solve_newton may try again with a
    // new setup.
    const Progress progress =
        solved == LinearResult::ok ? apply_update(equation) : Progress::stalled;
    if (progress == Progress::stalled) return NewtonOutcome::stalled;
    if (progress == Progress::converged) {
      // The next step starts from another point, where this Jacobian is no longer current; a later
      // stall may then ask for a fresh one.
      jacobian_current_ = false;
      return NewtonOutcome::converged;
    }
    if (!evaluate(equation, y_)) return NewtonOutcome::no_derivative;
  }
}

CorrectorResult Corrector::solve_newton(const CorrectorEquation& equation, LinearSolver& solver) {
  gamma_ = gamma_of(equation);
  // Gives point a nonzero divisor before any setup has been made, with a gamma_ratio of 1.
  if (counters_.steps == 0) setup_gamma_ = gamma_;
  if (!solver.needs_setup()) convergence_rate_ = 1;
  bool set_up_now = solver.needs_setup() && setup_due(equation);
  SetupReason reason = equation.attempt == StepAttempt::after_divergence ? SetupReason::divergence
                                                                         : SetupReason::routine;
  // Each pass evaluates f at the prediction again, because the iterates of the pass before have
  // overwritten f_.
  while (evaluate(equation, equation.predicted.term(0))) {
    const LinearResult ready = set_up_now ? set_up(equation, solver, reason) : LinearResult::ok;
    if (ready == LinearResult::unrecoverable) return CorrectorResult::setup_failed;
    if (ready == LinearResult::recoverable) break;

    const NewtonOutcome outcome = iterate_newton(equation, solver);
    // However it ended, an iterate at which f does not exist calls for a shorter step.
    if (!system_->probe(equation.predicted.time(), y_)) break;
    if (outcome == NewtonOutcome::converged) return CorrectorResult::converged;
    if (outcome == NewtonOutcome::solve_failed) return CorrectorResult::solve_failed;
    // Another pass is worth making only after a stall with an old Jacobian and a solver that uses
    // setups; otherwise the step is reported as diverged.
    if (outcome == NewtonOutcome::no_derivative || jacobian_current_ || !solver.needs_setup())
      break;
    set_up_now = true;
    reason = SetupReason::stale_jacobian;
  }
  return CorrectorResult::diverged;
}

}  // namespace lumivo
