#pragma once

#include <functional>

#include "reaction/reactor.h"

// A simulation's result is built when it has ended. By then the save-backs have replaced the
// entities of its last calculation, and later stages have moved the run's state on.
namespace lumivo {

/// Keeps the entities in use and the run's progress as the report of the calculation just made sees
/// them. Call it, before the save-backs, after any calculation that may be the simulation's last.
void remember_calculation(Reactor& reactor);

/// Calls `read` with what was last remembered in place, then puts the run's own state back.
void with_last_calculation(Reactor& reactor, const std::function<void()>& read);

/// Whether the solved state is still that of the last calculation, which a result may read.
bool has_last_solved_state(const Reactor& reactor);

/// Calculations that serve another one, as the altered copies of an inverse problem's waters do.
/// While one of these lives, no calculation becomes the last one. Since they replace the solved
/// state of the last calculation, its result is kept first (`Hooks::keep_result`).
class [[nodiscard]] ScratchCalculations {
 public:
  explicit ScratchCalculations(Reactor& reactor);
  ScratchCalculations(const ScratchCalculations&) = delete;
  ScratchCalculations& operator=(const ScratchCalculations&) = delete;
  ~ScratchCalculations();

 private:
  LastCalculation& last_;
  bool was_scratch_;
};

}  // namespace lumivo
