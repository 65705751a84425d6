#pragma once

#include <vector>

#include "numerics/vectors.h"

// What the integrator and its caller tell each other.
namespace lumivo {

/// The equations dy/dt = f(t, y). There may be states at which f does not exist.
class OdeSystem {
 public:
  virtual ~OdeSystem() = default;

  /// False when f does not exist there; the integrator then tries a shorter step.
  virtual bool derivative(double t, ConstVector y, Vector ydot) = 0;
  /// Whether f exists at a state, without its value.
  virtual bool probe(double /*t*/, ConstVector /*y*/) { return true; }
  /// The integration toward an output time has come to `t`, a `fraction` of the way.
  virtual void reached(double /*t*/, double /*fraction*/) {}
};

enum class Multistep {
  adams,  // Adams-Moulton formulas, for problems that are not stiff
  bdf,    // backward differentiation formulas
};

constexpr int MAX_ADAMS_ORDER = 12;
constexpr int MAX_BDF_ORDER = 5;

enum class Iteration { functional, newton };

/// The local error of a component is held below relative * |y| + absolute.
struct Tolerances {
  double relative = 0;
  std::vector<double> absolute;  // one for all components, or one for each

  double absolute_of(std::size_t i) const { return absolute[absolute.size() == 1 ? 0 : i]; }
};

/// A number left at 0 takes its default.
struct StiffOptions {
  Multistep method = Multistep::bdf;
  Iteration iteration = Iteration::newton;
  Tolerances tolerances;
  int max_order = 0;
  int max_steps = 0;           // for one call
  int max_stall_warnings = 0;  // that t + h equals t; negative for none
  bool detect_stability_limit = false;
  double first_step = 0;
  double min_step = 0;
  double max_step = 0;
};

enum class StiffStatus {
  success,
  illegal_input,
  step_limit,
  too_much_accuracy,
  error_test_failed,
  corrector_failed,
  setup_failed,
  solve_failed,
};

struct StiffCounters {
  int steps = 0;
  int evaluations = 0;  // of f; probes are not counted
  int linear_setups = 0;
  int corrector_iterations = 0;
  int convergence_failures = 0;
  int error_test_failures = 0;
  int stability_reductions = 0;  // of the order
};

/// A point of the solution at which f is known to exist.
struct Checkpoint {
  double t = 0;
  std::vector<double> y;
};

}  // namespace lumivo
