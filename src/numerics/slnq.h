#pragma once

#include <span>

#include "util/messages.h"

namespace lumivo {

enum class Trace { off, on };

/// Solves n linear equations by elimination with partial pivoting. `a` has n rows of `ncols`, with
/// the right-hand side in column n, and is destroyed. A singular system is a warning: the answer is
/// false and `x` is left alone.
bool slnq(Messages& msg, int n, std::span<double> a, std::span<double> x, int ncols,
          Trace trace = Trace::off);

}  // namespace lumivo
