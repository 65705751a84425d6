#include "numerics/stiff/coefficients.h"

#include <cmath>

namespace lumivo {
namespace {

/// Multiplies by (1 + x u) a polynomial in u, which thereby reaches `degree`.
void multiply_in(Polynomial& p, int degree, double x) {
  for (int i = degree; i >= 1; --i) p[i] += p[i - 1] * x;
}

/// The integral of |u|^power p(u) from -1 to 0.
double moment(const Polynomial& p, int degree, int power) {
  double sum = 0;
  for (int i = 0; i <= degree; ++i) sum += (i % 2 == 0 ? p[i] : -p[i]) / (i + power + 1);
  return sum;
}

/// The next step as a share of the time from its end back over `count` steps, itself included.
double step_share(const History& history, int count) {
  double span = history.step();
  for (int age = 1; age < count; ++age) span += history.past_step(age);
  return history.step() / span;
}

Coefficients bdf_coefficients(const History& history, OrderChange change) {
  const int q = history.order();
  Coefficients c{.weights = {1, 1}};
  Polynomial& weights = c.weights;
  double even = -1;    // minus the leading coefficient, which is that of even steps
  double actual = -1;  // what it would be for the steps actually taken
  double last_factor = 1;
  const double share = step_share(history, q);
  if (q > 1) {
    for (int j = 2; j < q; ++j) {
      even -= 1.0 / j;
      multiply_in(weights, j, step_share(history, j));
    }
    even -= 1.0 / q;
    last_factor = -weights[1] - even;
    actual = -weights[1] - share;
    multiply_in(weights, q, last_factor);
  }

  const double mismatch = 1 - actual + even;
  const double gain = 1 + q * mismatch;
  c.error = std::abs(even * gain / mismatch);
  c.next_term = std::abs(gain * last_factor / (weights[q] * share));
  if (change == OrderChange::considered) {
    const double even_lower = even + 1.0 / q;
    const double mismatch_lower = 1 - (actual + share) + even_lower;
    c.error_lower = std::abs(even_lower / mismatch_lower * weights[q] / last_factor);

    const double share_higher = step_share(history, q + 1);
    const double even_higher = even - 1.0 / (q + 1);
    const double mismatch_higher = 1 - (actual - share_higher) + even_higher;
    c.error_higher = std::abs(gain / mismatch_higher * share_higher * (q + 2) * even_higher);
  }
  return c;
}

Coefficients adams_coefficients(const History& history, OrderChange change) {
  const int q = history.order();
  if (q == 1) {
    return {.weights = {1, 1}, .error = 2, .error_lower = 1, .error_higher = 12, .next_term = 1};
  }

  Coefficients c;
  Polynomial slope{1};  // vanishes at the past points, so their slopes stay as they are
  for (int j = 1; j < q; ++j) {
    if (j == q - 1 && change == OrderChange::considered) {
      c.error_lower = slope[q - 2] / (q * moment(slope, q - 2, 1));
    }
    multiply_in(slope, j, step_share(history, j));
  }
  const double area = moment(slope, q - 1, 0);
  c.weights[0] = 1;
  for (int i = 1; i <= q; ++i) c.weights[i] = slope[i - 1] / (i * area);

  const double share = step_share(history, q);
  c.error = area / (share * moment(slope, q - 1, 1));
  c.next_term = 1 / (share * c.weights[q]);
  if (change == OrderChange::considered) {
    multiply_in(slope, q, share);
    c.error_higher = (q + 1) * area / moment(slope, q, 1);
  }
  return c;
}

}  // namespace

Coefficients step_coefficients(Multistep method, const History& history, OrderChange change) {
  return method == Multistep::bdf ? bdf_coefficients(history, change)
                                  : adams_coefficients(history, change);
}

}  // namespace lumivo
