/*
 * Supplies the element-wise arithmetic, norms and masks that work on plain views of doubles and
 * never allocate, apart from the printing. Most results go through one helper that fills the
 * target entry by entry, and most totals through another that sums in index order. The length of
 * the target or of the first operand sets the range, and the other operands must be at least as
 * long.
 */
#include "numerics/vectors.h"

#include <algorithm>
#include <cmath>

#include "util/format.h"

namespace lumivo {
namespace {

/// z[i] = entry(i)
template <class Entry>
void fill(Vector z, Entry entry) {
  // Each entry depends only on operands at its own index, which is what lets the target be one of
  // them.
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = entry(i);
}

template <class Term>
double sum(std::size_t count, Term term) {
  double total = 0;
  for (std::size_t i = 0; i < count; ++i) total += term(i);
  return total;
}

double weighted_squares(ConstVector x, ConstVector weights) {
  return sum(x.size(), [&](std::size_t i) { return (x[i] * weights[i]) * (x[i] * weights[i]); });
}

bool breaks(double constraint, double x) {
  // The bounds lie between the meaningful sizes 0, 1 and 2. For x = 0 a constraint of -2 is broken
  // and one of -1 is not; for x = 3 both are.
  if (std::abs(constraint) > 1.5) return x * constraint <= 0;
  return std::abs(constraint) > 0.5 && x * constraint < 0;
}

}  // namespace

void vector_linear_sum(double a, ConstVector x, double b, ConstVector y, Vector z) {
  fill(z, [&](std::size_t i) { return a * x[i] + b * y[i]; });
}

void vector_const(double c, Vector z) { std::ranges::fill(z, c); }

void vector_prod(ConstVector x, ConstVector y, Vector z) {
  fill(z, [&](std::size_t i) { return x[i] * y[i]; });
}

void vector_div(ConstVector x, ConstVector y, Vector z) {
  fill(z, [&](std::size_t i) { return x[i] / y[i]; });
}

void vector_scale(double c, ConstVector x, Vector z) {
  fill(z, [&](std::size_t i) { return c * x[i]; });
}

void vector_abs(ConstVector x, Vector z) {
  fill(z, [&](std::size_t i) { return std::abs(x[i]); });
}

void vector_inv(ConstVector x, Vector z) {
  // Entries are not tested for 0 here; vector_inv_test is the form that does so.
  fill(z, [&](std::size_t i) { return 1 / x[i]; });
}

void vector_add_const(ConstVector x, double b, Vector z) {
  fill(z, [&](std::size_t i) { return x[i] + b; });
}

double vector_dot_prod(ConstVector x, ConstVector y) {
  return sum(x.size(), [&](std::size_t i) { return x[i] * y[i]; });
}

double vector_max_norm(ConstVector x) {
  double largest = 0;
  for (const double entry : x) largest = std::max(largest, std::abs(entry));
  return largest;
}

double vector_l1_norm(ConstVector x) {
  return sum(x.size(), [&](std::size_t i) { return std::abs(x[i]); });
}

double vector_wl2_norm(ConstVector x, ConstVector weights) {
  return std::sqrt(weighted_squares(x, weights));
}

double vector_wrms_norm(ConstVector x, ConstVector weights) {
  // Dividing by the length makes the result independent of it: 3 and 4 with weights of 1 give
  // about 3.54, and so do 3, 4, 3, 4, while vector_wl2_norm rises from 5 to about 7.07.
  return std::sqrt(weighted_squares(x, weights) / static_cast<double>(x.size()));
}

double vector_min(ConstVector x) { return std::ranges::min(x); }

double vector_min_quotient(ConstVector numerators, ConstVector denominators) {
  constexpr double NO_QUOTIENT = 1e99;
  bool found = false;
  double least = NO_QUOTIENT;
  for (std::size_t i = 0; i < numerators.size(); ++i) {
    if (denominators[i] == 0) continue;
    const double quotient = numerators[i] / denominators[i];
    // The first quotient replaces the placeholder even when it is larger than 1e99. Numerators 4,
    // 1, 6 over 2, 0, 4 give 2, nothing and 1.5, so the answer is 1.5.
    least = found ? std::min(least, quotient) : quotient;
    found = true;
  }
  return least;
}

void vector_one_mask(Vector x) {
  fill(x, [&](std::size_t i) { return x[i] != 0 ? 1.0 : 0.0; });
}

void vector_compare(double c, ConstVector x, Vector z) {
  // The bound itself counts, and the sign does not: with c = 1 an entry of -1 is marked.
  fill(z, [&](std::size_t i) { return std::abs(x[i]) >= c ? 1.0 : 0.0; });
}

bool vector_inv_test(ConstVector x, Vector z) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    // Entries before the first 0 have been written by then: 2, 0, 4 leaves 0.5 in z[0] and the
    // rest of z untouched.
    if (x[i] == 0) return false;
    z[i] = 1 / x[i];
  }
  return true;
}

bool vector_constr_prod_pos(ConstVector c, ConstVector x) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    // An x of 0 fails under any nonzero c, unlike in vector_constr_mask, where a constraint of 1
    // lets it pass.
    if (c[i] != 0 && x[i] * c[i] <= 0) return false;
  }
  return true;
}

bool vector_constr_mask(ConstVector constraints, ConstVector x, Vector mask) {
  fill(mask, [&](std::size_t i) { return breaks(constraints[i], x[i]) ? 1.0 : 0.0; });
  // The mask holds only 0 and 1, so a largest entry of 0 means that no constraint is broken.
  return vector_max_norm(mask) == 0;
}

std::string vector_print(ConstVector x) {
  std::string text;
  for (const double entry : x) text += sformat("%11.8g\n", entry);
  // An empty vector still yields the closing line break.
  return text + '\n';
}

}  // namespace lumivo
