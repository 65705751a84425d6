#pragma once

#include "store/store.h"

namespace lumivo {

// Resolve the interaction parameters once the species have been tidied.
void pitzer_tidy(Store& store);
void sit_tidy(Store& store);

}  // namespace lumivo
