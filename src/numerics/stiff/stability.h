#pragma once

#include <array>
#include <optional>

#include "numerics/stiff/coefficients.h"

// Above order 2, BDF is unstable for weakly damped oscillations at some step lengths, and the error
// control then holds the step at the edge of stability. The edge shows as a mode in the scaled
// derivatives that does not decay (Hindmarsh 1992, Comput. Math. Appl. 23; 1995, Appl. Numer. Math.
// 17).
namespace lumivo {

/// The squared norms of one scaled derivative over the last steps, the newest first.
using NormSeries = std::array<double, 5>;
/// Those of the derivatives of one less than the order, of the order, and of one more.
using DerivativeNorms = std::array<NormSeries, 3>;

/// The squared modulus of the characteristic root that dominates the three series; none when they
/// do not show a single one.
std::optional<double> dominant_root(const DerivativeNorms& norms, int order);

class StabilityMonitor {
 public:
  /// The step length or the order has changed, so the series start afresh.
  void restart() { steady_steps_ = 0; }
  /// Takes note of an accepted step.
  void record(const History& history, const Coefficients& coefficients, double correction_norm,
              ConstVector weights);
  /// Whether stability, and not accuracy, is what limits the step at this order.
  bool bdf_stability_detect(int order) const;

 private:
  DerivativeNorms norms_{};
  int steady_steps_ = 0;
};

}  // namespace lumivo
