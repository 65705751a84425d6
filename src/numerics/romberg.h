#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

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

/// Several integrands that share much of their work: `f(x, running, values)` sets `values[k]` for
/// every k whose `running[k]` is set. Every integral takes the points and the stopping rule that
/// it would take alone, so each comes out as `integrate_romberg` gives it, to the last digit.
using Integrands =
    std::function<void(double x, std::span<const bool> running, std::span<double> values)>;
std::vector<std::optional<Quadrature>> integrate_romberg(const Integrands& f, std::size_t count,
                                                         double a, double b, double tol);

}  // namespace lumivo
