#pragma once

#include "numerics/stiff/problem.h"

namespace lumivo {

/// Where the Newton corrector stands when it calls on its linear solver.
struct NewtonPoint {
  OdeSystem& system;
  StiffCounters& counters;
  Multistep method;
  double t;
  double step;
  double gamma;        // the matrix is I - gamma J
  double gamma_ratio;  // to the gamma of the last setup
  ConstVector y;
  ConstVector f;
  ConstVector weights;  // reciprocals of the tolerated errors
};

enum class SetupReason {
  routine,         // the corrector has not failed since the last setup
  stale_jacobian,  // it has failed with an old Jacobian
  divergence,      // it has failed otherwise
};

enum class LinearResult { ok, recoverable, unrecoverable };

/// Solves the linear systems (I - gamma J) x = b of the Newton corrector.
class LinearSolver {
 public:
  virtual ~LinearSolver() = default;

  /// Prepares for a new integration of that many equations; false when it cannot.
  virtual bool init(std::size_t size) = 0;

  /// False for a solver that keeps nothing from one solve to the next.
  virtual bool needs_setup() const { return true; }
  /// Tells in `jacobian_current` whether it has evaluated the Jacobian anew.
  virtual LinearResult setup(const NewtonPoint& point, SetupReason reason,
                             bool& jacobian_current) = 0;

  /// Replaces b by the solution.
  virtual LinearResult solve(const NewtonPoint& point, Vector b) = 0;
};

}  // namespace lumivo
