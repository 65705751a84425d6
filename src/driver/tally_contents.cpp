/*
 * Turns entities into lists of elements with their moles. One entry point lists what all the
 * entities hold, from which the table takes its rows; the other lists what one column counts of
 * one numbered entity. Both use the add_contents overloads for whole entities, but a column for a
 * single phase, end member or kinetic reactant scales its own stored formula by the moles that
 * moles_of finds. The lists are appended to and not cleared here, so a caller that wants one
 * entity alone must pass an empty list.
 */
#include "driver/tally_contents.h"

#include "store/reactant_elements.h"

namespace lumivo {
namespace {

// What each kind holds; a component that is empty still contributes its elements, times 0.

void add_contents(Database& db, const Solution& solution, EltList& elts) {
  // Totals without a primary master or without positive moles are dropped, whereas the other kinds
  // pass on an amount of 0 as well.
  for (const Conc& conc : solution.totals) {
    const Master* primary = db.master_bsearch_primary(conc.description);
    if (primary && conc.moles > 0) elts.push_back({primary->element, conc.moles});
  }
}

void add_contents(Database& db, const Irrev& irrev, EltList& elts) {
  // Only the first step counts. A first step of 5 in a unit worth 0.001 mol gives 0.005 mol;
  // without steps the elements are still listed, with 0 mol.
  const double moles =
      irrev.steps.values.empty() ? 0 : irrev.steps.values.front() * moles_per_unit(irrev.units);
  add_elt_list(elts, reactant_elements(db, irrev.list), moles);
}

void add_contents(Database& /*db*/, const Exchange& exchange, EltList& elts) {
  for (const ExchangeComp& comp : exchange.comps) add_elt_list(elts, comp.totals, 1);
}

void add_contents(Database& /*db*/, const Surface& surface, EltList& elts) {
  for (const SurfaceComp& comp : surface.comps) add_elt_list(elts, comp.totals, 1);
  // What the diffuse layer holds is recorded with the charges and not with the components, so
  // without this loop it would be missing from the surface's column.
  for (const SurfaceCharge& charge : surface.charge) {
    add_elt_list(elts, charge.diffuse_layer_totals, 1);
  }
}

void add_contents(Database& /*db*/, const GasPhase& gas_phase, EltList& elts) {
  for (const GasComp& comp : gas_phase.comps) add_elt_list(elts, comp.phase->elts, comp.moles);
}

void add_contents(Database& db, const PpAssemblage& assemblage, EltList& elts) {
  for (const PurePhase& comp : assemblage.pure_phases) {
    add_elt_list(elts, reacting_elements(db, comp), comp.moles);
  }
}

void add_contents(Database& /*db*/, const SSAssemblage& assemblage, EltList& elts) {
  for (const SS& s_s : assemblage.s_s) {
    for (const SSComp& comp : s_s.comps) add_elt_list(elts, comp.phase->elts, comp.moles);
  }
}

void add_contents(Database& db, const Kinetics& kinetics, EltList& elts) {
  for (const KineticsComp& comp : kinetics.comps) {
    add_elt_list(elts, reactant_elements(db, comp.list), comp.m);
  }
}

// The moles of the one component that a column stands for.

std::optional<double> moles_of(const TallyColumn& column, const PpAssemblage& assemblage) {
  // One phase can occur with different added formulas, which have columns of their own, so both
  // the name and the formula must match. The first match answers.
  for (const PurePhase& comp : assemblage.pure_phases) {
    if (equal_nocase(comp.name, column.name) && comp.add_formula == column.add_formula) {
      return comp.moles;
    }
  }
  return std::nullopt;
}

std::optional<double> moles_of(const TallyColumn& column, const SSAssemblage& assemblage) {
  // Solid solutions that share an end member share its column.
  std::optional<double> moles;
  // The sum stays empty until a component matches, which tells an absent component from one with 0
  // mol. Two solid solutions with 0.2 and 0.3 mol of the end member give 0.5.
  for (const SS& s_s : assemblage.s_s) {
    for (const SSComp& comp : s_s.comps) {
      if (equal_nocase(comp.phase->name, column.name)) moles = moles.value_or(0) + comp.moles;
    }
  }
  return moles;
}

std::optional<double> moles_of(const TallyColumn& column, const Kinetics& kinetics) {
  const KineticsComp* comp = find_reactant(kinetics, column.name);
  return comp ? std::optional(comp->m) : std::nullopt;
}

// Takes the pointer as the search by number gives it: null adds nothing and answers false, so that
// the caller does not touch its column.
template <class T>
bool collect_entity(Database& db, const T* entity, EltList& elts) {
  if (entity) add_contents(db, *entity, elts);
  return entity != nullptr;
}

// An entity that lacks the component answers false just as a missing entity does, but a component
// that is present with 0 mol answers true and so sets its column to 0.
template <class T>
bool collect_component(const TallyColumn& column, const T* entity, EltList& elts) {
  const std::optional<double> moles = entity ? moles_of(column, *entity) : std::nullopt;
  if (moles) add_elt_list(elts, column.formula, *moles);
  return moles.has_value();
}

}  // namespace

EltList add_all_components_tally(Store& store) {
  EltList elts;
  const auto add_all = [&](auto& entities) {
    for (const auto& entity : entities) {
      add_contents(store.db, entity, elts);
      // Combining after each entity keeps the list from growing with the number of entities.
      elt_list_combine(elts);
    }
  };
  Entities& entities = store.entities;
  add_all(entities.solution);
  add_all(entities.irrev);
  add_all(entities.pp_assemblage);
  add_all(entities.exchange);
  add_all(entities.surface);
  add_all(entities.gas_phase);
  add_all(entities.s_s_assemblage);
  add_all(entities.kinetics);
  return elts;
}

bool collect_contents(Store& store, const TallyColumn& column, int n_user, TallyBuffer buffer,
                      EltList& elts) {
  Database& db = store.db;
  Entities& entities = store.entities;
  switch (column.type) {
    case EntityType::solution: return collect_entity(db, entities.solution.bsearch(n_user), elts);
    // Before the reaction, true with nothing appended makes the caller set the column to 0. If the
    // reaction then adds 0.005 mol, the final fill holds 0.005 and the difference is the whole
    // amount.
    case EntityType::reaction:
      // A reaction has added nothing until the cell has reacted.
      if (buffer != TallyBuffer::final) return entities.irrev.bsearch(n_user) != nullptr;
      return collect_entity(db, entities.irrev.bsearch(n_user), elts);
    case EntityType::exchange: return collect_entity(db, entities.exchange.bsearch(n_user), elts);
    case EntityType::surface: return collect_entity(db, entities.surface.bsearch(n_user), elts);
    case EntityType::gas_phase: return collect_entity(db, entities.gas_phase.bsearch(n_user), elts);
    case EntityType::pure_phase:
      return collect_component(column, entities.pp_assemblage.bsearch(n_user), elts);
    case EntityType::ss_phase:
      return collect_component(column, entities.s_s_assemblage.bsearch(n_user), elts);
    case EntityType::kinetics:
      return collect_component(column, entities.kinetics.bsearch(n_user), elts);
    default: return false;
  }
}

}  // namespace lumivo
