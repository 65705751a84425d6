#pragma once

#include <span>
#include <vector>

#include "inverse/tableau.h"
#include "numerics/cl1.h"

namespace lumivo {

/// The solution of one subset, by column of the full tableau; absent members hold 0.
struct InverseModel {
  std::vector<double> inv_delta;
  double sum_residuals = 0;
  std::vector<double> min_delta;  // of the fractions and phase transfers, when ranges are asked for
  std::vector<double> max_delta;
};

/// Solves a problem for subsets of its members, each on a copy of the tableau cut down to them.
class SubsetSolver {
 public:
  SubsetSolver(Store& store, const InverseProblem& problem, const Tableau& tableau);

  /// Whether solution k can be adjusted to electrical balance within its uncertainties.
  bool balances_alone(int k);
  /// Whether the subset is feasible. Either way the point reached becomes the `model`.
  bool solve_with_mask(ModelMask mask);
  /// Gives the `model` the limits of its members, and of the forced ones.
  void range(ModelMask mask);

  const InverseModel& model() const { return model_; }
  int count_cl1_calls() const { return count_cl1_calls_; }

 private:
  void shrink_array(const Matrix& source, ModelMask mask);
  int keep_rows(const Matrix& source, int first, int end, double negligible);
  std::span<double> reduced_row(std::size_t row);
  int reduced_column(int column) const;
  void substitute_unit_fraction(int k);
  void blank_redundant_equalities();
  /// `whole_solution` is the one whose fraction the problem fixes at 1.
  L1Result solve_reduced(int whole_solution, int max_iter);
  double extreme(int column, double target, ModelMask mask);
  bool is_beyond(double value, double target) const;

  void trace_subset() const;
  void trace_range_problem() const;
  void trace_reduced_array() const;
  void trace_columns() const;
  void trace_solution() const;

  Store& store_;
  const InverseProblem& problem_;
  const Tableau& tableau_;
  std::vector<int> owner_;  // of each column: the member that it goes with, or -1
  InverseModel model_;
  int count_cl1_calls_ = 0;

  Matrix variant_;  // the tableau with rows replaced for a special question
  L1Problem reduced_;
  std::vector<int> col_back_;  // where each reduced column and row came from
  std::vector<int> row_back_;
  std::vector<double> work_array_;
  std::vector<double> x_;
  std::vector<double> res_;
  std::vector<double> echelon_;      // the independent equalities after elimination
  std::vector<std::size_t> pivots_;  // and the column of each
  L1Workspace workspace_;
};

}  // namespace lumivo
