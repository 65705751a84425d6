#pragma once

#include "kinetics/kinetic_cell.h"

namespace lumivo {

/// Integrates a cell's reactants over `kin_time` seconds by backward differentiation. An
/// integration that stops short goes on from the last state that equilibrated.
void integrate_stiff(KineticCell& cell, double kin_time);

}  // namespace lumivo
