#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_run.h"

namespace lumivo::testing {

const std::string SELECT_MODELS = "\nSELECTED_OUTPUT; -reset false; -high_precision\n";

/// A row of the selected output by heading; the limits of "Calcite" are "Calcite min" and "Calcite
/// max".
using ModelRow = std::map<std::string, double>;

/// The models of the last definition that the run has solved.
inline std::vector<ModelRow> models_of(TestRun& run) {
  const std::string& text = run.out.text(OutputKind::selected_output);
  std::istringstream lines(text.substr(text.rfind("Sum_resid")));
  std::string line;
  std::getline(lines, line);
  std::istringstream cells(line);
  std::vector<std::string> headings;
  for (std::string cell; std::getline(cells, cell, '\t');) {
    const std::string name(string_trim(cell));
    const bool is_limit = name == "min" || name == "max";
    headings.push_back(is_limit ? headings[headings.size() / 3 * 3] + " " + name : name);
  }

  std::vector<ModelRow> models;
  while (std::getline(lines, line)) {
    if (string_trim(line).empty()) continue;
    std::istringstream values(line);
    ModelRow& row = models.emplace_back();
    for (const std::string& heading : headings) values >> row[heading];
  }
  return models;
}

}  // namespace lumivo::testing
