#pragma once

#include <string>
#include <vector>

#include "support/inventory.h"
#include "support/test_run.h"

namespace lumivo::testing {

inline Inventory surface_inventory(const Surface& surface) {
  Inventory inventory;
  add_to(inventory, surface);
  return inventory;
}

/// What some cells hold together.
inline Inventory inventory_of(TestRun& run, const std::vector<int>& cells) {
  Inventory inventory;
  for (const int cell : cells) {
    for (const auto& [name, moles] : cell_inventory(run.entities, cell)) inventory[name] += moles;
  }
  return inventory;
}

inline double moles_in_cell(TestRun& run, int cell, const std::string& element) {
  return inventory_of(run, {cell})[element];
}

/// Equal to the solver's tolerance, which for hydrogen and oxygen is a share of all the water.
inline void expect_same(Inventory actual, Inventory expected, double relative = 1e-6) {
  for (const auto& entry : actual) expected[entry.first];
  for (const auto& [name, moles] : expected) {
    const bool water = name == "H" || name == "O";
    EXPECT_NEAR(actual[name], moles, water ? 1e-9 * moles : relative * std::abs(moles) + 1e-10)
        << name;
  }
}

}  // namespace lumivo::testing
