/*
 * Bisects by halving a step from x0, which moves to the midpoint while f keeps the sign it had
 * there.
 */
#include "numerics/halve.h"

namespace lumivo {

double halve(const std::function<double(double)>& f, double x0, double x1, double tol) {
  constexpr int MAX_HALVINGS = 100;
  double f0 = f(x0);
  double step = x1 - x0;
  for (int i = 0; i < MAX_HALVINGS; ++i) {
    step /= 2;
    const double mid = x0 + step;
    const double f_mid = f(mid);
    if (step < tol || f_mid == 0) return mid;
    if (f0 * f_mid >= 0) {
      x0 = mid;
      f0 = f_mid;
    }
  }
  return x0 + step;
}

}  // namespace lumivo
