#pragma once

#include "store/database.h"

namespace lumivo {

/// A species is the first term on the right of its equation, a phase the first on the left.
enum class EquationKind { association, dissociation };

/// Whether the names and charges of a reaction's tokens balance; what does not is reported.
bool check_eqn(Database& db, const Rxn& rxn, EquationKind kind);

}  // namespace lumivo
