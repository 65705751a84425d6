#pragma once

#include "solver/system.h"

// The two activity models for brines. From the molalities of the current iterate each sets the
// ionic strength, the `pitzer_lg` of every solute that is present, the osmotic coefficient and the
// activity of water.
namespace lumivo {

/// The virial expansion of Pitzer (1973), for mixtures as in Harvie, Moller and Weare (1984).
void pitzer(System& sys);

/// Specific ion interaction theory (Bronsted 1922, Guggenheim 1935, Scatchard 1936).
void sit(System& sys);

}  // namespace lumivo
