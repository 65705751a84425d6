#pragma once

#include "reaction/reactor.h"

namespace lumivo {

/// Resolves the entities in use and, when there is something to react, reacts them step by step.
void reactions(Reactor& reactor);

}  // namespace lumivo
