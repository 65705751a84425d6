#pragma once

#include <vector>

#include "store/store.h"

namespace lumivo {

/// The concentration lines, in mol/kgw, that SOLUTION reads back as the totals of this solution.
/// There an element includes its minor isotopes, and each of those is a ratio in its own units.
std::vector<NameCoef> concentration_lines(Database& db, const Solution& solution);

}  // namespace lumivo
