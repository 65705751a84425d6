#include "transport/cells.h"

namespace lumivo {

Cells::Cells(Store& store) {
  const Column& column = store.column;
  for (int cell = 0; cell <= column.last_number(); ++cell) {
    solutions_.push_back(store.entities.solution.bsearch(cell));
    if (solutions_.back() && cell > column.count_cells + 1) stagnant_.push_back(cell);
  }
}

}  // namespace lumivo
