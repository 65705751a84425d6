#pragma once

#include <string>
#include <vector>

#include "util/format.h"
#include "util/names.h"

namespace lumivo {

/// The description of an entity. Copies are made for every cell and hardly ever printed, so theirs
/// is formatted only when it is asked for.
class Description {
 public:
  Description() = default;
  explicit Description(Name text) : text_(text) {}
  /// `format` is a literal with one "%d".
  Description(const char* format, int simulation) : format_(format), simulation_(simulation) {}

  std::string str() const {
    return format_ ? sformat(RuntimeFormat{format_}, simulation_) : text_.str();
  }

 private:
  Name text_;
  const char* format_ = nullptr;
  int simulation_ = 0;
};

/// What every numbered definition has. The defaults of each kind are those of a new definition.
struct Entity {
  int n_user = -1;
  int n_user_end = -1;  // a definition "n-m" applies to n..m
  Description description;
};

/// User numbers that only the calculator uses.
constexpr int STAGED_SYSTEM = -1;  // the total system of the current step
constexpr int WORKING_COPY = -2;   // what a batch reaction works on

/// The number under which the result of a stagnant cell waits.
constexpr int working_copy_of(int stagnant_cell) { return WORKING_COPY - stagnant_cell; }

enum class EntityType {
  solution,
  reaction,
  exchange,
  surface,
  gas_phase,
  pure_phase,
  ss_phase,
  kinetics,
  mix,
  temperature,
  unknown,
};

/// The amounts, times or temperatures of successive steps: a list, or equal divisions.
struct StepList {
  std::vector<double> values;
  int divisions = 0;  // above 0: "in n steps"

  int count() const { return divisions > 0 ? divisions : static_cast<int>(values.size()); }

  /// The amount or time of a step, counted from 1: since the start, or with `incremental` since the
  /// step before. A list repeats its last value; divisions stop adding at their total.
  double amount(int step, bool incremental) const;
  /// The sum of the incremental amounts up to and including a step.
  double elapsed(int step) const;
};

}  // namespace lumivo
