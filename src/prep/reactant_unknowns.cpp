/*
 * Turns the exchangers, equilibrium phases, gas phase and solid solutions in use into unknowns of
 * the model. The create functions append to model.x in the order of the entity, and the refresh
 * functions later bind those unknowns to the objects and amounts of an entity of the same shape.
 * Pure phases and end members are refreshed by stepping a pointer on from the first one, so their
 * unknowns must lie side by side in an unchanged order. Pointers into model.x also need it not to
 * move, hence the reserve in create_unknowns.
 */
#include <cmath>

#include "prep/unknowns.h"

namespace lumivo {
namespace {

// Shared by creation and refreshing. The phase and si are set at creation alone, so reuse relies
// on the shape comparison to find them unchanged.
void bind_pure_phase(Unknown& unknown, PurePhase& pure_phase) {
  unknown.pure_phase = &pure_phase;
  unknown.moles = pure_phase.moles;
  unknown.dissolve_only = pure_phase.dissolve_only;
}

/// The solver works with the logarithm of these amounts, so they are never zero.
void set_positive_moles(Unknown& unknown, double moles) {
  unknown.moles = moles > 0 ? moles : MIN_TOTAL;
  unknown.ln_of_moles = std::log(unknown.moles);
}

void bind_end_member(Unknown& unknown, SS& s_s, SSComp& comp) {
  unknown.s_s = &s_s;
  unknown.s_s_comp = &comp;
  // The distance from the first component, so comp must be an element of s_s.comps and not a copy.
  unknown.s_s_comp_index = static_cast<int>(&comp - s_s.comps.data());
  set_positive_moles(unknown, comp.moles);
  // Writes the floor back as well: a component with 0 moles then holds MIN_TOTAL, like its
  // unknown.
  comp.initial_moles = comp.moles = unknown.moles;
  unknown.ss_log10_gamma = comp.log10_lambda;
  unknown.ss_log10_fraction = comp.log10_fraction_x;
  unknown.ss_deriv0 = comp.dn;
  unknown.ss_deriv1 = comp.dnc;
  unknown.ss_deriv2 = comp.dnb;
}

}  // namespace

void create_exchange_unknowns(Exchange& exchange, Model& model) {
  for (const ExchangeComp& comp : exchange.comps) {
    for (const EltCoef& entry : comp.totals) {
      if (!is_site(entry, SpeciesType::exchange)) continue;
      Master& master = *entry.element->master;
      if (master.unknown) continue;
      solve_for(add_unknown(model, UnknownType::exchanger, entry.element->name), master);
    }
  }
  refresh_exchange_unknowns(exchange, model);
}

void refresh_exchange_unknowns(Exchange& exchange, Model& model) {
  for (Unknown& unknown : model.x) {
    if (unknown.type != UnknownType::exchanger) continue;
    unknown.exchange_comp = nullptr;
    // A refreshed unknown still holds its old sum. Components with 0.1 and 0.05 of X give 0.15,
    // and the first of them becomes exchange_comp.
    unknown.moles = 0;
    for (ExchangeComp& comp : exchange.comps) {
      for (const EltCoef& entry : comp.totals) {
        if (entry.element->master != unknown.masters.front()) continue;
        if (!unknown.exchange_comp) unknown.exchange_comp = &comp;
        unknown.moles += entry.coef;
      }
    }
  }
}

void create_pure_phase_unknowns(PpAssemblage& assemblage, Model& model) {
  for (PurePhase& pure_phase : assemblage.pure_phases) {
    Unknown& unknown = add_unknown(model, UnknownType::pure_phase, pure_phase.name);
    unknown.phase = pure_phase.phase;
    unknown.si = pure_phase.si;
    unknown.delta = pure_phase.delta;
    bind_pure_phase(unknown, pure_phase);
    if (!model.pure_phase_unknown) model.pure_phase_unknown = &unknown;
  }
}

void refresh_pure_phase_unknowns(PpAssemblage& assemblage, Model& model) {
  Unknown* unknown = model.pure_phase_unknown;
  for (PurePhase& pure_phase : assemblage.pure_phases) bind_pure_phase(*unknown++, pure_phase);
}

Unknown* find_pure_phase_unknown(Model& model, Name phase_name) {
  // Searches from the back, so of two unknowns for one phase the later is found. On null,
  // for_each_link_of passes over the link.
  for (auto unknown = model.x.rbegin(); unknown != model.x.rend(); ++unknown) {
    if (unknown->type == UnknownType::pure_phase && unknown->phase->name == phase_name) {
      return &*unknown;
    }
  }
  return nullptr;
}

void create_gas_unknown(Store& store, Model& model) {
  model.gas_unknown =
      &add_unknown(model, UnknownType::gas_moles, store.names.string_hsave("gas moles"));
  refresh_gas_unknown(*store.use.gas_phase.ptr, model);
}

void refresh_gas_unknown(GasPhase& gas_phase, Model& model) {
  double moles = 0;
  for (const GasComp& comp : gas_phase.comps) moles += comp.moles;
  set_positive_moles(*model.gas_unknown, moles);
  model.gas_unknown->gas_phase = &gas_phase;
}

void create_solid_solution_unknowns(SSAssemblage& assemblage, Model& model) {
  for (SS& s_s : assemblage.s_s) {
    for (SSComp& comp : s_s.comps) {
      Unknown& unknown = add_unknown(model, UnknownType::solid_solution, comp.name);
      unknown.phase = comp.phase;
      bind_end_member(unknown, s_s, comp);
      if (!model.s_s_unknown) model.s_s_unknown = &unknown;
    }
  }
}

void refresh_solid_solution_unknowns(SSAssemblage& assemblage, Model& model) {
  Unknown* unknown = model.s_s_unknown;
  for (SS& s_s : assemblage.s_s) {
    for (SSComp& comp : s_s.comps) bind_end_member(*unknown++, s_s, comp);
  }
}

}  // namespace lumivo
