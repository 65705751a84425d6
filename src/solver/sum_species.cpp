/*
 * Turns the solved moles of the species into the totals that describe the solution, the elements
 * and the unknowns. The steps build on each other: the unknowns read the carbon dioxide total of
 * the solution and the totals of the masters, so both are summed first. The calculated values are
 * evaluated last, when all of these are in place.
 */
#include <algorithm>
#include <cmath>

#include "solver/newton_steps.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

void sum_solution(System& sys) {
  double oxygen = 0, co2 = 0, carbon = 0, alkalinity = 0, hydrogen = 0, charge = 0, ions = 0;
  Model& model = sys.model;
  for (const Species* s : model.s_x) {
    if (s->is_sorbed()) continue;
    oxygen += s->moles * s->oxygen_beyond_water();
    co2 += s->moles * s->co2;
    carbon += s->moles * s->carbon;
    alkalinity += s->moles * s->alk;
    hydrogen += s->moles * s->hydrogen_beyond_water();
    charge += s->moles * s->z;
    // Unlike the charge, this does not cancel: 0.1 mol each of Na+ and Cl- give a charge of 0 and
    // 0.2 here.
    ions += std::abs(s->moles * s->z);
  }
  // A layer whose thickness follows the ionic strength shares the moles of water with the solution.
  const Surface* surface = sys.use.surface.ptr;
  if (surface && surface->debye_lengths > 0 && sys.progress.reacting()) {
    // Mass over molar mass: each mole of layer water takes one oxygen and two hydrogens off the
    // totals.
    const double layer_water = model.mass_water_surfaces_x / model.gfw_water;
    oxygen -= layer_water;
    hydrogen -= 2 * layer_water;
  }
  model.total_o_x = oxygen;
  model.total_co2 = co2;
  model.total_carbon = carbon;
  model.total_alkalinity = alkalinity;
  model.total_h_x = hydrogen;
  model.cb_x = charge;
  model.total_ions_x = ions;
}

void sum_masters(System& sys) {
  for (Master* master : sys.db.working_masters()) master->total = master->element_total = 0;
  for (const SpeciesListEntry& entry : sys.model.species_list) {
    entry.master_species->master()->total += entry.species->moles * entry.coef;
  }
  for (const Master* master : sys.db.working_masters()) {
    // Valence states meet in their primary master: 0.001 mol of Fe(2) and 0.002 of Fe(3) make an
    // element total of 0.003.
    if (master->total != 0) master->element->primary->element_total += master->total;
  }
}

void sum_unknowns(Model& model) {
  for (Unknown& x : model.x) {
    switch (x.type) {
      case UnknownType::alkalinity: x.sum_total = model.total_co2; break;
      case UnknownType::charge_balance:
        // When pH or pe balances the charge, `sum_total` keeps the value it had.
        if (&x == model.ph_unknown || &x == model.pe_unknown) break;
        [[fallthrough]];
      case UnknownType::mass_balance:
      case UnknownType::phase_boundary:
      case UnknownType::exchanger:
      case UnknownType::surface:
        x.sum_total = 0;
        for (const Master* master : x.masters) x.sum_total += master->total;
        break;
      default: break;
    }
  }
}

void settle_phases(System& sys) {
  Model& model = sys.model;
  for (Unknown& x : unknowns_from(model, model.pure_phase_unknown)) {
    x.moles = std::max(x.moles, 0.0);
  }
  GasPhase* gas = sys.use.gas_phase.ptr;
  if (model.gas_unknown && gas && gas->type == GasPhaseType::fixed_pressure) {
    gas->total_moles = model.gas_unknown->moles;
    // Ideal gas law: 1 mol at 298.15 K and 1 atm fills about 24.5 L.
    gas->volume = gas->total_moles * R_LITER_ATM * model.tk_x / gas->total_p;
  }
}

}  // namespace

void sum_species(System& sys) {
  Model& model = sys.model;
  const Database& db = sys.db;
  model.ph_x = -db.s_hplus->la;
  model.solution_pe_x = -db.s_eminus->la;
  model.ah2o_x = sys.newton.water_activity(db.s_h2o->la);
  model.density_x = 1;
  // Must precede the sums, which read `moles`. Either gas may be absent from the database.
  for (Species* gas : {db.s_o2, db.s_h2}) {
    if (gas) gas->moles = under(gas->lm) * model.mass_water_aq_x;
  }
  sum_solution(sys);
  sum_masters(sys);
  sum_unknowns(model);
  settle_phases(sys);
  sys.hooks.calculate_values();
}

}  // namespace lumivo
