#pragma once

#include "numerics/cl1.h"

namespace lumivo {

/// What the Newton iteration keeps between its steps, and scratch that it keeps between solves.
struct NewtonWork {
  bool stop_program = false;
  bool remove_unstable_phases = false;  // set by `check_residuals`, cleared by `ineq`
  bool gas_in = false;
  bool calculating_deriv = false;
  double step_size_now = 0;
  double pe_step_size_now = 0;
  L1Workspace l1;
};

}  // namespace lumivo
