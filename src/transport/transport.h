#pragma once

#include "reaction/reactor.h"

namespace lumivo {

/// Runs the ADVECTION simulation of the current input.
void advection(Reactor& reactor);

/// Runs the TRANSPORT simulation of the current input.
void transport(Reactor& reactor);

}  // namespace lumivo
