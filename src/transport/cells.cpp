/*
 * Looks up each column solution once, keeping null where none exists, and lists those numbered
 * beyond the far boundary as stagnant.
 */
#include "transport/cells.h"

namespace lumivo {

Cells::Cells(Store& store) {
  const Column& column = store.column;
  solutions_.reserve(static_cast<std::size_t>(column.last_number()) + 1);
  for (int cell = 0; cell <= column.last_number(); ++cell) {
    solutions_.push_back(store.entities.solution.bsearch(cell));
    if (solutions_.back() && cell > column.count_cells + 1) stagnant_.push_back(cell);
  }
}

}  // namespace lumivo
