#pragma once

#include <span>
#include <vector>

namespace lumivo {

/// Minimise the sum of |b - a.x| over the first k rows, subject to l equalities and m inequalities
/// (a.x <= b), in n unknowns.
struct L1Problem {
  int k = 0;
  int l = 0;
  int m = 0;
  int n = 0;
  /// Row-major, n + 2 columns by at least k + l + m + 2 rows: the coefficients, then b in column n.
  /// It is overwritten.
  std::span<double> q;
  /// With `sign_constraints`, the signs on entry (0 is free) of `x` and of the first k entries of
  /// `res` restrict the unknowns and those residuals.
  bool sign_constraints = false;
  std::span<double> x;    // n; receives the solution
  std::span<double> res;  // k + l + m; receives the residuals
  double toler = 0;       // magnitudes up to this count as zero
  int max_iter = 0;
  bool check = false;  // verify the constraints afterwards
};

enum class L1Status { optimal, infeasible, rounding, iteration_limit };

struct L1Result {
  L1Status kode = L1Status::optimal;
  int iter = 0;
  double error = 0;  // the minimised sum
};

/// Scratch that a caller keeps between solves, so that they allocate nothing.
struct L1Workspace {
  std::vector<double> cu;
};

/// The simplex method of Barrodale and Roberts (1978).
L1Result cl1(const L1Problem& problem, L1Workspace& workspace);

}  // namespace lumivo
