#pragma once

#include "solver/system.h"

namespace lumivo {

// Blocks of the report; each tests its own switch.
void print_initial_solution_isotopes(System& sys);
void print_isotope_ratios(System& sys);
void print_isotope_alphas(System& sys);

// Columns of the selected output.
void punch_isotopes(System& sys);
void punch_calculate_values(System& sys);

}  // namespace lumivo
