/*
 * Solves the systems (I - gamma J) x = b of the Newton corrector by LU factors. Setup decides
 * whether the stored Jacobian will still do, evaluates it if not, and factors a matrix built from
 * it and the current gamma. Solve works with those factors, so a setup must come first, and gamma
 * may have moved on since.
 */
#include "numerics/stiff/dense_solver.h"

#include <algorithm>
#include <cmath>

#include "numerics/powers.h"

namespace lumivo {
namespace {

constexpr int MAX_JACOBIAN_AGE = 50;  // steps
/// A failure after a greater change of gamma is blamed on that, and not on the Jacobian.
constexpr double SMALL_GAMMA_CHANGE = 0.2;
/// How far an increment stays above the rounding errors of a step.
constexpr double INCREMENT_MARGIN = 1000;

}  // namespace

void dense_dq_jacobian(const NewtonPoint& point, DenseMatrix& jacobian) {
  const std::size_t size = point.y.size();
  const double norm = vector_wrms_norm(point.f, point.weights);
  const double rounding = std::abs(point.step) * unit_roundoff() * static_cast<double>(size) * norm;
  const double least = norm != 0 ? INCREMENT_MARGIN * rounding : 1;

  std::vector<double> y(point.y.begin(), point.y.end());
  for (std::size_t j = 0; j < size; ++j) {
    // The second bound gives a component at 0 an increment too; dividing by the weight turns it
    // into the units of y[j].
    const double increment =
        std::max(sqrt_or_zero(unit_roundoff()) * std::abs(y[j]), least / point.weights[j]);
    const Vector column = jacobian.column(j);
    y[j] += increment;
    if (point.system.derivative(point.t, y, column)) {
      vector_linear_sum(1, column, -1, point.f, column);
      vector_scale(1 / increment, column, column);
    } else {
      vector_const(0, column);
    }
    // Copying the value back, rather than subtracting the increment, leaves no rounding error for
    // the next column.
    y[j] = point.y[j];
    ++point.counters.evaluations;
  }
}

bool DenseSolver::init(std::size_t size) {
  if (jacobian_.size() != size) jacobian_ = DenseMatrix(size);
  pivots_.resize(size);
  jacobian_step_ = 0;
  // A count of 0 makes the next setup evaluate the Jacobian, whatever its reason.
  jacobian_evaluations_ = 0;
  return true;
}

bool DenseSolver::needs_new_jacobian(const NewtonPoint& point, SetupReason reason) const {
  const int steps = point.counters.steps;
  if (steps == 0 || jacobian_evaluations_ == 0) return true;
  if (steps - jacobian_step_ > MAX_JACOBIAN_AGE || reason == SetupReason::divergence) return true;
  // At a ratio of 1.5 the old Jacobian stays and is refactored with the new gamma; at 1.1 it is
  // evaluated anew.
  return reason == SetupReason::stale_jacobian &&
         std::abs(point.gamma_ratio - 1) < SMALL_GAMMA_CHANGE;
}

LinearResult DenseSolver::setup(const NewtonPoint& point, SetupReason reason,
                                bool& jacobian_current) {
  jacobian_current = needs_new_jacobian(point, reason);
  if (jacobian_current) {
    ++jacobian_evaluations_;
    jacobian_step_ = point.counters.steps;
    jacobian_.zero();
    jacobian_function_(point, jacobian_);
  }
  // Factoring a copy keeps the Jacobian itself for later setups with another gamma.
  factors_ = jacobian_;
  factors_.scale(-point.gamma);
  factors_.add_identity();
  return lu_factor(factors_, pivots_) == 0 ? LinearResult::ok : LinearResult::recoverable;
}

LinearResult DenseSolver::solve(const NewtonPoint& point, Vector b) {
  lu_solve(factors_, pivots_, b);
  // Factors of an older gamma scale stiff components wrongly and the others rightly: meet halfway.
  if (point.method == Multistep::bdf && point.gamma_ratio != 1) {
    // For a ratio of 1.5 the factor is 0.8, between the 1 / 1.5 that suits stiff components and
    // the 1 that suits the others.
    vector_scale(2 / (1 + point.gamma_ratio), b, b);
  }
  return LinearResult::ok;
}

}  // namespace lumivo
