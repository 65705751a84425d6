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
  /// Row-major, n + 2 columns by k + l + m rows: the coefficients, then b in column n.
  std::span<const double> q;
  /// With `sign_constraints`, the signs on entry (0 is free) of `x` and of the first k entries of
  /// `res` restrict the unknowns and those residuals.
  bool sign_constraints = false;
  std::span<double> x;    // n; receives the solution
  std::span<double> res;  // k + l + m; receives the residuals
  double toler = 0;  // magnitudes up to this, or this share of their rows' sizes, count as zero
  /// Off, magnitudes up to `toler` count as zero whatever the size of their rows: for a caller that
  /// scales its columns, so that a row's largest entry says little of the rounding in the others,
  /// and whose answer the next iteration corrects.
  bool relative_toler = true;
  int max_iter = 0;    // pivots
  bool check = false;  // verify the constraints afterwards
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
  /// One bit for each sign that is forbidden.
  enum class Range { free = 0, not_negative = 1, not_positive = 2, zero = 3 };

  /// basic variable + entries . column variables = entries[n]
  struct Row {
    double* entries;
    int variable;
    Range range;  // of the variable
    double side;  // +1 or -1: which part of the variable is basic
    bool costs;   // whether that part counts in the objective
    /// By these sizes what rounding leaves in a row is told from what it holds: the largest of
    /// the entries as given and the value as given, both rescaled with the row.
    double size;
    double floor;  // the least entry of that size that is no rounding
    double value_size;
  };
  /// Where a basic variable reaches zero as the entering one grows.
  struct Breakpoint {
    double ratio;
    double rate;
    Row* row;
  };

  std::vector<double> tableau;
  std::vector<Range> ranges;
  std::vector<double> values;
  std::vector<Row> rows;
  std::vector<int> column_variables;
  std::vector<Breakpoint> breakpoints;
  std::vector<int> solved_columns;
  std::vector<int> solved_first;
  // For the check and the solve that may follow it.
  std::vector<double> x_signs;
  std::vector<double> res_signs;
  std::vector<double> rescaled;
  std::vector<double> column_scales;
};

/// The simplex method of Barrodale and Roberts (1978). Whatever the outcome, `x` and `res` receive
/// the point that was reached.
L1Result cl1(const L1Problem& problem, L1Workspace& workspace);

}  // namespace lumivo
