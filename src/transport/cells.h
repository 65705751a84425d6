#pragma once

#include <vector>

#include "store/store.h"

namespace lumivo {

/// The solutions of a column by cell number, looked up once. Transport overwrites them where they
/// stand and never adds or removes one.
class Cells {
 public:
  explicit Cells(Store& store);

  /// Whether a number belongs to the column and has a solution.
  bool exists(int cell) const {
    return cell >= 0 && cell < static_cast<int>(solutions_.size()) && solutions_[cell];
  }
  Solution& solution(int cell) const { return *solutions_[cell]; }
  double water(int cell) const { return solutions_[cell]->mass_water; }  // kg

  /// The stagnant cells that exist, layer by layer.
  const std::vector<int>& stagnant() const { return stagnant_; }

 private:
  std::vector<Solution*> solutions_;
  std::vector<int> stagnant_;
};

/// Calls `action(cell, partner, fraction)` for every pair of cells that the stagnant mixes of one
/// mobile cell and its layers join. A pair is taken from the mix of its lower number.
template <class Action>
void for_each_stagnant_pair(Store& store, const Cells& cells, int mobile_cell, Action action) {
  const Column& column = store.column;
  for (int layer = 0; layer < column.stag_data.count_stag; ++layer) {
    const int cell = layer == 0 ? mobile_cell : column.stagnant_cell(mobile_cell, layer);
    const Mix* mix = cells.exists(cell) ? store.stagnant_mix(cell) : nullptr;
    if (!mix) continue;
    for (const MixComp& member : mix->comps) {
      const int partner = member.n_solution;
      if (partner <= cell) continue;
      if (!cells.exists(partner)) store.msg.fatal_msg("Solution %d not found.", partner);
      action(cell, partner, member.fraction);
    }
  }
}

}  // namespace lumivo
