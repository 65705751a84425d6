#pragma once

#include "solver/system.h"

namespace lumivo {

/// Resolves the entities in use; answers whether there is anything to react. During the initial
/// calculations it only leaves the reactants unresolved.
bool set_use(System& sys);

/// Duplicates every entity in use to one number, and points `save` there.
void copy_use(System& sys, int n_user);

}  // namespace lumivo
