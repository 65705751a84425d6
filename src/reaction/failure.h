#pragma once

#include "reaction/reactor.h"

namespace lumivo {

/// Writes the system that no solver setting could solve to "error.inp" as keyword input, reports
/// its last iterate and ends the stage. `step_fraction` is the share of the REACTION that the step
/// added.
[[noreturn]] void stop_on_failed_equilibrium(Reactor& reactor, double step_fraction);

}  // namespace lumivo
