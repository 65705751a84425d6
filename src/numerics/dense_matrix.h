#pragma once

#include <span>
#include <string>
#include <vector>

#include "numerics/vectors.h"

namespace lumivo {

/// A square matrix, stored by columns. It starts as zeros.
class DenseMatrix {
 public:
  explicit DenseMatrix(std::size_t size = 0) : size_(size), entries_(size * size) {}

  std::size_t size() const { return size_; }
  Vector column(std::size_t j) { return Vector(entries_).subspan(j * size_, size_); }
  ConstVector column(std::size_t j) const {
    return ConstVector(entries_).subspan(j * size_, size_);
  }
  double& operator()(std::size_t i, std::size_t j) { return entries_[j * size_ + i]; }
  double operator()(std::size_t i, std::size_t j) const { return entries_[j * size_ + i]; }

  void zero() { vector_const(0, entries_); }
  void scale(double c) { vector_scale(c, entries_, entries_); }
  void add_identity();

  /// Row by row, between empty lines.
  std::string print() const;

 private:
  std::size_t size_;
  std::vector<double> entries_;
};

/// Factors a matrix in place by Gaussian elimination with partial pivoting. Answers 0, or for a
/// singular matrix the column, counted from 1, that has no pivot.
std::size_t lu_factor(DenseMatrix& a, std::span<std::size_t> pivots);

/// Replaces b by the solution of A x = b, from what `lu_factor` has made of A.
void lu_solve(const DenseMatrix& factors, std::span<const std::size_t> pivots, Vector b);

}  // namespace lumivo
