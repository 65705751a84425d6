#pragma once

#include "store/store.h"

namespace lumivo {

/// Carries out the COPY requests of the simulation, and forgets them.
void copy_entities(Store& store);

}  // namespace lumivo
