#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/names.h"

namespace lumivo {

/// The text of a BASIC program. The interpreter owns its compiled form.
struct Program {
  std::string commands;                 // every line preceded by ';'
  bool new_def = false;                 // the text has changed since it was compiled
  std::optional<std::size_t> compiled;  // the interpreter's slot for it

  /// Starts the text afresh.
  void redefine() {
    commands.clear();
    new_def = true;
  }

  void append_line(std::string_view line) {
    commands += ';';
    commands += line;
  }
};

struct Rate {
  Name name;
  Program program;
};

/// What the kinetics driver shows a rate program, and what any program's SAVE hands back.
struct RateValues {
  double rate_m = 0;           // M, mol
  double rate_m0 = 0;          // M0, mol
  double rate_time = 0;        // TIME, s
  std::vector<double> rate_p;  // PARM
  double rate_moles = 0;
};

/// Fewer subscripts first, then subscript by subscript.
struct SaveValuesCompare {
  bool operator()(const std::vector<int>& a, const std::vector<int>& b) const {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  }
};

/// The values that programs PUT aside under a list of subscripts.
using SaveValues = std::map<std::vector<int>, double, SaveValuesCompare>;

}  // namespace lumivo
