/*
 * Works out what species and phases contain by valence state, and lists each species under the
 * masters whose balances it enters. The contents come from the secondary reaction and are kept in
 * `sys_total`, which the listing then reads unless the species has its own mole balance.
 */
#include <algorithm>

#include "prep/sums.h"
#include "store/formula.h"

namespace lumivo {
namespace {

/// The content of a reaction in master species, by valence state. It does not depend on the model.
void write_sys_total(Database& db, const Rxn& rxn, EltList& total) {
  // A filled total is reused, so it must be emptied if the reaction changes.
  if (!total.empty()) return;
  for (const RxnToken& term : rxn.terms()) {
    const Master& master = *term.species->master();
    if (!get_secondary_in_species(db, master.element->name, term.coef, total)) {
      db.msg.input_error_msg("Error parsing %s.", master.element->name);
    }
    // The master species of O(-2) is water, which also brings two H(1). For OH-, written as H2O
    // less H+, the sum is 2 - 1 = 1 H(1).
    if (master.element->name == "O(-2)") total.push_back({db.element_h_one, 2 * term.coef});
  }
  elt_list_combine(total);
}

bool is_made_of_water(const Database& db, const Species& species) {
  return std::ranges::all_of(species.rxn_secondary.terms(),
                             [&](const RxnToken& term) { return is_of_water(db, term.species); });
}

}  // namespace

void write_phase_sys_total(Database& db, Phase& phase) {
  write_sys_total(db, phase.rxn_secondary, phase.sys_total);
}

void list_species(Database& db, Model& model, Species& species) {
  const bool by_reaction = species.mole_balance_elts.empty();
  if (by_reaction) write_sys_total(db, species.rxn_secondary, species.sys_total);
  if (is_made_of_water(db, species)) {
    // The zero coefficient keeps the species in the list without adding to a balance.
    model.species_list.push_back({db.s_hplus, &species, 0});
    return;
  }
  if (species.type == SpeciesType::exchange && species.primary) return;

  for (const EltCoef& entry : by_reaction ? species.sys_total : species.mole_balance_elts) {
    const Master* master = entry.element->master;
    if (!master) continue;
    if (!species.is_sorbed()) {
      if (is_of_water(db, master->species)) continue;
      master = master->species->master();
    } else if (master->species->type != species.type) {
      // A sorbed species is listed under its sites, not under the solutes that it holds.
      continue;
    }
    model.species_list.push_back({master->species, &species, master->coef * entry.coef});
  }
}

}  // namespace lumivo
