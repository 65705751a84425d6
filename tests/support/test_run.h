#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "support/capture.h"

namespace lumivo::testing {

/// A whole run on a database of tests/data, with its text captured in memory.
class TestRun : public Run {
 public:
  explicit TestRun(const std::string& database = "waters.txt", bool fileprint = true);

  /// Calculates every simulation of a problem, written as in a file; answers the error count.
  int try_simulate(const std::string& problem);
  /// The same, but an error fails the test and shows its messages.
  void simulate(const std::string& problem);

  /// The values of a column of the selected output, under its first heading line.
  std::vector<double> selected(const std::string& heading);

  /// Moles of an element, in all its valence states, in a stored solution; "H" and "O" too.
  double moles_in_solution(int n_user, const std::string& element);

  Capture out{msg};
};

}  // namespace lumivo::testing
