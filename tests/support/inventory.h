/*
 * Sums up what a cell contains, so that tests can compare the amounts before and after a
 * calculation. There is one `add_to` overload for each kind of entity, and all of them add to the
 * same map, so their results accumulate over entities and cells. `cell_inventory` starts with the
 * solution and then adds the reactants stored under the same number.
 */
#pragma once

#include <map>
#include <string>

#include "store/store.h"

namespace lumivo::testing {

/// Moles by element, and equivalents under "charge".
using Inventory = std::map<std::string, double>;

inline void add_to(Inventory& inventory, const EltList& elements, double moles = 1) {
  for (const auto& [element, coef] : elements) inventory[element->name.str()] += coef * moles;
}

inline void add_to(Inventory& inventory, const Solution& solution, double fraction = 1) {
  inventory["H"] += fraction * solution.total_h;
  inventory["O"] += fraction * solution.total_o;
  inventory["charge"] += fraction * solution.cb;
  for (const Conc& conc : solution.totals) {
    // Valence states are gathered under their primary element, so that a change of redox state
    // alone does not look like a loss.
    const std::string element = conc.element->primary->element->name.str();
    // `total_h` and `total_o` have already supplied these two; adding entries such as O(0) would
    // count them twice.
    if (element != "H" && element != "O") inventory[element] += fraction * conc.moles;
  }
}

inline void add_to(Inventory& inventory, const Exchange& exchange) {
  for (const ExchangeComp& comp : exchange.comps) {
    add_to(inventory, comp.totals);
    inventory["charge"] += comp.charge_balance;
  }
}

inline void add_to(Inventory& inventory, const Surface& surface) {
  for (const SurfaceComp& comp : surface.comps) {
    add_to(inventory, comp.totals);
    // The charge has one source for each kind of surface: the components if it has no
    // electrostatics, otherwise the charge planes below. Taking both would count it twice.
    if (!surface.is_electrostatic()) inventory["charge"] += comp.cb;
  }
  if (!surface.is_electrostatic()) return;
  for (const SurfaceCharge& charge : surface.charge) {
    // The diffuse layer holds solutes of its own besides those in the solution.
    add_to(inventory, charge.diffuse_layer_totals);
    inventory["charge"] += charge.charge_balance;
  }
}

inline void add_to(Inventory& inventory, const GasPhase& gas_phase) {
  for (const GasComp& gas : gas_phase.comps) add_to(inventory, gas.phase->elts, gas.moles);
}

inline void add_to(Inventory& inventory, const PpAssemblage& assemblage) {
  for (const PurePhase& mineral : assemblage.pure_phases) {
    add_to(inventory, mineral.phase->elts, mineral.moles);
  }
}

inline void add_to(Inventory& inventory, const SSAssemblage& assemblage) {
  for (const SS& s_s : assemblage.s_s) {
    for (const SSComp& comp : s_s.comps) add_to(inventory, comp.phase->elts, comp.moles);
  }
}

/// Adds whichever sorbents and phases are stored under a number.
inline void add_reactants_to(Inventory& inventory, Entities& entities, int n_user) {
  const auto add = [&](auto& store) {
    // Nothing stored under the number means nothing to add.
    if (const auto* entity = store.bsearch(n_user)) add_to(inventory, *entity);
  };
  add(entities.exchange);
  add(entities.surface);
  add(entities.gas_phase);
  add(entities.pp_assemblage);
  add(entities.s_s_assemblage);
}

/// What the solution of a number and its reactants hold together.
inline Inventory cell_inventory(Entities& entities, int n_user) {
  Inventory inventory;
  // The solution must exist, as the result of the search is dereferenced unchecked; the reactants
  // may be absent.
  add_to(inventory, *entities.solution.bsearch(n_user));
  add_reactants_to(inventory, entities, n_user);
  return inventory;
}

}  // namespace lumivo::testing
