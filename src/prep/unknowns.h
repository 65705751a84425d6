#pragma once

#include "prep/model.h"
#include "store/store.h"

// The creation of a model's unknowns, in the order in which they stand in `x`, and the binding of
// those of a reused model to the entities now in use.
namespace lumivo {

/// Appends an unknown. Room for it must have been reserved, since others point into `x`.
inline Unknown& add_unknown(Model& model, UnknownType type, Name description) {
  Unknown& unknown = model.x.emplace_back();
  if (std::vector<std::vector<Master*>>& spares = model.scratch.master_lists; !spares.empty()) {
    unknown.masters = std::move(spares.back());
    spares.pop_back();
  }
  unknown.type = type;
  unknown.number = model.count_unknowns() - 1;
  unknown.description = description;
  return unknown;
}

/// Puts a master into the model as the one that an unknown solves for.
inline void solve_for(Unknown& unknown, Master& master) {
  unknown.masters.push_back(&master);
  master.in_model = MasterIn::in;
  master.unknown = &unknown;
}

/// Converts the concentration lines of a new solution from their units to moles.
void solution_units_to_molality(Store& store, Model& model, Solution& solution);

void create_solution_unknowns(Store& store, Model& model);
void create_exchange_unknowns(Exchange& exchange, Model& model);
void create_surface_unknowns(Store& store, Model& model);
void create_pure_phase_unknowns(PpAssemblage& assemblage, Model& model);
void create_gas_unknown(Store& store, Model& model);
void create_solid_solution_unknowns(SSAssemblage& assemblage, Model& model);
/// Gives the sites that live on an equilibrium phase the amount that goes with that phase.
void match_sites_to_phases(Store& store, Model& model);

/// The unknown of the equilibrium phase of that name, or null.
Unknown* find_pure_phase_unknown(Model& model, Name phase_name);

void refresh_water_unknowns(const Solution& solution, Model& model);
void refresh_pure_phase_unknowns(PpAssemblage& assemblage, Model& model);
void refresh_gas_unknown(GasPhase& gas_phase, Model& model);
void refresh_solid_solution_unknowns(SSAssemblage& assemblage, Model& model);
void refresh_exchange_unknowns(Exchange& exchange, Model& model);
void refresh_surface_unknowns(Messages& msg, Surface& surface, Model& model);

}  // namespace lumivo
