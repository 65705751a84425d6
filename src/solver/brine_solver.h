#pragma once

#include "solver/solver.h"

namespace lumivo {

// `set`, `model` and `gammas` under the Pitzer or the SIT model.
void set_brine(System& sys, Guess guess);
bool model_brine(System& sys);
void gammas_brine(System& sys);

}  // namespace lumivo
