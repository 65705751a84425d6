#pragma once

#include <array>
#include <string>

#include "support/test_run.h"

namespace lumivo::testing {

/// Runs a problem, given without its last END, and answers BASIC expressions as they stand after
/// its last calculation.
template <int N>
std::array<double, N> evaluate(TestRun& run, const std::string& problem,
                               const char* const (&expressions)[N]) {
  run.user_punch.in_every_row = true;
  std::string headings;
  std::string program;
  for (int i = 0; i < N; ++i) {
    headings += sformat(" v%d", i);
    program += sformat("%d PUNCH %s\n", i + 1, expressions[i]);
  }
  run.simulate(problem + "\nSELECTED_OUTPUT\n-reset false\n-high_precision\n" +
               "USER_PUNCH\n-headings" + headings + "\n" + program + "END\n");
  std::array<double, N> values{};
  const std::size_t rows = run.selected("v0").size();
  for (int i = 0; i < N; ++i) values[i] = run.selected(sformat("v%d", i)).at(rows - 1);
  return values;
}

/// The same in a run of its own.
template <int N>
std::array<double, N> evaluate(const std::string& problem, const char* const (&expressions)[N]) {
  TestRun run;
  return evaluate(run, problem, expressions);
}

}  // namespace lumivo::testing
