#pragma once

#include <vector>

#include "transport/cells.h"
#include "transport/first_order.h"
#include "transport/mixing.h"

namespace lumivo {

/// The conduction of heat beyond what the mixing of the solutions carries along.
class HeatConduction {
 public:
  /// No conduction.
  HeatConduction() = default;
  /// `diffc_tr` is the diffusion coefficient that the mixing runs account for, m2/s.
  HeatConduction(Store& store, const Cells& cells, const Mixing& mixing, double diffc_tr);

  bool active() const { return heat_nmix_ > 0; }

  /// Lets the water that has just moved into each mobile cell warm or cool its solids, before it
  /// conducts with them.
  void retard_moved_water(Column& column, const Cells& cells) const;
  /// One run along the mobile cells.
  void mix_cell_temperatures(Store& store, const Cells& cells);
  /// One run between a mobile cell and its stagnant partner.
  void exchange_temperatures(Column& column, const Cells& cells, int mobile, int stagnant) const;

 private:
  int heat_nmix_ = 0;           // passes per run
  std::vector<double> factor_;  // per pass; entry i lies between cells i and i + 1
  ExchangeFactors stagnant_;
  std::vector<double> temperature_;  // by cell, Celsius
};

}  // namespace lumivo
