#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/test_run.h"

namespace lumivo::testing {

/// Moles by element, and the equivalents of "charge".
using Inventory = std::map<std::string, double>;

inline void add_to(Inventory& inventory, const EltList& list) {
  for (const EltCoef& entry : list) inventory[entry.element->name.str()] += entry.coef;
}

inline Inventory surface_inventory(const Surface& surface) {
  Inventory inventory;
  for (const SurfaceComp& comp : surface.comps) {
    add_to(inventory, comp.totals);
    if (!surface.is_electrostatic()) inventory["charge"] += comp.cb;
  }
  for (const SurfaceCharge& charge : surface.charge) {
    add_to(inventory, charge.diffuse_layer_totals);
    inventory["charge"] += charge.charge_balance;
  }
  return inventory;
}

/// What the solutions, exchangers and surfaces of some cells hold together.
inline Inventory inventory_of(TestRun& run, const std::vector<int>& cells) {
  Inventory inventory;
  for (const int cell : cells) {
    const Solution& solution = *run.entities.solution.bsearch(cell);
    inventory["H"] += solution.total_h;
    inventory["O"] += solution.total_o;
    inventory["charge"] += solution.cb;
    for (const Conc& conc : solution.totals) {
      const std::string name = conc.element->primary->element->name.str();
      if (name != "H" && name != "O") inventory[name] += conc.moles;
    }
    if (const Exchange* exchange = run.entities.exchange.bsearch(cell)) {
      for (const ExchangeComp& comp : exchange->comps) add_to(inventory, comp.totals);
    }
    if (const Surface* surface = run.entities.surface.bsearch(cell)) {
      for (const auto& [name, moles] : surface_inventory(*surface)) inventory[name] += moles;
    }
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
