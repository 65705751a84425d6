#pragma once

#include <span>
#include <string_view>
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
  int max_iter = 0;       // pivots
  bool check = false;     // verify the constraints afterwards
};

enum class L1Status { optimal, infeasible, rounding, iteration_limit };

struct L1Result {
  L1Status kode = L1Status::optimal;
  int iter = 0;
  double error = 0;  // the minimised sum
  /// The optimum failed its check, so `kode` is `infeasible`; the caller reports
  /// `L1_ROUNDOFF_TEXT`.
  bool failed_check = false;
};

constexpr std::string_view L1_ROUNDOFF_TEXT =
    "\n\tCL1: Roundoff errors in optimization.\n"
    "\t     Try using -multiple_precision in INVERSE_MODELING\n";

/// Scratch that a caller keeps between solves, so that they allocate nothing. The variables are the
/// n unknowns, then the residuals.
struct L1Workspace {
  enum class Range : unsigned char { free, not_negative, not_positive, zero };

  /// basic variable + entries . column variables = entries[n]
  struct Row {
    double* entries;
    int variable;
    double side;  // +1 or -1: which part of the variable is basic
    double cost;  // of that part
  };
  /// The costs of bringing a non-basic variable above and below zero.
  struct Column {
    double up;
    double down;
  };
  /// Where a basic variable reaches zero as the entering one grows.
  struct Breakpoint {
    double ratio;
    double rate;
    Row* row;
  };

  std::vector<Range> ranges;
  std::vector<double> values;
  std::vector<Row> rows;
  std::vector<Column> columns;
  std::vector<int> column_variables;
  std::vector<Breakpoint> breakpoints;
  std::vector<int> solved_columns;
  std::vector<int> solved_first;
};

/// The simplex method of Barrodale and Roberts (1978). Whatever the outcome, `x` and `res` receive
/// the point that was reached.
L1Result cl1(const L1Problem& problem, L1Workspace& workspace);

}  // namespace lumivo
