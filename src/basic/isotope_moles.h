#pragma once

#include "solver/system.h"

namespace lumivo {

/// Derives the moles of every isotope from the ratios given with a speciated initial solution.
void add_isotopes(System& sys, const Solution& solution);

}  // namespace lumivo
