#include "numerics/romberg.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumivo {
namespace {

constexpr int MAX_STAGES = 20;
/// Extrapolations, each of which removes one more even power of the step.
constexpr int ORDER = 4;

/// The midpoint rule on three times as many panels; the old midpoints stay midpoints.
double refine(const std::function<double(double)>& f, double a, double b, long long panels,
              double estimate) {
  const double width = (b - a) / static_cast<double>(panels);
  double sum = 0;
  for (long long i = 0; i < panels; ++i) {
    const double left = a + static_cast<double>(i) * width;
    sum += f(left + width / 6) + f(left + 5 * width / 6);
  }
  return (estimate + width * sum) / 3;
}

}  // namespace

std::optional<Quadrature> integrate_romberg(const std::function<double(double)>& f, double a,
                                            double b, double tol) {
  // The latest row of Neville's scheme; the square of the step falls by 9 from row to row.
  std::array<double, ORDER + 1> row{(b - a) * f((a + b) / 2)};
  long long panels = 1;
  for (int stage = 2; stage <= MAX_STAGES; ++stage, panels *= 3) {
    const auto above = row;
    row[0] = refine(f, a, b, panels, above[0]);
    if (!std::isfinite(row[0])) break;
    if (std::abs(row[0] - above[0]) <= tol * std::abs(row[0])) return Quadrature{row[0], stage};

    double ratio = 1;
    for (int order = 1; order <= std::min(stage - 1, ORDER); ++order) {
      ratio *= 9;
      row[order] = row[order - 1] + (row[order - 1] - above[order - 1]) / (ratio - 1);
    }
    const double error = std::abs(row[ORDER] - row[ORDER - 1]);
    if (stage > ORDER && (error <= tol * std::abs(row[ORDER]) || error < tol)) {
      return Quadrature{row[ORDER], stage};
    }
  }
  return std::nullopt;
}

}  // namespace lumivo
