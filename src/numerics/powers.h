#pragma once

#include <cmath>
#include <cstdlib>
#include <limits>

namespace lumivo {

/// The distance from 1 to the next larger double.
constexpr double unit_roundoff() { return std::numeric_limits<double>::epsilon(); }

/// By repeated multiplication, for small exponents.
inline double power_int(double base, int exponent) {
  double product = 1;
  for (int i = std::abs(exponent); i > 0; --i) product *= base;
  return exponent < 0 ? 1 / product : product;
}

/// 0 for a base that is not positive.
inline double power_real(double base, double exponent) {
  return base <= 0 ? 0 : std::pow(base, exponent);
}

inline double sqrt_or_zero(double x) { return x <= 0 ? 0 : std::sqrt(x); }

}  // namespace lumivo
