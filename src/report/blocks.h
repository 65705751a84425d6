#pragma once

#include "solver/system.h"

// The blocks of `print_all`, each of which tests its own switch. None changes the calculation.
namespace lumivo {

void print_using(Store& store);
void print_mix(Store& store);
void print_irrev(Store& store);
void print_kinetics(Store& store);
void print_pp_assemblage(System& sys);
void print_s_s_assemblage(Store& store);
void print_totals(System& sys);
void print_eh(System& sys);
void print_species(System& sys);
void print_alkalinity(System& sys);
void print_saturation_indices(System& sys);

}  // namespace lumivo
