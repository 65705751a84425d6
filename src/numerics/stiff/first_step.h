#pragma once

#include <optional>

#include "numerics/stiff/problem.h"

namespace lumivo {

struct InitialState {
  double t;
  ConstVector y;
  ConstVector slope;
  ConstVector weights;
  const Tolerances& tolerances;
};

/// A first step toward `tout` whose error at order 1 is well within the tolerance, from a few
/// estimates of the second derivative, in a `work` of twice the size of y. None when `tout` cannot
/// be told from the initial time.
std::optional<double> estimate_first_step(OdeSystem& system, const InitialState& start, double tout,
                                          StiffCounters& counters, Vector work);

}  // namespace lumivo
