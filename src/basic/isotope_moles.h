#pragma once

#include "solver/system.h"

namespace lumivo {

/// Derives the moles of every isotope from the ratios given with a speciated initial solution, and
/// puts them in place of the ratios among its totals.
void add_isotopes(System& sys, Solution& solution);

/// Divides `total` moles of an element among its isotopes; false when there is nothing to divide.
bool calculate_isotope_moles(System& sys, const Element& element, Solution& solution, double total);

/// A ratio of moles in the units of an isotope. Unknown units are fatal.
double convert_isotope(Messages& msg, const MasterIsotope& isotope, double ratio);

// Each sets the moles of a minor isotope from its ratio, by the rule of one kind of units.
void from_permil(MasterIsotope& isotope, double major_moles);
void from_pct(MasterIsotope& isotope, double total_moles);
void from_tu(MasterIsotope& isotope, double water_moles);
void from_pcil(MasterIsotope& isotope, double water_moles);

}  // namespace lumivo
