/*
 * Finds a cell's stagnant mix; a map held by the column, once set, replaces the MIX entities
 * entirely.
 */
#include "store/store.h"

namespace lumivo {

Mix* Store::stagnant_mix(int cell) {
  if (!column.stagnant_mix) return entities.mix.bsearch(cell);
  const auto found = column.stagnant_mix->find(cell);
  return found == column.stagnant_mix->end() ? nullptr : &found->second;
}

}  // namespace lumivo
