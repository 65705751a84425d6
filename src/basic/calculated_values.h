#pragma once

#include <string_view>

#include "basic/calculator.h"

namespace lumivo {

/// Runs every CALCULATE_VALUES program on the solved state, then fills the isotope ratios and
/// alphas.
void calculate_values(Calculator& calc);

/// The value behind CALC_VALUE. `definition` is what a search for `name` has found, or null.
double get_calculate_value(Messages& msg, const CalculateValue* definition, std::string_view name);

}  // namespace lumivo
