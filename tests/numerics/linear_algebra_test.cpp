/*
 * Checks the vector and dense-matrix routines on inputs small enough to work out by hand, exactly
 * where the arithmetic is exact and with a tolerance where rounding enters. Systems are built from
 * literal rows and then go through lu_factor, whose factors and pivots lu_solve needs to turn the
 * right-hand side into the solution in place.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "numerics/dense_matrix.h"
#include "numerics/powers.h"

namespace lumivo {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;
using Values = std::vector<double>;

DenseMatrix from_rows(const std::vector<Values>& rows) {
  // The matrix is square, so every inner list needs at least rows.size() entries.
  DenseMatrix matrix(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows.size(); ++j) matrix(i, j) = rows[i][j];
  }
  return matrix;
}

TEST(Vectors, NormsAndExtremes) {
  const Values x = {3, -4};
  const Values weights = {2, 2};
  EXPECT_EQ(vector_l1_norm(x), 7);
  EXPECT_EQ(vector_max_norm(x), 4);
  EXPECT_EQ(vector_wl2_norm(x, weights), 10);
  EXPECT_DOUBLE_EQ(vector_wrms_norm(x, weights), std::sqrt(50.0));
  EXPECT_EQ(vector_dot_prod(x, weights), -2);
  EXPECT_EQ(vector_min(weights), 2);
  // Zero denominators are skipped, so only 3 / 2 = 1.5 counts; with none left the answer is 1e99.
  EXPECT_EQ(vector_min_quotient(x, Values{2, 0}), 1.5);
  EXPECT_EQ(vector_min_quotient(x, Values{0, 0}), 1e99);
}

TEST(Vectors, ResultMayBeAnOperand) {
  Values x = {1, -3};
  vector_linear_sum(2, x, -1, Values{4, 2}, x);  // -2, -8
  vector_abs(x, x);
  vector_inv(x, x);
  vector_add_const(x, 1, x);
  vector_prod(x, Values{2, 8}, x);
  vector_div(x, Values{3, 2}, x);
  EXPECT_THAT(x, ElementsAre(1, 4.5));
}

TEST(Vectors, MasksAndConstraints) {
  Values z = {9, 9, 9};
  // The inversion stops at the zero: 1 / 2 is stored and the entries from there on keep their 9.
  EXPECT_FALSE(vector_inv_test(Values{2, 0, 4}, z));
  EXPECT_THAT(z, ElementsAre(0.5, 9, 9));
  vector_compare(2, Values{-2, 1, 3}, z);
  EXPECT_THAT(z, ElementsAre(1, 0, 1));
  z = {-5, 0, 2};
  vector_one_mask(z);
  EXPECT_THAT(z, ElementsAre(1, 0, 1));

  Values mask(5);
  // A constraint of 2 demands x > 0 and 1 demands x >= 0, the negatives mirror them and 0 demands
  // nothing. The mask marks the violations, here by the first and third entries.
  EXPECT_FALSE(vector_constr_mask(Values{2, 1, -1, -2, 0}, Values{0, 0, 1, -1, -1}, mask));
  EXPECT_THAT(mask, ElementsAre(1, 0, 1, 0, 0));
  EXPECT_TRUE(vector_constr_prod_pos(Values{1, 0, -1}, Values{2, -1, -3}));
  EXPECT_FALSE(vector_constr_prod_pos(Values{1}, Values{0}));
}

TEST(Powers, HaveAnAnswerEverywhere) {
  EXPECT_EQ(power_int(2, -3), 0.125);
  EXPECT_EQ(power_int(0, 0), 1);
  EXPECT_EQ(power_real(-8, 1.0 / 3), 0);
  EXPECT_EQ(sqrt_or_zero(-1), 0);
}

TEST(DenseMatrix, SolvesASystemThatNeedsPivoting) {
  // The 0 in the corner forces a row exchange, and 1e-14 as a pivot would swamp the other entries.
  DenseMatrix a = from_rows({{0, 2, 1, -1}, {1e-14, 1, 4, 0}, {3, -1, 2, 5}, {-6, 9, 0, 1}});
  Values b = {-5, 10 + 1e-14, 31, -20};  // of x = 1, -2, 3, 4
  std::array<std::size_t, 4> pivots{};
  ASSERT_EQ(lu_factor(a, pivots), 0U);
  lu_solve(a, pivots, b);
  EXPECT_THAT(b, Pointwise(DoubleNear(1e-13), Values{1, -2, 3, 4}));
}

TEST(DenseMatrix, NamesTheColumnWithoutAPivot) {
  std::array<std::size_t, 2> pivots{};
  DenseMatrix empty_column = from_rows({{0, 1}, {0, 2}});
  DenseMatrix dependent = from_rows({{1, 2}, {2, 4}});
  // The result is a one-based column, as 0 means success. The rows of dependent are proportional,
  // so its second pivot vanishes only after elimination.
  EXPECT_EQ(lu_factor(empty_column, pivots), 1U);
  EXPECT_EQ(lu_factor(dependent, pivots), 2U);
}

TEST(DenseMatrix, PrintsByRows) {
  EXPECT_EQ(from_rows({{1, 2}, {3, 4}}).print(),
            "\n         1         2\n         3         4\n\n");
  EXPECT_EQ(vector_print(Values{0.5}), "        0.5\n\n");
}

}  // namespace
}  // namespace lumivo
