#pragma once

#include "solver/system.h"

// What an evaluation of Pitzer's model and one of SIT begin and end with.
namespace lumivo {

/// Sums over the solutes, mol/kgw.
struct SoluteSums {
  double molality = 0;
  double charge = 0;  // of m |z|
  double mu = 0;      // ionic strength
};

/// Brings `sys.brine` up to date with the model, the temperature and the molalities, and clears the
/// solutes' sums.
SoluteSums load_solutes(System& sys);

/// Hands the results to the solver; `to_log10` converts the solutes' sums.
void publish_activities(System& sys, const SoluteSums& sums, double osmotic_coefficient,
                        double to_log10);

}  // namespace lumivo
