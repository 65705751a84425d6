/*
 * Solves dense linear systems in two parts: lu_factor reduces the matrix once, and lu_solve
 * replays its row swaps and eliminations on a right-hand side before substituting back. Both go
 * through eliminate, which treats a matrix column and a right-hand side alike. lu_solve needs the
 * factors and pivots of an lu_factor that answered 0.
 */
#include "numerics/dense_matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "util/format.h"

namespace lumivo {
namespace {

/// Carries out step k of the elimination on a column or a right-hand side. The multipliers are kept
/// negated, below the diagonal of their own column.
void eliminate(Vector target, std::size_t k, std::size_t pivot_row, ConstVector multipliers) {
  // Columns already reduced are not swapped again, so a right-hand side must take each swap just
  // before its own elimination, not all swaps first.
  std::swap(target[k], target[pivot_row]);
  if (target[k] == 0) return;
  const Vector below = target.subspan(k + 1);
  vector_linear_sum(1, below, target[k], multipliers.subspan(k + 1), below);
}

}  // namespace

void DenseMatrix::add_identity() {
  for (std::size_t i = 0; i < size_; ++i) (*this)(i, i) += 1;
}

std::string DenseMatrix::print() const {
  std::string text = "\n";
  for (std::size_t i = 0; i < size_; ++i) {
    for (std::size_t j = 0; j < size_; ++j) text += sformat("%10g", (*this)(i, j));
    text += '\n';
  }
  return text + '\n';
}

std::size_t lu_factor(DenseMatrix& a, std::span<std::size_t> pivots) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    const Vector column = a.column(k);
    const auto pivot =
        std::ranges::max_element(column.subspan(k), {}, [](double x) { return std::abs(x); });
    pivots[k] = static_cast<std::size_t>(&*pivot - column.data());
    if (*pivot == 0) return k + 1;

    std::swap(column[k], *pivot);
    const Vector below = column.subspan(k + 1);
    // For a column (4, 2) the stored multiplier is -0.5, so eliminate adds where textbook
    // elimination subtracts.
    vector_scale(-1 / column[k], below, below);
    for (std::size_t j = k + 1; j < a.size(); ++j) eliminate(a.column(j), k, pivots[k], column);
  }
  return 0;
}

void lu_solve(const DenseMatrix& factors, std::span<const std::size_t> pivots, Vector b) {
  for (std::size_t k = 0; k < b.size(); ++k) eliminate(b, k, pivots[k], factors.column(k));
  for (std::size_t k = b.size(); k-- > 0;) {
    b[k] /= factors(k, k);
    vector_linear_sum(1, b.first(k), -b[k], factors.column(k), b.first(k));
  }
}

}  // namespace lumivo
