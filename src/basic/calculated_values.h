#pragma once

#include <string_view>

#include "basic/calculator.h"

namespace lumivo {

/// Runs every CALCULATE_VALUES program on the solved state, then fills the isotope ratios and
/// alphas.
void calculate_values(Calculator& calc);

/// The value behind CALC_VALUE.
double get_calculate_value(System& sys, std::string_view name);

}  // namespace lumivo
