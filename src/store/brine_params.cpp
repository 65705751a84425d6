/*
 * Adds a parameter to the list, or overwrites in place the first entry with the same type and
 * species.
 */
#include "store/brine_params.h"

#include <algorithm>

namespace lumivo {

void pitz_param_store(std::vector<PitzParam>& params, const PitzParam& param) {
  const auto same = std::ranges::find_if(params, [&](const PitzParam& stored) {
    return stored.type == param.type && stored.species == param.species;
  });
  if (same == params.end()) {
    params.push_back(param);
  } else {
    *same = param;
  }
}

}  // namespace lumivo
