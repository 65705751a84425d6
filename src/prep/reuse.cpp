/*
 * Decides whether the last model fits the entities now in use, and if so gives its unknowns their
 * new amounts. The same walk, visit_shape, records the shape after a model is built and compares
 * it before the next calculation, so whatever fixes the unknowns or their equations has to be
 * visited there. Elements are compared apart from it, through the in_last_model flags of the
 * masters. Refreshing is valid only after the comparison has succeeded, because it steps through
 * existing unknowns without checking that they match.
 */
#include "prep/reuse.h"

#include <cmath>

#include "prep/prep.h"
#include "prep/sums.h"
#include "prep/unknowns.h"

namespace lumivo {
namespace {

using Kind = ShapeItem::Kind;

template <class Enum>
ShapeItem setting(Kind kind, Enum value) {
  return {.kind = kind, .value = static_cast<double>(value)};
}

template <class Visit>
void visit_link(const SiteComp& comp, Visit& visit) {
  // The proportion is part of the shape because add_site_transfers builds it into the coefficients
  // of the equations, which a refresh does not rebuild.
  if (comp.phase_name) {
    visit({Kind::site_link, comp.phase_name, comp.formula, comp.phase_proportion});
  }
}

/// Components on one master share an unknown, so NaX and KX have the shape of X alone.
template <class Visit>
void visit_exchange(const Exchange& exchange, Visit& visit) {
  const Element* previous = nullptr;
  for (const ExchangeComp& comp : exchange.comps) {
    for (const EltCoef& entry : comp.totals) {
      // Drops a site that repeats the one before, also across components: NaX, KX gives X once. X,
      // Y, X still gives three items, so a change of order can change the shape.
      if (entry.element == previous || !is_site(entry, SpeciesType::exchange)) continue;
      visit({Kind::exchanger, entry.element->name});
      previous = entry.element;
    }
    visit_link(comp, visit);
  }
}

/// The unknowns of a site type are those of its master: what its formula holds besides the sites
/// only comes and goes with a reactant.
Name site_of(const SurfaceComp& comp) {
  // Otherwise the whole formula counts, so two components on one master but with different
  // formulas have different shapes.
  return comp.master && !comp.is_related() ? comp.master->element->name : comp.formula;
}

template <class Visit>
void visit_surface(const Surface& surface, Visit& visit) {
  visit(setting(Kind::surface, surface.type));
  visit(setting(Kind::diffuse_layer, surface.dl_type));
  for (const SurfaceComp& comp : surface.comps) {
    visit({Kind::site, site_of(comp)});
    visit_link(comp, visit);
  }
  for (const SurfaceCharge& charge : surface.charge) visit({Kind::charge, charge.name});
}

/// Calls `visit` with every item of the shape of the reactants in use, always in the same order.
template <class Visit>
void visit_shape(const UseRecord& use, Visit visit) {
  if (const GasPhase* gas_phase = use.gas_phase.ptr) {
    visit(setting(Kind::gas_phase, gas_phase->type));
    for (const GasComp& comp : gas_phase->comps) visit({Kind::gas, comp.phase->name});
  }
  if (const SSAssemblage* assemblage = use.s_s_assemblage.ptr) {
    for (const SS& s_s : assemblage->s_s) {
      visit({Kind::solid_solution, s_s.name, {}, s_s.is_ideal() ? 0.0 : 1.0});
      for (const SSComp& comp : s_s.comps) visit({Kind::end_member, comp.name});
    }
  }
  if (const PpAssemblage* assemblage = use.pp_assemblage.ptr) {
    for (const PurePhase& pure : assemblage->pure_phases) {
      // The si belongs here because refresh_pure_phase_unknowns does not set it: a new target must
      // lead to a new model.
      visit({Kind::pure_phase, pure.name, pure.add_formula, pure.si});
    }
  }
  if (use.exchange.ptr) visit_exchange(*use.exchange.ptr, visit);
  if (use.surface.ptr) visit_surface(*use.surface.ptr, visit);
}

}  // namespace

bool has_shape(const UseRecord& use, const LastModel& last) {
  const std::vector<ShapeItem>& shape = last.shape;
  auto expected = shape.begin();
  bool same = true;
  visit_shape(use, [&](const ShapeItem& item) {
    // After the first difference nothing more is compared, though the walk goes on. One item too
    // many meets the end of the shape here; one too few leaves expected short of the end below.
    same = same && expected != shape.end() && *expected++ == item;
  });
  return same && expected == shape.end();
}

Unknown* balance_of(const Master& master) {
  return (master.species->secondary ? master.species->secondary : &master)->unknown;
}

namespace {

// An element that appears or vanishes asks for a new model, as does a present one without a mass
// balance to hold its total. Differences in the elements of water are passed over.
bool has_same_masters(const Database& db) {
  for (const Master* master : db.working_masters()) {
    const bool present = master->total > MIN_TOTAL;
    if (present == master->in_last_model && (!present || balance_of(*master))) continue;
    if (!is_element_of_water(db, *master)) return false;
  }
  return true;
}

// The total of a valence state marks the primary master of its element, so Fe(3) marks Fe.
void mark_present(Master& master) {
  (master.is_primary ? &master : master.element->primary)->in_last_model = true;
}

/// The masters that were present still are, so the snapshot can only gain those with mere traces.
void refresh_mass_balances(const Database& db) {
  for (Master* master : db.working_masters()) {
    if (!(master->total > 0)) continue;
    mark_present(*master);
    const Species* species = master->species;
    // These totals are not the moles of an ordinary mass balance, so they must not overwrite an
    // unknown here.
    if (is_of_water(db, species) || species == db.s_h2 || species == db.s_o2 ||
        species->type == SpeciesType::surface_psi) {
      continue;
    }
    if (Unknown* balance = balance_of(*master)) balance->moles = master->total;
  }
}

}  // namespace

void snapshot_model_description(Store& store, Model& model) {
  // Clears in a loop of its own: mark_present may set the flag of another master, which a joint
  // loop could clear again afterwards.
  for (Master* master : store.db.working_masters()) master->in_last_model = false;
  for (Master* master : store.db.working_masters()) {
    if (master->total > 0) mark_present(*master);
  }
  std::vector<ShapeItem>& shape = model.last_model.shape;
  shape.clear();
  visit_shape(store.use, [&](const ShapeItem& item) { shape.push_back(item); });
}

// After an initial calculation force_prep is set and both answers are false. The temperature does
// not affect the returned answer; k_temp uses same_temperature to decide whether log Ks are
// evaluated again.
bool check_same_model(Store& store, Model& model) {
  const LastModel& last = model.last_model;
  // Log Ks of a nearby temperature would make the answer depend on what was calculated before.
  model.same_temperature = !last.force_prep && model.tc_x == last.temperature;
  return !last.force_prep && has_same_masters(store.db) && has_shape(store.use, last);
}

void refresh_unknown_values(Store& store, Model& model) {
  const UseRecord& use = store.use;
  refresh_mass_balances(store.db);
  refresh_water_unknowns(*use.solution.ptr, model);
  if (use.pp_assemblage.ptr) refresh_pure_phase_unknowns(*use.pp_assemblage.ptr, model);
  if (use.gas_phase.ptr) refresh_gas_unknown(*use.gas_phase.ptr, model);
  if (use.s_s_assemblage.ptr) refresh_solid_solution_unknowns(*use.s_s_assemblage.ptr, model);
  if (use.exchange.ptr) refresh_exchange_unknowns(*use.exchange.ptr, model);
  if (use.surface.ptr) refresh_surface_unknowns(store.msg, *use.surface.ptr, model);
  // Must come last: it compares the sites with the moles of their phases, and both have to be
  // refreshed by then.
  match_sites_to_phases(store, model);
}

}  // namespace lumivo
