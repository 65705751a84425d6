#pragma once

#include <string>
#include <vector>

#include "support/test_run.h"

namespace lumivo::testing {

/// The values of BASIC expressions after each calculation of a problem, one row per calculation.
inline std::vector<std::vector<double>> punched_rows(TestRun& run, const std::string& problem,
                                                     const std::vector<std::string>& expressions) {
  std::string headings;
  std::string program;
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    headings += " v" + std::to_string(i);
    program += std::to_string(i + 1) + " PUNCH " + expressions[i] + "\n";
  }
  run.user_punch.in_every_row = true;
  run.simulate("SELECTED_OUTPUT\n-reset false\n-high_precision\nUSER_PUNCH\n-headings" + headings +
               "\n" + program + problem);

  std::vector<std::vector<double>> rows(run.selected("v0").size());
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    const std::vector<double> column = run.selected("v" + std::to_string(i));
    for (std::size_t row = 0; row < rows.size(); ++row) rows[row].push_back(column.at(row));
  }
  return rows;
}

/// The same for the last calculation of a run of its own.
inline std::vector<double> punched(const std::string& problem,
                                   const std::vector<std::string>& expressions) {
  TestRun run;
  const auto rows = punched_rows(run, problem, expressions);
  return rows.at(rows.size() - 1);
}

struct Refusal {
  std::string problem;
  std::string message;
};

inline void expect_refused(const std::vector<Refusal>& refusals) {
  for (const auto& [problem, message] : refusals) {
    TestRun run;
    EXPECT_GT(run.try_simulate(problem), 0) << problem;
    EXPECT_THAT(run.out.errors(), ::testing::HasSubstr(message)) << problem;
  }
}

/// Whether a value is within a relative tolerance of the expected one.
inline auto near(double expected, double tolerance = 1e-7) {
  return ::testing::DoubleNear(expected, tolerance * std::abs(expected));
}

}  // namespace lumivo::testing
