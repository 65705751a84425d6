#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "store/column.h"
#include "store/database.h"
#include "store/entities.h"
#include "store/progress.h"
#include "store/settings.h"

namespace lumivo {

/// One item of a PUNCH statement.
using PunchValue = std::variant<double, std::string_view>;

/// The few calls that go from a lower layer to a higher one. The driver or the host sets them.
struct Hooks {
  /// Throws `Interrupted` when the user has asked to stop.
  std::function<void()> poll_interrupt = [] {};
  /// Evaluates the calculated values, isotope ratios and alphas of a solved state.
  std::function<void()> calculate_values = [] {};
  /// Resolves the names of the selected output and writes its headings.
  std::function<void()> tidy_punch = [] {};
  /// Takes the items of a PUNCH statement.
  std::function<void(const PunchValue&)> punch_item = [](const PunchValue&) {};
  /// Reports the state that a failed solve has left.
  std::function<void()> print_all = [] {};
  /// Builds the result of the last calculation for the host, while its solved state is there.
  std::function<void()> keep_result = [] {};
};

/// Everything that a run has read or saved, with its settings and its progress. Its records point
/// at each other, so it never moves.
struct Store {
  explicit Store(bool fileprint = false) : pr(fileprint) { msg.fileprint = fileprint; }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  /// The mix that exchanges a cell with its stagnant neighbours, or null.
  Mix* stagnant_mix(int cell);

  Hooks hooks;
  Messages msg;
  Names names;
  Progress progress;
  Database db{msg, names};
  Entities entities{msg, progress.simulation, hooks.poll_interrupt};
  UseRecord use;
  SaveRecord save;

  Knobs knobs;
  PrintSwitches pr;
  PunchSettings punch;
  bool incremental_reactions = false;
  AdvectionSettings advection;
  Column column;
  HostSettings host;

  Program user_print;
  UserPunch user_punch;
  RateValues rate;
  SaveValues save_values;

  std::optional<std::string> title_x;
  std::string user_database;     // as named by DATABASE
  bool first_read_input = true;  // the problem text has had no keyword yet
};

}  // namespace lumivo
