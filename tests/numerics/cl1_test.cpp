#include "numerics/cl1.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>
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

/// Where n planes meet, by Gaussian elimination with partial pivoting.
std::optional<std::vector<double>> vertex(Rows planes) {
  const std::size_t n = planes.size();
  for (std::size_t c = 0; c < n; ++c) {
    const auto pivot = std::ranges::max_element(planes.begin() + c, planes.end(), {},
                                                [c](const auto& row) { return std::abs(row[c]); });
    if (std::abs((*pivot)[c]) < 1e-13) return std::nullopt;
    std::swap(planes[c], *pivot);
    for (std::size_t i = 0; i < n; ++i) {
      if (i == c) continue;
      const double factor = planes[i][c] / planes[c][c];
      for (std::size_t j = c; j <= n; ++j) planes[i][j] -= factor * planes[c][j];
    }
  }
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = planes[i][n] / planes[i][i];
  return x;
}

/// The coordinate planes give every region a vertex, so a feasible problem has its optimum at one.
std::optional<double> best_vertex(const Problem& problem) {
  const std::size_t n = problem.n;
  Rows planes = problem.all_rows();
  for (std::size_t j = 0; j < n; ++j) {
    planes.emplace_back(n + 1, 0.0);
    planes.back()[j] = 1;
  }
  std::optional<double> best;
  std::vector<std::size_t> chosen(n);
  std::iota(chosen.begin(), chosen.end(), 0);
  while (true) {
    Rows meeting;
    for (std::size_t index : chosen) meeting.push_back(planes[index]);
    const auto x = vertex(meeting);
    const auto value = x ? objective(problem, *x) : std::nullopt;
    if (value && (!best || *value < *best)) best = value;
    // The next combination of n planes.
    std::size_t i = n;
    while (i > 0 && chosen[i - 1] == planes.size() - n + i - 1) --i;
    if (i == 0) return best;
    ++chosen[i - 1];
    for (std::size_t j = i; j < n; ++j) chosen[j] = chosen[j - 1] + 1;
  }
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

/// Whole numbers again, but most rows pass through one point, so that most ratios tie at zero;
/// the unknowns are four, and rows and columns are then scaled by powers of two (which changes
/// neither the optimum nor any rounding of the data), so that the pivots that tie differ in size.
struct ScaledProblem {
  Problem exact;
  Problem scaled;
  std::vector<double> column_scales;
};

ScaledProblem degenerate_problem(std::mt19937& random) {
  const auto pick = [&](int low, int high) { return low + int(random() % (high - low + 1)); };
  constexpr int N = 4;
  std::vector<double> point(N);
  std::ranges::generate(point, [&] { return pick(-2, 2); });
  const auto rows = [&](int most) {
    Rows made(pick(0, most), std::vector<double>(N + 1));
    for (auto& row : made) {
      std::generate_n(row.begin(), N, [&] { return pick(0, 2) ? pick(-3, 3) : 0; });
      row[N] = std::inner_product(point.begin(), point.end(), row.begin(), 0.0);
      if (!pick(0, 3)) row[N] += pick(-2, 2);
    }
    return made;
  };
  const auto signs = [&](std::size_t count) {
    std::vector<double> made(count);
    std::ranges::generate(made, [&] { return pick(-2, 2) / 2; });
    return made;
  };
  ScaledProblem made;
  made.exact = {N, rows(5), rows(3), rows(5), signs(N)};
  made.exact.fit_signs = signs(made.exact.fit.size());
  made.scaled = made.exact;
  made.column_scales.resize(N);
  std::ranges::generate(made.column_scales, [&] { return std::exp2(-pick(0, 12)); });
  for (Rows* group : {&made.scaled.fit, &made.scaled.equalities, &made.scaled.inequalities}) {
    for (auto& row : *group) {
      for (int j = 0; j < N; ++j) row[j] *= made.column_scales[j];
      if (group == &made.scaled.fit) continue;
      const double scale = std::exp2(-pick(0, 12));
      for (double& entry : row) entry *= scale;
    }
  }
  return made;
}

TEST(Cl1, ReachesTheBestVertexOfDegenerateAndBadlyScaledProblems) {
  std::mt19937 random(2);
  L1Workspace workspace;
  int infeasible = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    const ScaledProblem problem = degenerate_problem(random);
    const std::optional<double> best = best_vertex(problem.exact);
    Answer answer = solve(problem.scaled, workspace);
    ASSERT_EQ(answer.kode, best ? L1Status::optimal : L1Status::infeasible);
    if (best) {
      ASSERT_NEAR(answer.error, *best, 1e-8 * (1 + *best));
      for (int j = 0; j < problem.exact.n; ++j) answer.x[j] *= problem.column_scales[j];
      ASSERT_NEAR(objective(problem.exact, answer.x).value_or(NAN), *best, 1e-8 * (1 + *best));
    }
    infeasible += !best;
  }
  EXPECT_GT(infeasible, 150);
  EXPECT_LT(infeasible, 1350);
}

/// Equalities of very different sizes meet at a point of small whole numbers, and bounds repeat
/// some of them, each at a size of its own: elimination leaves rounding where the bounds were. The
/// fitted rows pass through the point too, so the best sum is 0.
TEST(Cl1, LeavesWhatRoundingLeftOfEliminatedRowsAlone) {
  std::mt19937 random(4);
  const auto pick = [&](int low, int high) { return low + int(random() % (high - low + 1)); };
  constexpr int N = 4;
  L1Workspace workspace;
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<double> point(N);
    std::ranges::generate(point, [&] { return pick(-3, 3); });
    const auto row_through_point = [&](double size) {
      std::vector<double> row(N + 1);
      std::generate_n(row.begin(), N, [&] { return pick(-3, 3) * size; });
      row[N] = std::inner_product(point.begin(), point.end(), row.begin(), 0.0);
      return row;
    };
    Problem problem{.n = N, .toler = 1e-10};
    for (int i = pick(1, 3); i > 0; --i) problem.fit.push_back(row_through_point(1));
    for (int i = pick(2, 3); i > 0; --i) {
      problem.equalities.push_back(row_through_point(pick(1, 999) * std::exp2(pick(0, 14))));
    }
    for (int i = pick(1, 3); i > 0; --i) {
      std::vector<double> bound = problem.equalities[pick(0, 1)];
      const double scale = pick(1, 999) * std::exp2(pick(-16, 0)) * (pick(0, 1) ? 1 : -1);
      for (double& entry : bound) entry *= scale;
      problem.inequalities.push_back(bound);
    }
    problem.x_signs.assign(N, 0);
    problem.fit_signs.assign(problem.fit.size(), 0);
    const Answer answer = solve(problem, workspace);
    ASSERT_EQ(answer.kode, L1Status::optimal);
    EXPECT_NEAR(answer.error, 0, 1e-9);
  }
}

struct KnownOptimum {
  const char* name;
  Problem problem;
  double error;
  std::vector<double> x;
};

/// A linear objective c.x to minimise is the L1 row b + c.x, with b large enough that its residual
/// stays positive; the optimum is then b plus the least value of c.x.
const KnownOptimum KNOWN_OPTIMA[] = {
    // Beale (1955): cycles under the rule of the largest reduced cost with the first of tied rows.
    {"Beale",
     {.n = 4,
      .fit = {{0.75, -20, 0.5, -6, 10}},
      .inequalities = {{0.25, -8, -1, 9, 0}, {0.5, -12, -0.5, 3, 0}, {0, 0, 1, 0, 1}},
      .x_signs = {1, 1, 1, 1},
      .fit_signs = {1}},
     10 - 1.25,
     {1, 0, 1, 0}},
    // Kuhn's example, after Dantzig (1963): cycles likewise; c.x is at least -2.
    {"Kuhn",
     {.n = 4,
      .fit = {{2, 3, -1, -12, 10}},
      .inequalities = {{-2, -9, 1, 9, 0}, {1.0 / 3, 1, -1.0 / 3, -2, 0}, {2, 3, -1, -12, 2}},
      .x_signs = {1, 1, 1, 1},
      .fit_signs = {1}},
     10 - 2,
     {}},
    // Five bounds meet where the fit is best within them, at (1, 1): every ratio ties at zero.
    {"five bounds through one vertex",
     {.n = 2,
      .fit = {{1, 0, 3}, {0, 1, 3}},
      .inequalities = {{1, 1, 2}, {1, 0, 1}, {0, 1, 1}, {2, 1, 3}, {1, 2, 3}},
      .x_signs = {0, 0},
      .fit_signs = {0, 0}},
     4,
     {1, 1}},
    // Equalities that repeat each other, at three sizes.
    {"redundant equalities",
     {.n = 2,
      .fit = {{1, 0, 0}},
      .equalities = {{1, 1, 2}, {2e-6, 2e-6, 4e-6}, {1, -1, 0}, {3e3, 3e3, 6e3}},
      .x_signs = {0, 0},
      .fit_signs = {0}},
     1,
     {1, 1}},
    // Every point between the medians of an even count is optimal.
    {"tied medians",
     {.n = 1,
      .fit = {{1, 2}, {1, 2}, {1, 2}, {1, 5}, {1, 5}, {1, 5}},
      .x_signs = {0},
      .fit_signs = {0, 0, 0, 0, 0, 0}},
     9,
     {}},
};

TEST(Cl1, ReachesKnownOptimaOfDegenerateAndCyclingProblems) {
  for (const auto& [name, problem, error, x] : KNOWN_OPTIMA) {
    SCOPED_TRACE(name);
    const Answer answer = solve(problem);
    EXPECT_EQ(answer.kode, L1Status::optimal);
    EXPECT_NEAR(answer.error, error, 1e-9);
    EXPECT_NEAR(objective(problem, answer.x).value_or(NAN), error, 1e-9);
    if (!x.empty()) {
      EXPECT_THAT(answer.x, Pointwise(DoubleNear(1e-9), x));
    }
  }
}

TEST(Cl1, FindsAMedianInOnePivot) {
  const Answer answer = solve({.n = 1, .fit = {{1, 90}, {1, 2}, {1, 7}, {1, 1}, {1, 8}}});
  EXPECT_THAT(answer.x, ElementsAre(7));
  EXPECT_EQ(answer.error, 95);
  EXPECT_EQ(answer.iter, 1);
}

/// One L1 row, b = 1, whose coefficients are 1 before column p and 2 from it on: every column
/// lowers the objective, columns p and later the most, and the first of those enters, x_p = 1/2.
/// The widths and positions pass through every place in the blocks of the tableau.
TEST(Cl1, EntersTheFirstColumnOfTheLargestGain) {
  L1Workspace workspace;
  for (int n = 1; n <= 13; ++n) {
    for (int p = 0; p < n; ++p) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", p " << p);
      std::vector<double> row(n + 1, 1);
      std::fill(row.begin() + p, row.begin() + n, 2);
      const Answer answer = solve({.n = n, .fit = {row}}, workspace);
      std::vector<double> x(n);
      x[p] = 0.5;
      EXPECT_EQ(answer.kode, L1Status::optimal);
      EXPECT_EQ(answer.iter, 1);
      EXPECT_EQ(answer.x, x);
    }
  }
}

/// Dense equalities tie the unknowns, however many, to one value, and each L1 row asks for their
/// sum to be n times a number: the best value is the median of those numbers. The widths pass
/// through every count of blocks in which the tableau is worked.
TEST(Cl1, FindsTheMedianOfUnknownsThatDenseEqualitiesTie) {
  std::mt19937 random(3);
  const auto pick = [&](int low, int high) { return low + int(random() % (high - low + 1)); };
  constexpr std::array<double, 5> VALUES = {3, -1, 7, 2, 4};  // the median, 3, is 10 from them all
  L1Workspace workspace;
  for (int n = 1; n <= 30; ++n) {
    SCOPED_TRACE(n);
    // Each row is its own difference of neighbours plus some of the later ones, so that the rows
    // are dense and independent, and only equal unknowns meet them all.
    Problem problem{.n = n};
    for (int i = 0; i + 1 < n; ++i) {
      std::vector<double> row(n + 1);
      for (int j = i; j + 1 < n; ++j) {
        if (j > i && pick(0, 2) != 0) continue;
        const double share = j == i ? 1 : pick(0, 1) * 2 - 1;
        row[j] += share;
        row[j + 1] -= share;
      }
      problem.equalities.push_back(row);
    }
    for (const double value : VALUES) {
      std::vector<double> row(n + 1, 1);
      row[n] = n * value;
      problem.fit.push_back(row);
    }
    const Answer answer = solve(problem, workspace);
    EXPECT_EQ(answer.kode, L1Status::optimal);
    EXPECT_NEAR(answer.error, 10.0 * n, 1e-9 * n);
    EXPECT_THAT(answer.x, ::testing::Each(DoubleNear(3, 1e-9)));
  }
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

TEST(Cl1, EndsWhenTheRowsHoldNoNumbers) {
  EXPECT_EQ(solve({.n = 1, .fit = {{1, NAN}, {1, NAN}}}).kode, L1Status::rounding);
  EXPECT_EQ(solve({.n = 2, .fit = {{1, 1, NAN}, {1, -1, 2}, {2, 1, NAN}}}).kode,
            L1Status::rounding);
}

TEST(Cl1, ABoundThatANegligibleElementBrokeIsKeptBySolvingAgainRescaled) {
  const Answer answer = solve({.n = 1, .fit = {{1, 1e6}}, .inequalities = {{1e-12, 0}}});
  EXPECT_EQ(answer.kode, L1Status::optimal);
  EXPECT_FALSE(answer.failed_check);
  EXPECT_THAT(answer.x, ElementsAre(0));
  EXPECT_EQ(answer.error, 1e6);
}

}  // namespace
}  // namespace lumivo
