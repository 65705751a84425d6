/*
 * Completes the definitions after input has been read, in an order that lets later steps rely on
 * earlier ones. A changed database is sorted and tidied first, because reactants look up their
 * phases in it; then come the reactants, solutions and isotopes. Most steps only count their
 * errors, so that one run can report many, and the check at the end stops the calculation if there
 * were some.
 */
#include "prep/tidy.h"

#include <algorithm>
#include <array>

#include "prep/log_k.h"
#include "prep/tidy_brine.h"
#include "prep/tidy_stages.h"
#include "store/constants.h"
#include "store/formula.h"

namespace lumivo {
namespace {

constexpr std::array DATABASE_BLOCKS = {
    Block::solution_species,
    Block::solution_master_species,
    Block::phases,
    Block::exchange_species,
    Block::exchange_master_species,
    Block::surface_species,
    Block::surface_master_species,
    Block::rates,
    Block::llnl_aqueous_model_parameters,
    Block::named_expressions,
    Block::isotopes,
    Block::calculate_values,
    Block::isotope_ratios,
    Block::isotope_alphas,
    Block::pitzer,
    Block::sit,
};

// The database keyword counts only in simulation 0, whereas a block from the list above makes a
// new model in whichever simulation it appears.
bool defines_new_model(const KeywordCounts& keywords, int simulation) {
  return (simulation == 0 && keywords.has(Block::database)) ||
         std::ranges::any_of(DATABASE_BLOCKS, [&](Block block) { return keywords.has(block); });
}

void tidy_database(Database& db, Model& model, const KeywordCounts& keywords,
                   const std::function<void()>& poll_interrupt) {
  ++db.revision;
  // The old model is released before the lists that it was built from are sorted and redefined.
  release_model(db, model);
  db.s.sort();
  db.master_sort();
  db.elements.sort();
  db.phases.sort();
  if (keywords.has(Block::named_expressions)) tidy_named_expressions(db);
  tidy_species_definitions(db, poll_interrupt);
  tidy_phase_definitions(db, poll_interrupt);
  mark_minor_isotopes(db);
  mark_isotopic_waters(db);
  db.list_working_masters();
  // The molar mass is scaled from grams to kilograms, so about 18 g/mol is stored as about 0.018.
  // If the formula yields no mass, the result is 0.
  model.gfw_water = model.formula_gfw_water = KG_PER_GRAM * compute_gfw(db, "H2O").value_or(0);
}

// Surface sites, phase assemblages and solid solutions are tidied again after a database change
// even if their own blocks were not read. The remaining reactants are handled only when their
// keyword was read.
void tidy_reactants(Store& store, Model& model, const KeywordCounts& keywords, bool new_model) {
  if (new_model || keywords.has(Block::surface)) tidy_surface_sites(store);
  if (keywords.has(Block::inverse_modeling)) {
    tidy_inverse_definitions(store);
    // Makes the next calculation prepare its model afresh instead of reusing the last one.
    model.last_model.force_prep = true;
  }
  if (keywords.has(Block::gas_phase)) tidy_gas_phases(store);
  if (new_model || keywords.has(Block::equilibrium_phases)) tidy_pp_assemblages(store);
  if (new_model || keywords.has(Block::solid_solutions)) tidy_s_s_assemblages(store);

  // Before the links, so that sites may live on any reactant of a number range.
  const auto always = [](const Entity&) { return true; };
  Entities& entities = store.entities;
  if (keywords.has(Block::reaction)) complete_and_copy(entities.irrev, always);
  if (keywords.has(Block::kinetics)) complete_and_copy(entities.kinetics, always);
  if (keywords.has(Block::reaction_temperature)) complete_and_copy(entities.temperature, always);

  if (keywords.has(Block::exchange)) tidy_exchangers(store);
  if (keywords.has(Block::surface)) tidy_surface_links(store);
}

void check_water(Database& db) {
  Messages& msg = db.msg;
  if (!db.s_h2o) {
    ++msg.input_error;
    // Ends the stage at once, since the checks below dereference the species.
    msg.fatal_msg("H2O not defined.");
  }
  if (!db.s_h2o->primary) msg.input_error_msg("H2O, primary master species for O, not defined.");
  if (!db.s_h2o->secondary) {
    msg.input_error_msg("H2O, secondary master species for O(-2), not defined.");
  }
}

void check_hydrogen_ion(Database& db) {
  Messages& msg = db.msg;
  // H3O+ takes the place of H+ if H+ is missing or both pointers name one species. Clearing
  // `s_h3oplus` in the same step means that the test for both, further down, fires only for two
  // distinct species. If neither is defined, the result stays null and the next test catches it.
  if (!db.s_hplus || db.s_hplus == db.s_h3oplus) db.s_hplus = std::exchange(db.s_h3oplus, nullptr);
  if (!db.s_hplus) {
    ++msg.input_error;
    msg.fatal_msg("Neither H+ nor H3O+ are defined in solution_species.");
  }
  if (db.s_h3oplus) {
    ++msg.input_error;
    msg.fatal_msg("Can not define both H+ and H3O+ in solution_species.");
  }
  if (!db.s_hplus->primary) msg.input_error_msg("H3O+, primary master species for H, not defined.");
  if (!db.s_hplus->secondary) {
    msg.input_error_msg("H3O+, secondary master species for H(1), not defined.");
  }
}

void check_redox_species(Database& db) {
  Messages& msg = db.msg;
  if (!db.s_eminus) {
    msg.input_error_msg("e- not defined in solution_species.");
  } else if (!db.s_eminus->primary) {
    msg.input_error_msg("e-, primary master species for E-, not defined.");
  }
  // A Pitzer model without pe needs neither dissolved H2 nor O2, though the electron is still
  // checked above.
  if (db.brine.pitzer_model && !db.brine.pitzer_pe) return;
  if (!db.s_h2) msg.input_error_msg("H2(aq) not defined in solution_species.");
  if (!db.s_o2) msg.input_error_msg("O2(aq) not defined in solution_species.");
}

}  // namespace

void tidy_model(Store& store, Model& model, const KeywordCounts& keywords) {
  Database& db = store.db;
  Messages& msg = store.msg;
  const bool new_model = defines_new_model(keywords, store.progress.simulation);
  const bool new_solution = keywords.has(Block::solution) || keywords.has(Block::solution_spread);
  const bool new_punch = keywords.has(Block::selected_output) || keywords.has(Block::user_punch);

  if (new_model) tidy_database(db, model, keywords, store.hooks.poll_interrupt);
  tidy_reactants(store, model, keywords, new_model);
  if (new_solution) {
    number_new_solutions(store);
    tidy_solution_isotopes(store);
  }
  if (new_model) {
    tidy_isotope_definitions(db);
    if (db.brine.pitzer_model) pitzer_tidy(store);
    if (db.brine.sit_model) sit_tidy(store);
  }
  // The hook is skipped once an input error has been counted, as the definitions it would work on
  // may be incomplete.
  if (msg.input_error == 0 && (new_punch || new_model)) store.hooks.tidy_punch();
  if (new_solution) tidy_solution_definitions(store);

  check_water(db);
  check_hydrogen_ion(db);
  check_redox_species(db);
  // `write_sys_total` adds this element for the hydrogen of water, so it must be set before
  // contents are compiled.
  db.element_h_one = &db.element_store("H(1)");
  if (msg.input_error > 0 || msg.parse_error > 0) {
    msg.fatal_msg("Calculations terminating due to input errors.");
  }
}

}  // namespace lumivo
