#pragma once

#include <string_view>

#include "solver/system.h"

// Questions about the solved system. What cannot be answered gives a sentinel, never an error.
namespace lumivo {

double log_activity(const System& sys, std::string_view species_name);

/// The charge on a surface, eq.
double calc_surface_charge(const System& sys, std::string_view surface_name);

}  // namespace lumivo
