#pragma once

#include <functional>
#include <optional>

namespace lumivo {

struct Quadrature {
  double value = 0;
  int stages = 0;
};

/// The integral of f from a to b by Romberg's method on the midpoint rule, which never evaluates f
/// at the ends. `tol` is relative, and also absolute for an extrapolated value. Nothing when twenty
/// stages do not reach it.
std::optional<Quadrature> integrate_romberg(const std::function<double(double)>& f, double a,
                                            double b, double tol);

}  // namespace lumivo
