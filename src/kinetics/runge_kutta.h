#pragma once

#include "kinetics/kinetic_cell.h"

namespace lumivo {

/// Integrates a cell's reactants over `kin_time` seconds by the embedded Runge-Kutta 5(4) pair of
/// Cash and Karp (1990), or in fewer stages while their rates prove constant.
void integrate_runge_kutta(KineticCell& cell, double kin_time);

}  // namespace lumivo
