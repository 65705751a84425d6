#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "numerics/dense_matrix.h"
#include "numerics/stiff/linear_solver.h"

namespace lumivo {

/// Stores the derivative of f[i] by y[j] in entry (i, j) of a matrix that arrives as zeros.
using JacobianFunction = std::function<void(const NewtonPoint& point, DenseMatrix& jacobian)>;

/// The Jacobian by forward differences, with one evaluation of f for each column.
void dense_dq_jacobian(const NewtonPoint& point, DenseMatrix& jacobian);

/// A direct solver that keeps its Jacobian for as long as the corrector converges with it.
class DenseSolver final : public LinearSolver {
 public:
  explicit DenseSolver(JacobianFunction function = {}) { set_jacobian(std::move(function)); }

  /// Without a function, difference quotients serve.
  void set_jacobian(JacobianFunction function) {
    jacobian_function_ = function ? std::move(function) : dense_dq_jacobian;
  }

  bool init(std::size_t size) override;
  LinearResult setup(const NewtonPoint& point, SetupReason reason, bool& jacobian_current) override;
  LinearResult solve(const NewtonPoint& point, Vector b) override;

  int jacobian_evaluations() const { return jacobian_evaluations_; }
  std::size_t real_workspace() const { return 2 * pivots_.size() * pivots_.size(); }
  std::size_t integer_workspace() const { return pivots_.size(); }

 private:
  bool needs_new_jacobian(const NewtonPoint& point, SetupReason reason) const;

  JacobianFunction jacobian_function_;
  DenseMatrix jacobian_;
  DenseMatrix factors_;
  std::vector<std::size_t> pivots_;
  int jacobian_step_ = 0;  // the step count when it was evaluated
  int jacobian_evaluations_ = 0;
};

}  // namespace lumivo
