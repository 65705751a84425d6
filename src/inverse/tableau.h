#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "inverse/problem.h"

namespace lumivo {

/// Where the blocks of the linear problem begin. Indexes are k for a solution, p for a phase, e for
/// an element balance, i for a balanced isotope and u for an isotope unknown.
///
/// The columns are the fractions of the solutions, the transfers of phases and between valence
/// states, and the adjustments. An adjustment is weighted by the fraction or transfer that it
/// belongs to, which keeps the problem linear, and has a row of its own among the minimised ones.
struct Layout {
  explicit Layout(const InverseProblem& problem);

  int phase_column(int p) const { return col_phases + p; }
  int element_column(int e, int k) const { return col_epsilon + e * count_solns + k; }
  int ph_column(int k) const { return col_ph + k; }
  int isotope_column(int u, int k) const { return col_isotopes + k * count_isotope_unknowns + u; }
  int phase_isotope_column(int i, int p) const {
    return col_phase_isotopes + p * count_isotopes + i;
  }
  int minimised_row(int adjustment_column) const { return adjustment_column - col_epsilon; }
  int final_fraction_row() const { return row_fract + 1; }

  int count_solns;
  int count_isotopes;
  int count_isotope_unknowns;

  int col_phases;
  int col_redox;
  int col_epsilon;
  int col_ph;
  int col_water;
  int col_isotopes;
  int col_phase_isotopes;
  int count_unknowns;  // also the column of the right-hand side

  int row_mb;     // the first equality; the rows before it are minimised
  int row_fract;  // the balance of water
  int row_charge;
  int row_carbon;
  int row_isotopes;
  int row_epsilon;  // the first inequality

  // The size of the problem with every possible inequality and the solver's own rows and columns.
  int max_column_count;
  int max_row_count;
};

/// A dense matrix that grows by rows.
class Matrix {
 public:
  Matrix(int rows, int columns) : columns_(columns), values_(start_of(rows)) {}

  int rows() const { return static_cast<int>(values_.size() / columns_); }
  double& operator()(int row, int column) { return values_[start_of(row) + column]; }
  double operator()(int row, int column) const { return values_[start_of(row) + column]; }

  int add_row() {
    values_.resize(values_.size() + columns_);
    return rows() - 1;
  }
  /// From `first` up to, but not including, `end`.
  void zero_rows(int first, int end) {
    std::fill(values_.data() + start_of(first), values_.data() + start_of(end), 0.0);
  }
  void zero_column(int column) {
    for (int row = 0; row < rows(); ++row) (*this)(row, column) = 0;
  }

 private:
  std::size_t start_of(int row) const { return static_cast<std::size_t>(row) * columns_; }

  int columns_;
  std::vector<double> values_;
};

/// The linear problem with all its members.
struct Tableau : Layout {
  explicit Tableau(const InverseProblem& problem);

  int count_rows() const { return array.rows(); }

  Matrix array;
  std::vector<double> signs;  // of each unknown: 1 not negative, -1 not positive, 0 free
  std::vector<std::string> col_name;
  std::vector<std::string> row_name;
  int row_isotope_epsilon = 0;  // the first inequality of the isotopes
};

/// The weight of an adjustment that uses all of its uncertainty.
constexpr double ADJUSTMENT_WEIGHT = 1.0 / 1024;

Tableau setup_inverse(System& sys, const InverseProblem& problem);

// The two halves of `setup_inverse`.
void add_balances(System& sys, const InverseProblem& problem, Tableau& tableau);
void add_bounds(Database& db, const InverseProblem& problem, Tableau& tableau);

}  // namespace lumivo
