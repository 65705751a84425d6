#pragma once

#include "reaction/cell.h"

namespace lumivo {

/// Advances a cell by `kin_time` seconds: one equilibration, or with kinetic reactants their
/// integration. The results are left for the caller's `saver`. A failure is fatal.
void run_reactions(Reactor& reactor, int cell, double kin_time, UseMix use_mix,
                   double step_fraction);

}  // namespace lumivo
