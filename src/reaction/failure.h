#pragma once

#include "basic/calculator.h"

namespace lumivo {

/// Writes the system that no solver setting could solve to "error.inp" as keyword input, reports
/// its last iterate and ends the stage.
[[noreturn]] void stop_on_failed_equilibrium(Calculator& calc);

}  // namespace lumivo
