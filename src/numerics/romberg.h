#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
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

/// Scratch that a caller keeps between integrals, so that they allocate nothing once it has room
/// for as many integrands.
struct RombergWork {
  /// Extrapolations, each of which removes one more even power of the step.
  static constexpr int ORDER = 4;
  /// The latest row of Neville's scheme of one integral.
  using Row = std::array<double, ORDER + 1>;

  std::vector<std::optional<Quadrature>> results;
  std::unique_ptr<bool[]> running;
  std::size_t running_room = 0;
  std::vector<double> values;
  std::vector<double> second;
  std::vector<double> sums;
  std::vector<Row> rows;
};

/// Several integrands that share much of their work: `f(x, running, values)` sets `values[k]` for
/// every k whose `running[k]` is set. Every integral takes the points and the stopping rule that
/// it would take alone, so each comes out as `integrate_romberg` gives it, to the last digit. The
/// integrals are left in `work.results`, which the answer views.
using Integrands =
    std::function<void(double x, std::span<const bool> running, std::span<double> values)>;
std::span<const std::optional<Quadrature>> integrate_romberg(const Integrands& f, std::size_t count,
                                                             double a, double b, double tol,
                                                             RombergWork& work);
std::vector<std::optional<Quadrature>> integrate_romberg(const Integrands& f, std::size_t count,
                                                         double a, double b, double tol);

}  // namespace lumivo
