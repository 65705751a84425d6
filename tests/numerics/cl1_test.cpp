#include "numerics/cl1.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>

namespace lumivo {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;

using Rows = std::vector<std::vector<double>>;  // each holds its coefficients, then b

struct Problem {
  int n = 0;
  Rows fit;
  Rows equalities;
  Rows inequalities;
  std::vector<double> x_signs;
  std::vector<double> fit_signs;
  int max_iter = 100;
  double toler = 1e-11;

  Rows all_rows() const {
    Rows rows = fit;
    rows.insert(rows.end(), equalities.begin(), equalities.end());
    rows.insert(rows.end(), inequalities.begin(), inequalities.end());
    return rows;
  }
};

struct Answer : L1Result {
  std::vector<double> x;
  std::vector<double> res;
};

Answer solve(const Problem& problem, L1Workspace& workspace) {
  const Rows rows = problem.all_rows();
  const int n = problem.n;
  std::vector<double> q(rows.size() * (n + 2), NAN);
  for (std::size_t i = 0; i < rows.size(); ++i) std::ranges::copy(rows[i], &q[i * (n + 2)]);
  Answer answer{{}, problem.x_signs, problem.fit_signs};
  answer.x.resize(n);
  answer.res.resize(rows.size());
  static_cast<L1Result&>(answer) =
      cl1({.k = static_cast<int>(problem.fit.size()),
           .l = static_cast<int>(problem.equalities.size()),
           .m = static_cast<int>(problem.inequalities.size()),
           .n = n,
           .q = q,
           .sign_constraints = !problem.x_signs.empty() || !problem.fit_signs.empty(),
           .x = answer.x,
           .res = answer.res,
           .toler = problem.toler,
           .max_iter = problem.max_iter,
           .check = true},
          workspace);
  return answer;
}

Answer solve(const Problem& problem) {
  L1Workspace workspace;
  return solve(problem, workspace);
}

double residual(const std::vector<double>& row, const std::vector<double>& x) {
  double r = row.back();
  for (std::size_t j = 0; j < x.size(); ++j) r -= row[j] * x[j];
  return r;
}

/// The objective at a point, if that is feasible.
std::optional<double> objective(const Problem& problem, const std::vector<double>& x) {
  constexpr double SLACK = 1e-9;
  bool feasible = true;
  double sum = 0;
  for (std::size_t i = 0; i < problem.fit.size(); ++i) {
    sum += std::abs(residual(problem.fit[i], x));
    feasible &= problem.fit_signs[i] * residual(problem.fit[i], x) > -SLACK;
  }
  for (const auto& row : problem.equalities) feasible &= std::abs(residual(row, x)) < SLACK;
  for (const auto& row : problem.inequalities) feasible &= residual(row, x) > -SLACK;
  for (std::size_t j = 0; j < x.size(); ++j) feasible &= problem.x_signs[j] * x[j] > -SLACK;
  return feasible ? std::optional(sum) : std::nullopt;
}

/// Where three planes meet, by Cramer's rule.
std::optional<std::vector<double>> vertex(const Rows& planes) {
  const auto determinant = [&](int a, int b, int c) {
    const auto &p = planes[0], &q = planes[1], &r = planes[2];
    return p[a] * (q[b] * r[c] - q[c] * r[b]) - p[b] * (q[a] * r[c] - q[c] * r[a]) +
           p[c] * (q[a] * r[b] - q[b] * r[a]);
  };
  const double d = determinant(0, 1, 2);
  if (d == 0) return std::nullopt;
  return std::vector{determinant(3, 1, 2) / d, determinant(0, 3, 2) / d, determinant(0, 1, 3) / d};
}

/// The coordinate planes give every region a vertex, so a feasible problem has its optimum at one.
std::optional<double> best_vertex(const Problem& problem) {
  Rows planes = problem.all_rows();
  planes.insert(planes.end(), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}});
  std::optional<double> best;
  for (std::size_t a = 0; a < planes.size(); ++a) {
    for (std::size_t b = 0; b < a; ++b) {
      for (std::size_t c = 0; c < b; ++c) {
        const auto x = vertex({planes[a], planes[b], planes[c]});
        const auto value = x ? objective(problem, *x) : std::nullopt;
        if (value && (!best || *value < *best)) best = value;
      }
    }
  }
  return best;
}

/// Small whole numbers make ties, redundant rows and degenerate vertices common.
Problem random_problem(std::mt19937& random) {
  const auto pick = [&](int low, int high) { return low + int(random() % (high - low + 1)); };
  const int size = pick(1, 4);
  const auto rows = [&](int most) {
    Rows made(pick(0, most), std::vector<double>(4));
    for (auto& row : made) std::ranges::generate(row, [&] { return pick(-size, size); });
    return made;
  };
  const auto signs = [&](std::size_t count) {
    std::vector<double> made(count);
    std::ranges::generate(made, [&] { return pick(-2, 2) / 2; });
    return made;
  };
  Problem problem{3, rows(5), rows(3), rows(3), signs(3)};
  problem.fit_signs = signs(problem.fit.size());
  return problem;
}

TEST(Cl1, ReachesTheBestVertexOrFindsThatThereIsNone) {
  std::mt19937 random(1);
  L1Workspace workspace;
  int infeasible = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const Problem problem = random_problem(random);
    const Answer answer = solve(problem, workspace);
    const std::optional<double> best = best_vertex(problem);
    ASSERT_EQ(answer.kode, best ? L1Status::optimal : L1Status::infeasible);
    ASSERT_FALSE(answer.failed_check);
    const Rows rows = problem.all_rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_NEAR(answer.res[i], residual(rows[i], answer.x), 1e-9);
    }
    if (best) {
      ASSERT_NEAR(answer.error, *best, 1e-9);
      ASSERT_NEAR(objective(problem, answer.x).value_or(NAN), *best, 1e-9);
    }
    infeasible += !best;
  }
  EXPECT_GT(infeasible, 200);
  EXPECT_LT(infeasible, 1800);
}

TEST(Cl1, FindsAMedianInOnePivot) {
  const Answer answer = solve({.n = 1, .fit = {{1, 90}, {1, 2}, {1, 7}, {1, 1}, {1, 8}}});
  EXPECT_THAT(answer.x, ElementsAre(7));
  EXPECT_EQ(answer.error, 95);
  EXPECT_EQ(answer.iter, 1);
}

TEST(Cl1, SolvesEqualitiesOfVeryDifferentSizes) {
  const Answer answer = solve({.n = 3,
                               .equalities = {{55, 1e-3, 1e-12, 55 + 2e-3 + 3e-12},
                                              {1e-3, 1e-3, 0, 3e-3},
                                              {0, 1e-12, 1e-12, 5e-12}},
                               .toler = 1e-15});
  EXPECT_EQ(answer.kode, L1Status::optimal);
  EXPECT_THAT(answer.x, Pointwise(DoubleNear(1e-9), {1.0, 2.0, 3.0}));
}

TEST(Cl1, NeedsNoRowsAndStopsAtItsPivotLimit) {
  const Answer empty = solve({.n = 2, .max_iter = 0});
  EXPECT_EQ(empty.kode, L1Status::optimal);
  EXPECT_THAT(empty.x, ElementsAre(0, 0));
  EXPECT_EQ(solve({.n = 1, .fit = {{1, 5}}, .max_iter = 0}).kode, L1Status::iteration_limit);
}

TEST(Cl1, StopsWhenOnlyNegligibleElementsCouldPivot) {
  const Rows faint(3, {0.6e-11, 1});
  EXPECT_EQ(solve({.n = 1, .fit = faint}).kode, L1Status::rounding);
}

TEST(Cl1, TheCheckCatchesABoundThatANegligibleElementBroke) {
  const Answer answer = solve({.n = 1, .fit = {{1, 1e6}}, .inequalities = {{1e-12, 0}}});
  EXPECT_EQ(answer.kode, L1Status::infeasible);
  EXPECT_TRUE(answer.failed_check);
}

}  // namespace
}  // namespace lumivo
