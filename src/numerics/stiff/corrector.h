#pragma once

#include <vector>

#include "numerics/stiff/coefficients.h"
#include "numerics/stiff/linear_solver.h"

namespace lumivo {

/// Why a step is being attempted.
enum class StepAttempt { first, after_divergence, after_error_test };

/// The implicit equation of one attempt: the slope of the corrected history is to equal f.
struct CorrectorEquation {
  const History& predicted;
  const Coefficients& coefficients;
  ConstVector weights;
  StepAttempt attempt;
};

enum class CorrectorResult { converged, diverged, setup_failed, solve_failed };

/// Finds the correction of a predicted step.
class Corrector {
 public:
  Corrector(OdeSystem& system, StiffCounters& counters, Multistep method, std::size_t size);

  /// Starts on another problem, keeping the storage when it is large enough.
  void restart(OdeSystem& system, Multistep method, std::size_t size);

  CorrectorResult solve_functional(const CorrectorEquation& equation);
  /// By a modified Newton iteration, whose matrix serves for several steps.
  CorrectorResult solve_newton(const CorrectorEquation& equation, LinearSolver& solver);

  /// The linear solver is a new one.
  void forget_setup() { has_setup_ = false; }

  ConstVector correction() const { return correction_; }
  double correction_norm() const { return correction_norm_; }

 private:
  enum class Progress { converged, improving, stalled };
  enum class NewtonOutcome { converged, stalled, no_derivative, solve_failed };

  void begin_iteration(const CorrectorEquation& equation);
  bool evaluate(const CorrectorEquation& equation, ConstVector y);
  void form_residual(const CorrectorEquation& equation);
  Progress apply_update(const CorrectorEquation& equation);

  NewtonPoint point(const CorrectorEquation& equation, ConstVector y) const;
  bool setup_due(const CorrectorEquation& equation) const;
  LinearResult set_up(const CorrectorEquation& equation, LinearSolver& solver, SetupReason reason);
  NewtonOutcome iterate_newton(const CorrectorEquation& equation, LinearSolver& solver);

  OdeSystem* system_;
  StiffCounters& counters_;
  Multistep method_;

  std::vector<double> y_;
  std::vector<double> f_;
  std::vector<double> update_;
  std::vector<double> correction_;
  double correction_norm_ = 0;

  int iterations_ = 0;
  double last_update_norm_ = 0;
  double convergence_rate_ = 1;

  double gamma_ = 0;
  bool has_setup_ = false;
  double setup_gamma_ = 0;
  int setup_step_ = 0;
  bool jacobian_current_ = false;
};

}  // namespace lumivo
