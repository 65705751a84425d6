#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "prep/punched.h"

namespace lumivo::testing {

/// BASIC expressions after the last calculation of a problem, in a form that binds to names.
template <int N>
std::array<double, N> evaluate(TestRun& run, const std::string& problem,
                               const char* const (&expressions)[N]) {
  const auto rows = punched_rows(run, problem, {expressions, expressions + N});
  std::array<double, N> values{};
  std::ranges::copy(rows.at(rows.size() - 1), values.begin());
  return values;
}

/// The same in a run of its own.
template <int N>
std::array<double, N> evaluate(const std::string& problem, const char* const (&expressions)[N]) {
  TestRun run;
  return evaluate(run, problem, expressions);
}

}  // namespace lumivo::testing
