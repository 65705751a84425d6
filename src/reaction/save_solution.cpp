/*
 * Turns the model's solved state into a stored solution. The scalar results are copied first, then
 * the masters' activities and totals, the activity coefficients and the isotopes. For an initial
 * solution with isotopes, the element totals in the database are divided among the isotopes
 * beforehand, so the masters saved afterwards already carry the split. Saving is not read-only: it
 * also changes totals and activities in the database.
 */
#include <cmath>

#include "prep/gamma_species.h"
#include "reaction/save.h"

namespace lumivo {
namespace {

/// Hydrogen and oxygen have totals of their own, and sites stay with their solids.
bool is_solute_master(const Database& db, const Master& master) {
  // The comparison relies on the order of the enumerators: types listed before `exchange` count as
  // dissolved.
  return master.species->type < SpeciesType::exchange && !is_element_of_water(db, master);
}

void set_minor_isotope(const MasterIsotope& isotope, const Master& primary) {
  if (!isotope.master) return;
  isotope.master->total = isotope.moles;
  // The activity is lowered by the isotope's share: 0.001 mol against a primary total of 0.1 gives
  // a share of 0.01, so `la` ends 2 below the primary's. Without a positive primary total the
  // share is 1 and `la` equals the primary's. The caller passes positive moles only, which keeps
  // the logarithm finite.
  const double share = primary.total > 0 ? isotope.moles / primary.total : 1;
  isotope.master->species->la = primary.species->la + std::log10(share);
}

/// What the minor isotopes have taken comes out of every valence state in proportion.
void set_major_isotope(const Database& db, const MasterIsotope& isotope, const Master& primary) {
  if (!is_solute_master(db, primary)) return;
  // With no element total there is nothing to scale and the division below is impossible, so the
  // whole amount goes to one master.
  if (!(primary.element_total > 0)) {
    primary.species->master()->total = isotope.moles;
    return;
  }
  for (Master* master : db.working_masters()) {
    if (master->element->primary == &primary) {
      // With an element total of 2 and 1.8 mol of the major isotope, valence states of 1.5 and 0.5
      // become 1.35 and 0.45. The loop leaves `element_total` alone, so the factor is the same for
      // each state.
      master->total *= isotope.moles / primary.element_total;
    }
  }
}

/// Splits the elements of an initial solution into their isotopes.
void split_into_isotopes(Database& db) {
  for (const MasterIsotope* isotope : db.master_isotope) {
    if (!(isotope->moles > 0) || !isotope->elt || !isotope->elt->primary) continue;
    db.work_with(*isotope->elt->primary);
    if (isotope->master) db.work_with(*isotope->master);
    if (isotope->minor_isotope) {
      set_minor_isotope(*isotope, *isotope->elt->primary);
    } else {
      set_major_isotope(db, *isotope, *isotope->elt->primary);
    }
  }
}

void save_summary(const Model& model, Solution& solution) {
  solution.description = model.description_x;
  solution.tc = model.tc_x;
  solution.ph = model.ph_x;
  solution.solution_pe = model.solution_pe_x;
  solution.mu = model.mu_x;
  solution.ah2o = model.ah2o_x;
  solution.density = model.density_x;
  solution.total_h = model.total_h_x;
  solution.total_o = model.total_o_x;
  solution.cb = model.cb_x;
  solution.mass_water = model.mass_water_aq_x;
  solution.total_alkalinity = model.total_alkalinity;
}

void save_masters(Database& db, Solution& solution) {
  solution.master_activity.clear();
  solution.totals.clear();
  for (Master* master : db.working_solutes()) {
    // The activity is kept even when the total below proves too small to list.
    if (master->in_model != MasterIn::not_in) {
      solution.master_activity.push_back({master->element, master->species->la});
    }
    // A negligible total is dropped from the record and also zeroed in the database, so both agree
    // afterwards.
    if (master->total <= MIN_TOTAL) {
      master->total = 0;
      master->element_total = 0;
      continue;
    }
    solution.totals.push_back({.description = master->element->name,
                               .element = master->element,
                               .moles = master->total,
                               .input_conc = master->total,
                               .units = db.moles_per_kilogram_string,
                               .n_pe = 0});
  }
}

void save_gammas(System& sys, Solution& solution) {
  solution.species_gamma.clear();
  // The list is emptied before this test, so a reused slot keeps no coefficients from an earlier
  // save.
  if (!sys.db.brine.active()) return;
  for (Species* species : species_with_gammas(sys.db, sys.model)) {
    if (species->lg != 0) solution.species_gamma.push_back({species, species->lg});
  }
}

void save_isotopes(const System& sys, Solution& solution) {
  if (sys.model.isotopes_x.empty()) return solution.isotopes.clear();
  solution.isotopes = sys.model.isotopes_x;
  for (Isotope& isotope : solution.isotopes) {
    if (!isotope.master) continue;
    // Hydrogen and oxygen isotopes are counted against the water itself. With `gfw_water` at
    // 0.018, 1 kg of water is about 55.6 mol, giving 111.1 mol of hydrogen and 55.6 mol of oxygen.
    const double water_moles = sys.model.mass_water_aq_x / sys.model.gfw_water;
    if (isotope.master->species == sys.db.s_hplus) {
      isotope.total = 2 * water_moles;
    } else if (isotope.master->species == sys.db.s_h2o) {
      isotope.total = water_moles;
    } else {
      isotope.total = isotope.master->total;
    }
  }
}

}  // namespace

Solution& xsolution_save(System& sys, int n_user) {
  Solution& solution = sys.entities.solution.slot(n_user);
  // What was saved before already has the default couple alone.
  if (solution.new_def || solution.pe.size() != 1) pe_data_reset(sys.db, solution.pe);
  solution.default_pe = 0;
  solution.new_def = false;
  solution.units = sys.db.moles_per_kilogram_string;

  save_summary(sys.model, solution);
  // Must precede `save_masters`, which reads the totals and activities that the split changes.
  if (sys.model.initial_solution_isotopes) split_into_isotopes(sys.db);
  save_masters(sys.db, solution);
  save_gammas(sys, solution);
  save_isotopes(sys, solution);
  return solution;
}

}  // namespace lumivo
