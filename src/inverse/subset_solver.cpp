/*
 * Cuts the full linear problem down to the columns and rows that a chosen set of phases and
 * solutions needs, solves it with cl1 and maps the answer back to full column numbers. The path is
 * the same for each question: shrink_array fills the shared work array, solve_reduced alters that
 * array and runs cl1, and the caller reads x_ by way of col_back_. Since solving uses up the work
 * array, a new shrink_array has to precede each solve. solve_with_mask takes the tableau as it
 * stands, while balances_alone and range first edit a copy in variant_.
 */
#include "inverse/subset_solver.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "store/headings.h"

namespace lumivo {
namespace {

constexpr int MAX_SUBSET_PIVOTS = 1000;
// Running out of pivots is an error only in solve_with_mask. Under this smaller limit
// balances_alone answers false and extreme reports the code.
constexpr int MAX_AUXILIARY_PIVOTS = 200;
// Not a bit position: it has to be tested before has_member, where a shift by -1 would be
// undefined.
constexpr int ALWAYS_PRESENT = -1;

// Gives for each column the member whose absence removes it, numbered like the bits of a
// ModelMask: with 3 phases, solution 0 is member 3. The columns of the final solution, the redox
// transfers and the water adjustment belong to no member.
std::vector<int> column_owners(const InverseProblem& problem, const Layout& layout) {
  std::vector<int> owner(layout.count_unknowns, ALWAYS_PRESENT);
  for (int p = 0; p < problem.count_phases(); ++p) {
    owner[layout.phase_column(p)] = p;
    for (int i = 0; i < layout.count_isotopes; ++i) owner[layout.phase_isotope_column(i, p)] = p;
  }
  for (int k = 0; k < problem.final_solution(); ++k) {
    const int member = problem.count_phases() + k;
    owner[k] = member;
    for (int e = 0; e < problem.count_elts(); ++e) owner[layout.element_column(e, k)] = member;
    // Without carbon these columns keep -1, and shrink_array drops them only where they are empty.
    if (problem.def.carbon) owner[layout.ph_column(k)] = member;
    for (int u = 0; u < layout.count_isotope_unknowns; ++u) {
      owner[layout.isotope_column(u, k)] = member;
    }
  }
  return owner;
}

bool is_empty_column(const Matrix& matrix, int column) {
  for (int row = matrix.rows() - 1; row >= 0; --row) {
    if (matrix(row, column) != 0) return false;
  }
  return true;
}

// With 3 phases, forcing phase 1 and solution 0 sets bits 1 and 3, a mask of 10. A bit for the
// final solution changes nothing in the reduced problem, as no column is owned by it.
ModelMask forced_members(const InverseProblem& problem) {
  ModelMask mask = 0;
  for (int p = 0; p < problem.count_phases(); ++p) {
    if (problem.def.phases[p].force) mask |= member_bit(p);
  }
  for (int k = 0; k < problem.count_solns(); ++k) {
    if (problem.def.force_solns[k]) mask |= member_bit(problem.count_phases() + k);
  }
  return mask;
}

void trace_result(Messages& msg, const L1Result& result) {
  msg.report("kode: %d\titer: %d\terror: %e\n", result.kode, result.iter, result.error);
}

}  // namespace

// The problem and the tableau are held by reference and must outlive the solver. The work array
// has room for all rows of the tableau at full width, so a subset of any size fits without
// resizing.
SubsetSolver::SubsetSolver(Store& store, const InverseProblem& problem, const Tableau& tableau)
    : store_(store),
      problem_(problem),
      tableau_(tableau),
      owner_(column_owners(problem, tableau)),
      model_{.inv_delta = std::vector<double>(tableau.count_unknowns),
             .min_delta = std::vector<double>(tableau.col_redox),
             .max_delta = std::vector<double>(tableau.col_redox)},
      variant_(tableau.array),
      work_array_(static_cast<std::size_t>(tableau.count_rows()) * tableau.max_column_count) {}

// What stays is the minimised rows, the charge balance of k, the dAlk rows and the inequalities
// ahead of the isotope ones. The rest is zeroed here and then dropped by keep_rows.
bool SubsetSolver::balances_alone(int k) {
  variant_ = tableau_.array;
  variant_.zero_rows(tableau_.row_mb, tableau_.row_charge + k);
  variant_.zero_rows(tableau_.row_charge + k + 1, tableau_.row_carbon);
  variant_.zero_rows(tableau_.row_isotopes, tableau_.row_epsilon);
  variant_.zero_rows(tableau_.row_isotope_epsilon, tableau_.count_rows());
  // This row lies in the first zeroed range, so it is written afterwards. It now fixes the
  // fraction of solution k at 1.
  variant_(tableau_.final_fraction_row(), k) = 1;
  variant_(tableau_.final_fraction_row(), tableau_.count_unknowns) = 1;
  shrink_array(variant_, member_bit(problem_.count_phases() + k));
  return solve_reduced(k, MAX_AUXILIARY_PIVOTS).kode == L1Status::optimal;
}

bool SubsetSolver::solve_with_mask(ModelMask mask) {
  shrink_array(tableau_.array, mask);
  // The trace has to come before the solve, which changes the work array and x_.
  if (store_.knobs.debug_inverse) trace_subset();
  const L1Result result = solve_reduced(problem_.final_solution(), MAX_SUBSET_PIVOTS);
  if (result.kode == L1Status::iteration_limit) {
    store_.msg.fatal_msg(
        "Exceeded maximum iterations in inverse modeling: %d.\n"
        "Recompile program with larger limit.",
        result.iter);
  }

  model_.sum_residuals = result.error;
  // Columns that were cut out do not appear in col_back_ and would otherwise keep the values of
  // the previous subset. The limits in min_delta and max_delta are left alone and still belong to
  // the last call of range.
  std::ranges::fill(model_.inv_delta, 0);
  for (int i = 0; i < reduced_.n; ++i) model_.inv_delta[col_back_[i]] = x_[i];
  if (store_.knobs.debug_inverse) {
    trace_result(store_.msg, result);
    store_.msg.report("\nsolution vector:\n");
    trace_solution();
  }
  return result.kode == L1Status::optimal;
}

void SubsetSolver::range(ModelMask mask) {
  mask |= forced_members(problem_);
  variant_ = tableau_.array;
  // With these rows blank, extreme can use row 0 as its sole objective. The adjustments then cost
  // nothing and are held only by the equalities and inequalities.
  variant_.zero_rows(0, tableau_.row_mb);
  const double limit = std::abs(problem_.def.range_max);
  for (int column = 0; column < tableau_.col_redox; ++column) {
    double& least = model_.min_delta[column];
    double& greatest = model_.max_delta[column];
    // Tested first because this column is owned by -1, which has_member cannot take.
    if (column == problem_.final_solution()) {
      least = greatest = 1;
    } else if (has_member(mask, owner_[column])) {
      least = extreme(column, -limit, mask);
      greatest = extreme(column, limit, mask);
      // A range that lies wholly beyond a target has only its near end there. Its far end is
      // sought as far beyond that as the targets are apart.
      if (is_beyond(-least, limit)) least = extreme(column, least - 2 * limit, mask);
      // With a limit of 1000 and a feasible range from 1500 to 3000, both first calls give 1500,
      // which is right for the least. This one then aims at 3500 and finds 3000.
      if (is_beyond(greatest, limit)) greatest = extreme(column, greatest + 2 * limit, mask);
    } else {
      least = greatest = 0;
    }
  }
}

/// Whether a value that was sought at a target lies past it, not only by rounding.
bool SubsetSolver::is_beyond(double value, double target) const {
  // The margin grows with the target but does not shrink below the tolerance: at 1e-9 and a target
  // of 1000 it is 1e-6.
  return value - target > problem_.tolerance * std::max(1.0, std::abs(target));
}

/// The feasible value of a column that is nearest to a target.
double SubsetSolver::extreme(int column, double target, ModelMask mask) {
  // Clearing the row removes the coefficient of the column asked about before. The residual of the
  // new row is the distance from the column's value to the target, and cl1 minimises that.
  variant_.zero_rows(0, 1);
  variant_(0, column) = 1;
  variant_(0, tableau_.count_unknowns) = target;
  shrink_array(variant_, mask);
  if (store_.knobs.debug_inverse) trace_range_problem();

  Messages& msg = store_.msg;
  const L1Result result = solve_reduced(problem_.final_solution(), MAX_AUXILIARY_PIVOTS);
  if (result.kode != L1Status::optimal) {
    msg.report("Error in subroutine range. Kode = %d\n", result.kode);
  }
  if (store_.knobs.debug_inverse) {
    trace_result(msg, result);
    msg.report("k, l, m, n: %d\t%d\t%d\t%d\n", reduced_.k, reduced_.l, reduced_.m, reduced_.n);
    msg.report("\nsolution vector %s\n", tableau_.col_name[column]);
    trace_solution();
  }
  return x_[reduced_column(column)];
}

void SubsetSolver::shrink_array(const Matrix& source, ModelMask mask) {
  col_back_.clear();
  x_.clear();
  for (int column = 0; column < tableau_.count_unknowns; ++column) {
    if (owner_[column] != ALWAYS_PRESENT && !has_member(mask, owner_[column])) continue;
    // Fractions and transfers stay even when empty; only adjustments are dropped. The test reads
    // the source that was passed, so a copy with zeroed rows may lose more columns than the
    // tableau would.
    if (column >= tableau_.col_epsilon && is_empty_column(source, column)) continue;
    col_back_.push_back(column);
    // x_ takes the sign constraints into cl1 and comes back holding the solution.
    x_.push_back(tableau_.signs[column]);
  }

  row_back_.clear();
  // Has to be set before keep_rows, since the spacing of the reduced rows depends on it.
  reduced_.n = isize(col_back_);
  reduced_.k = keep_rows(source, 0, tableau_.row_mb, 0);
  reduced_.l = keep_rows(source, tableau_.row_mb, tableau_.row_epsilon, problem_.tolerance);
  reduced_.m = keep_rows(source, tableau_.row_epsilon, source.rows(), problem_.tolerance);
  res_.assign(row_back_.size(), 0);
}

/// Appends the rows that have a coefficient worth keeping to the work array; answers how many.
int SubsetSolver::keep_rows(const Matrix& source, int first, int end, double negligible) {
  const int n = reduced_.n;
  const int kept_before = isize(row_back_);
  for (int row = first; row < end; ++row) {
    // A candidate is written just after the last kept row. If no coefficient matters, row_back_
    // does not grow and the next candidate overwrites it.
    const std::span<double> target = reduced_row(row_back_.size());
    bool matters = false;
    for (int i = 0; i < n; ++i) {
      target[i] = source(row, col_back_[i]);
      matters |= !equal(target[i], 0, negligible);
    }
    target[n] = source(row, tableau_.count_unknowns);
    if (matters) row_back_.push_back(row);
  }
  return isize(row_back_) - kept_before;
}

/// The coefficients and the right-hand side.
std::span<double> SubsetSolver::reduced_row(std::size_t row) {
  // Rows lie n + 2 apart, though only n + 1 values are handed out.
  return std::span(work_array_).subspan(row * (reduced_.n + 2), reduced_.n + 1);
}

// The column must be in the current subset; for one that was cut out the answer is n, past the end
// of x_.
int SubsetSolver::reduced_column(int column) const {
  return static_cast<int>(std::ranges::find(col_back_, column) - col_back_.begin());
}

/// Moves a fraction that is known to be 1 to the right-hand side. Otherwise that side is zero in
/// nearly every row, all ratios of the first pivots tie, and a trace amount may become the pivot.
void SubsetSolver::substitute_unit_fraction(int k) {
  const int column = reduced_column(k);
  for (int i = 0; i < isize(row_back_); ++i) {
    // Elsewhere the column becomes blank, so this row alone still sets the fraction to 1. In the
    // other rows 3 x + 2 y = 0 turns into 2 y = -3.
    if (row_back_[i] == tableau_.final_fraction_row()) continue;
    const std::span<double> row = reduced_row(i);
    row.back() -= std::exchange(row[column], 0);
  }
}

/// Blanks each equality that follows from those before it within the tolerance. There is nearly
/// always one, since phases are neutral and the charge balances repeat a sum of the element
/// balances. The simplex steps would magnify what rounding leaves of it into a false constraint.
void SubsetSolver::blank_redundant_equalities() {
  const std::size_t width = reduced_.n + 1;
  const auto is_smaller = [](double a, double b) { return std::abs(a) < std::abs(b); };
  echelon_.resize(reduced_.l * width);
  pivots_.clear();
  for (int i = reduced_.k; i < reduced_.k + reduced_.l; ++i) {
    // The slot after the independent rows serves as scratch space. It is kept only if a pivot is
    // found, otherwise the next row reuses it.
    const std::span<double> rest(&echelon_[pivots_.size() * width], width);
    std::ranges::copy(reduced_row(i), rest.begin());
    for (std::size_t j = 0; j < pivots_.size(); ++j) {
      const double* earlier = &echelon_[j * width];
      const double factor = rest[pivots_[j]] / earlier[pivots_[j]];
      for (std::size_t c = 0; factor != 0 && c < width; ++c) rest[c] -= factor * earlier[c];
    }
    const auto largest = std::max_element(rest.begin(), rest.end() - 1, is_smaller);
    // A pivot becomes a divisor for later rows, so an exact 0 is refused whatever the tolerance.
    if (*largest != 0 && !problem_.is_zero(*largest)) {
      pivots_.push_back(largest - rest.begin());
    } else if (problem_.is_zero(rest.back())) {
      // After x + y = 2, the row 2 x + 2 y = 4 leaves nothing and is blanked, though it still
      // counts in reduced_.l. With 5 on the right, 1 would remain: such a contradiction is kept
      // for cl1 to find infeasible.
      std::ranges::fill(reduced_row(i), 0);
    }
  }
}

L1Result SubsetSolver::solve_reduced(int whole_solution, int max_iter) {
  store_.hooks.poll_interrupt();
  // The substitution changes right-hand sides, so it must be done before equalities are compared
  // for redundancy.
  substitute_unit_fraction(whole_solution);
  blank_redundant_equalities();
  reduced_.q = work_array_;
  // Set anew for each solve, because shrink_array refills x_ and res_ and may move their storage.
  reduced_.x = x_;
  reduced_.res = res_;
  reduced_.sign_constraints = true;
  reduced_.toler = problem_.tolerance;
  reduced_.max_iter = max_iter;
  reduced_.check = true;
  const L1Result result = cl1(reduced_, workspace_);
  ++count_cl1_calls_;
  if (result.failed_check) store_.msg.report("%s", L1_ROUNDOFF_TEXT);
  return result;
}

// Called between shrink_array and the solve, so the delta vector it prints still consists of the
// signs.
void SubsetSolver::trace_subset() const {
  Messages& msg = store_.msg;
  msg.report("\nColumns\n");
  for (int i = 0; i < reduced_.n; ++i) msg.report("\t%d\t%s\n", i, tableau_.col_name[col_back_[i]]);
  msg.report("\nRows\n");
  for (int i = 0; i < isize(row_back_); ++i) {
    msg.report("\t%d\t%s\n", i, tableau_.row_name[row_back_[i]]);
  }
  trace_reduced_array();
  msg.report("\nInput delta vector:\n");
  trace_columns();
  msg.report("k, l, m, n, max_col, max_row\t%d\t%d\t%d\t%d\t%d\t%d\n", reduced_.k, reduced_.l,
             reduced_.m, reduced_.n, tableau_.max_column_count, tableau_.max_row_count);
}

void SubsetSolver::trace_range_problem() const {
  store_.msg.report("\nInput delta:\n\n");
  for (int i = 0; i < reduced_.n; ++i) {
    store_.msg.report("\t%d %s\t%g\n", i, tableau_.col_name[col_back_[i]], x_[i]);
  }
  trace_reduced_array();
}

void SubsetSolver::trace_reduced_array() const {
  store_.msg.report("\nA and B arrays:\n\n");
  array_print(store_.msg, work_array_, isize(row_back_), reduced_.n + 1, reduced_.n + 2);
}

void SubsetSolver::trace_columns() const {
  for (int i = 0; i < reduced_.n; ++i) {
    store_.msg.report("%6d  %-12.12s %10.2e\n", i, tableau_.col_name[col_back_[i]], x_[i]);
  }
}

void SubsetSolver::trace_solution() const {
  trace_columns();
  store_.msg.report("\nresidual vector:\n");
  for (int i = 0; i < isize(row_back_); ++i) {
    store_.msg.report("%6d  %-12.12s %10.2e\n", i, tableau_.row_name[row_back_[i]], res_[i]);
  }
}

}  // namespace lumivo
