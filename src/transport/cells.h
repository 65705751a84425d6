#pragma once

#include <algorithm>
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

/// The cell that the water enters first; without flow, cell 1.
inline int inflow_cell(const Column& column) {
  return column.ishift == FlowDirection::back ? column.count_cells : 1;
}

inline int outflow_cell(const Column& column) {
  return column.count_cells + 1 - inflow_cell(column);
}

/// The porosity of a cell as a divisor: a program may have set it to anything.
inline double porosity(const CellData& row) { return std::max(row.por, MIN_POROSITY); }

/// Calls `action(upstream, cell)` for every mobile cell, against the flow, so that each has given
/// up what it holds before it receives. There must be flow.
template <class Action>
void for_each_shift(const Column& column, Action action) {
  const int step = static_cast<int>(column.ishift);
  for (int cell = outflow_cell(column); !column.is_boundary(cell); cell -= step) {
    action(cell - step, cell);
  }
}

/// Calls `action(i)` for every interface between cells i and i + 1 that diffusion can cross.
template <class Action>
void for_each_open_interface(const Column& column, Action action) {
  const int last = column.constant_last() ? column.count_cells : column.count_cells - 1;
  for (int i = column.constant_first() ? 0 : 1; i <= last; ++i) action(i);
}

/// Calls `action(cell, partner, water)` for every pair of cells that the stagnant mixes of one
/// mobile cell and its layers join; `water` is the kg that they exchange in one of the `nmix` runs
/// of a shift. A pair is taken from the mix of its lower number.
template <class Action>
void for_each_stagnant_pair(Store& store, const Cells& cells, int mobile_cell, int nmix,
                            Action action) {
  const Column& column = store.column;
  // A generated mix takes a share of the partner in each run. The user's fractions are kg, and
  // with substeps cover a whole shift.
  const auto water = [&](const MixComp& member) {
    if (column.stag_data.is_first_order()) return member.fraction * cells.water(member.n_solution);
    return column.mcd_substeps > 1 ? member.fraction / nmix : member.fraction;
  };
  for (int layer = 0; layer < column.stag_data.count_stag; ++layer) {
    const int cell = layer == 0 ? mobile_cell : column.stagnant_cell(mobile_cell, layer);
    const Mix* mix = cells.exists(cell) ? store.stagnant_mix(cell) : nullptr;
    if (!mix) continue;
    for (const MixComp& member : mix->comps) {
      const int partner = member.n_solution;
      if (partner <= cell) continue;
      if (!cells.exists(partner)) store.msg.fatal_msg("Solution %d not found.", partner);
      action(cell, partner, water(member));
    }
  }
}

}  // namespace lumivo
