/*
 * Solves a dense system held row by row, with the right-hand side in the same rows. Each
 * eliminate_column clears one column below the diagonal and scales its pivot row to a unit
 * diagonal, then substitute_back finds the unknowns from the last up. A pivot that is too small
 * ends the work through singular, before x is written.
 */
#include "numerics/slnq.h"

#include <algorithm>
#include <cmath>

namespace lumivo {
namespace {

constexpr double MIN_PIVOT = 1e-30;

struct Tableau {
  double* row(int i) const { return values.data() + static_cast<std::ptrdiff_t>(i) * ncols; }

  std::span<double> values;
  int n;
  int ncols;
};

void print_values(Messages& msg, const double* values, int count) {
  for (int i = 0; i < count; ++i) msg.report("%10.2e", values[i]);
  msg.report("\n");
}

bool eliminate_column(const Tableau& a, int j) {
  int pivot = j;
  for (int k = j + 1; k < a.n; ++k) {
    if (std::abs(a.row(k)[j]) > std::abs(a.row(pivot)[j])) pivot = k;
  }
  if (std::abs(a.row(pivot)[j]) < MIN_PIVOT) return false;

  double* row = a.row(j);
  if (pivot != j) std::swap_ranges(row + j, row + a.n + 1, a.row(pivot) + j);
  // Runs from the right so that the divisor row[j] is itself divided last: (2, 4, 6) becomes (1,
  // 2, 3).
  for (int c = a.n; c >= j; --c) row[c] /= row[j];
  for (int k = j + 1; k < a.n; ++k) {
    double* later = a.row(k);
    if (later[j] == 0) continue;
    // Column j keeps its old entry, since nothing reads below the diagonal again.
    for (int c = j + 1; c <= a.n; ++c) later[c] -= later[j] * row[c];
  }
  return true;
}

void substitute_back(const Tableau& a, std::span<double> x) {
  const int last = a.n - 1;
  // The last row was never scaled, so it alone still needs dividing by its diagonal.
  x[last] = a.row(last)[a.n] / a.row(last)[last];
  for (int i = last - 1; i >= 0; --i) {
    x[i] = a.row(i)[a.n];
    for (int k = i + 1; k < a.n; ++k) x[i] -= a.row(i)[k] * x[k];
  }
}

bool singular(Messages& msg) {
  msg.warning_msg("Error: Singular matrix in subroutine slnq. \n");
  return false;
}

}  // namespace

bool slnq(Messages& msg, int n, std::span<double> a, std::span<double> x, int ncols, Trace trace) {
  const Tableau tableau{a, n, ncols};
  if (trace == Trace::on) {
    msg.report("\nArray in slnq: \n\n");
    for (int i = 0; i < n; ++i) print_values(msg, tableau.row(i), ncols);
    msg.report("\n");
  }
  if (n == 0) return true;
  if (n == 1) {
    // Negated so that a NaN counts as singular too.
    if (!(std::abs(a[0]) >= MIN_PIVOT)) return singular(msg);
    x[0] = a[1] / a[0];
    return true;
  }

  for (int j = 0; j < n - 1; ++j) {
    if (!eliminate_column(tableau, j)) return singular(msg);
  }
  if (!(std::abs(tableau.row(n - 1)[n - 1]) > MIN_PIVOT)) {
    msg.report("Error: Divide by zero in slnq.\n");
    return singular(msg);
  }
  substitute_back(tableau, x);
  if (trace == Trace::on) {
    msg.report("\nResults from slnq: \n\n");
    print_values(msg, x.data(), n);
  }
  return true;
}

}  // namespace lumivo
