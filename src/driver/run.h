#pragma once

#include <functional>

#include "input/line_source.h"
#include "reaction/reactor.h"

namespace lumivo {

/// All state of one call. Constructing it initialises the calculator and destroying it releases
/// everything; nothing survives from one run to the next.
class Run : public Reactor {
 public:
  explicit Run(bool fileprint);

  /// Runs one stage. Answers 0, or the error count when a fatal error has ended it.
  int stage(const std::function<void()>& work);

  void read_database(LineSource& source);
  /// Reads and calculates the next simulation; false when no input is left.
  bool run_simulation(LineSource& source);
  /// Every simulation that is left.
  void run_simulations(LineSource& source);
  /// The closing lines of the report and the screen.
  void do_status();
};

}  // namespace lumivo
