#pragma once

#include <cmath>

namespace lumivo {

constexpr double LOG_10 = 2.302585092994046;

inline bool equal(double a, double b, double eps) { return std::abs(a - b) <= eps; }

inline double exp_10(double x) { return std::exp(x * LOG_10); }

/// 10^x for molalities, guarded against underflow and runaway iterates. An activity is not capped:
/// it must agree with its logarithm.
inline double under(double x) {
  if (x < -40) return 0;
  if (x > 3) return 1000;
  return exp_10(x);
}

/// The size of a container as the int that cell numbers and matrix indexes are.
template <class Container>
int isize(const Container& container) {
  return static_cast<int>(container.size());
}

}  // namespace lumivo
