/*
 * Turns the totals of the solution in use into unknowns of the model and ties the masters to them.
 * An accepted line gets a mass-balance unknown, its masters are expressed through the first of
 * them, and its name may give the unknown a role such as alkalinity or pH. A charge or phase
 * condition on the line then replaces the type of equation. Alkalinity is settled only after the
 * last line, because its variable depends on whether carbon and pH have unknowns of their own. The
 * unknowns for water come after that, and for reacting states they include charge, hydrogen and
 * oxygen.
 */
#include <algorithm>

#include "prep/redox.h"
#include "prep/unknowns.h"

namespace lumivo {
namespace {

// Only `text` is folded to lower case, so `lower` must be given in lower case or it will not
// match.
bool contains_nocase(std::string_view text, std::string_view lower) {
  const auto same = [](char a, char b) { return to_lower(a) == b; };
  return std::search(text.begin(), text.end(), lower.begin(), lower.end(), same) != text.end();
}

/// The valence states of an element, that of its primary species first.
void list_valence_states(Database& db, Master& primary, std::vector<Master*>& masters) {
  const std::span<Master* const> states = valence_states(db, primary);
  if (states.empty()) {
    masters.push_back(&primary);
  } else if (!primary.species->secondary) {
    // After this error the list stays empty; `enter_masters` then has nothing to do and
    // `choose_alkalinity_variable` returns early.
    db.msg.input_error_msg(
        "Master species for valence states of element %s are not correct.\n\tPossibly related to "
        "master species for %s.",
        primary.element->name, states.front()->element->name);
  } else {
    masters.reserve(states.size());
    masters.push_back(primary.species->secondary);
    for (Master* state : states) {
      // A state whose species is also a primary species is the one already put in front. With Fe
      // and Fe(2) both on Fe+2, the list becomes Fe(2), Fe(3).
      if (!state->species->primary) masters.push_back(state);
    }
  }
}

/// The masters whose totals a concentration line stands for.
void list_masters(Database& db, Master& first, std::string_view further_words,
                  std::vector<Master*>& masters) {
  // A primary master brings in all valence states of its element. Otherwise the line itself names
  // the states, as in "Fe(2) Fe(3)", and a further word that is no master is passed over.
  if (first.species->primary == &first) {
    list_valence_states(db, first, masters);
    return;
  }
  masters.push_back(&first);
  while (const Token word = copy_token(further_words)) {
    if (Master* master = db.master_bsearch(word.text)) masters.push_back(master);
  }
}

bool may_enter_model(Database& db, const Master& master) {
  if (master.species == db.s_h2o) {
    db.msg.input_error_msg(
        "Can not enter concentration data for O(-2),\n\tdissolved oxygen is O(0),\n\tfor mass of "
        "water, use -water identifier.");
    return false;
  }
  // A master that an earlier line has entered is refused, since two totals would then claim it.
  // The electron and the hydrogen ion are exempt from this test.
  if (master.in_model != MasterIn::not_in && master.species != db.s_eminus &&
      master.species != db.s_hplus) {
    db.msg.input_error_msg("Analytical data entered twice for %s.", master.species->name);
    return false;
  }
  return true;
}

// The first master carries the unknown and the others are rewritten in terms of it through the
// redox couple. For a carbon line listing C(4) and C(-4), C(4) becomes `in` and C(-4) `rewritten`.
// The pointer to the unknown is set even on a master that is then refused.
void enter_masters(Database& db, Unknown& unknown, const Rxn& couple) {
  for (Master* master : unknown.masters) {
    master->unknown = &unknown;
    if (!may_enter_model(db, *master)) continue;
    const Master& first = *unknown.masters.front();
    master->in_model = master == &first ? MasterIn::in : MasterIn::rewritten;
    master->redox_rxn = &couple;
    express_through(db.msg, *master, first);
  }
}

/// Gives an unknown a role that only one can have.
bool take_role(Messages& msg, Unknown*& holder, Unknown& unknown, std::string_view role) {
  // The first holder keeps the role. A later claimant is reported and remains an ordinary unknown.
  if (holder) {
    msg.input_error_msg("%s entered more than once.", role);
    return false;
  }
  holder = &unknown;
  return true;
}

// The name must match as a whole except for alkalinity, where "alk" anywhere in it is enough. A
// line for C(-4) alone does not take the carbon role, so alkalinity can still fix C(4) beside it.
// Roles have to be assigned before the charge condition, because `fix_by_charge` looks at
// `ph_unknown`.
void assign_role(Messages& msg, Model& model, Unknown& unknown, std::string_view name) {
  if (contains_nocase(name, "alk")) {
    if (take_role(msg, model.alkalinity_unknown, unknown, "Alkalinity")) {
      unknown.type = UnknownType::alkalinity;
    }
  } else if (equal_nocase(name, "c") || equal_nocase(name, "c(4)")) {
    take_role(msg, model.carbon_unknown, unknown, "Carbon");
  } else if (equal_nocase(name, "h(1)")) {
    take_role(msg, model.ph_unknown, unknown, "pH");
  } else if (equal_nocase(name, "e")) {
    take_role(msg, model.pe_unknown, unknown, "pe");
  }
}

void fix_by_charge(Store& store, Model& model, Unknown& unknown) {
  if (model.charge_balance_unknown) {
    store.msg.input_error_msg("Charge balance specified for more than one species.");
    return;
  }
  unknown.type = UnknownType::charge_balance;
  model.charge_balance_unknown = &unknown;
  // When pH is the variable, the target of the equation is the charge imbalance of the solution,
  // not the amount on the line. Another element keeps its entered moles here.
  if (model.ph_unknown == &unknown) unknown.moles = store.use.solution.ptr->cb;
}

void fix_by_phase(Database& db, Model& model, Unknown& unknown, Conc& line) {
  line.phase = db.phase_bsearch(line.equation_name);
  if (!line.phase) db.msg.input_error_msg("Expected a mineral name, %s.", line.equation_name);
  unknown.type = UnknownType::phase_boundary;
  unknown.phase = line.phase;
  unknown.si = line.phase_si;
  // Several lines may be fixed by phases, but the model records only the first of them here.
  if (!model.solution_phase_boundary_unknown) model.solution_phase_boundary_unknown = &unknown;
}

/// Whether a line gets an unknown. That of a minor isotope is at first only a ratio.
bool accept_line(Store& store, const Model& model, const Conc& line, std::string_view name,
                 const Master* master) {
  // This test precedes the one for a positive concentration, so a ratio that is zero or negative
  // is stored too.
  if (master && master->is_minor_isotope && store.progress.state == State::initial_solution &&
      !model.initial_solution_isotopes) {
    if (MasterIsotope* isotope = store.db.master_isotope.search(name)) {
      isotope->ratio = line.input_conc;
    }
    return false;
  }
  // The lines for pH and pe pass with zero or negative values, because these are not amounts. For
  // other lines the negated comparison also turns away a value that is not a number.
  if (!(line.input_conc > 0) && name != "H(1)" && name != "E") return false;
  if (!master) {
    store.msg.warning_msg("Master species not in data base for %s, skipping element.",
                          line.description);
    return false;
  }
  if (master->type != SpeciesType::aqueous) {
    store.msg.warning_msg("Only aqueous concentrations are allowed in solution data, ignoring %s.",
                          line.description);
    return false;
  }
  return true;
}

void create_line_unknown(Store& store, Model& model, Conc& line) {
  Database& db = store.db;
  std::string_view words = line.description;
  // `copy_token` takes the name off `words`; what remains is what `list_masters` reads as further
  // valence states.
  const std::string_view name = copy_token(words).text;
  Master* master = line.element ? line.element->master : db.master_bsearch(name);
  if (!accept_line(store, model, line, name, master)) return;

  // Masters and roles keep the address of this unknown, so adding later unknowns must not move it.
  Unknown& unknown = add_unknown(model, UnknownType::mass_balance, line.description);
  unknown.conc_description = line.description;
  unknown.moles = line.moles;
  list_masters(db, *master, words, unknown.masters);
  enter_masters(db, unknown, couple_rxn(model, line.n_pe));
  assign_role(store.msg, model, unknown, name);

  if (!line.equation_name) return;
  if (contains_nocase(first_token(line.equation_name).text, "charge")) {
    fix_by_charge(store, model, unknown);
  } else {
    fix_by_phase(db, model, unknown, line);
  }
}

/// The alkalinity fixes carbon when that is not given, and else the pH.
void choose_alkalinity_variable(Store& store, Model& model) {
  Unknown& alkalinity = *model.alkalinity_unknown;
  if (alkalinity.masters.empty()) return;
  Master* variable = nullptr;
  // Alkalinity on its own solves for the secondary master of its species, C(4). With carbon given
  // as well, it solves for pH instead. With both carbon and a pH unknown present there is no
  // variable left for it, which is an error.
  if (!model.carbon_unknown) {
    variable = alkalinity.master_species().secondary;
    if (!variable) {
      store.msg.input_error_msg(
          "Error in definition of Alkalinity in SOLUTION_MASTER_SPECIES and SOLUTION_SPECIES.\n\t"
          "Alkalinity master species should be same as master species for C(4).");
      return;
    }
  } else if (!model.ph_unknown) {
    store.msg.report("\npH will be adjusted to obtain desired alkalinity.\n\n");
    // The same unknown now serves as alkalinity and as pH: its first master becomes that of H+,
    // while its equation remains the alkalinity sum.
    model.ph_unknown = &alkalinity;
    variable = store.db.s_hplus->secondary;
    alkalinity.masters.front() = variable;
    alkalinity.description = store.names.string_hsave("H(1)");
  } else {
    store.msg.input_error_msg(
        "pH adjustment is needed for alkalinity but charge balance or a phase boundary was also "
        "specified.");
    return;
  }
  variable->in_model = MasterIn::in;
  variable->unknown = &alkalinity;
}

void check_alkalinity(Messages& msg, const Model& model) {
  if (model.ph_unknown && model.ph_unknown == model.charge_balance_unknown) {
    msg.input_error_msg("pH adustment can not attain charge balance when alkalinity is fixed.");
  }
  // `assign_role` set this type, but a charge or phase condition on the same line has overwritten
  // it if the two now differ.
  if (model.alkalinity_unknown->type != UnknownType::alkalinity) {
    msg.input_error_msg(
        "Alkalinity can not be used with charge balance or solution phase boundary constraints.");
  }
}

void create_water_unknowns(Store& store, Model& model) {
  const Database& db = store.db;
  const auto add = [&](UnknownType type, std::string_view description) -> Unknown& {
    return add_unknown(model, type, store.names.string_hsave(description));
  };
  const auto add_variable = [&](UnknownType type, std::string_view description, Master& master) {
    master.unknown = &add(type, description);
    master.unknown->masters.push_back(&master);
    return master.unknown;
  };

  // An active brine model gets no ionic-strength unknown here, so code that uses `mu_unknown` as a
  // reference has to run only without one.
  if (!db.brine.active()) model.mu_unknown = &add(UnknownType::ionic_strength, "Mu");
  model.ah2o_unknown = add_variable(UnknownType::water_activity, "A(H2O)", *db.s_h2o->primary);
  if (!store.progress.reacting()) return;

  // One unknown takes both roles: the pH is its variable and the charge balance its equation.
  model.ph_unknown = model.charge_balance_unknown =
      add_variable(UnknownType::charge_balance, "pH", *db.s_hplus->primary);
  // The mass of hydrogen fixes the redox state.
  model.pe_unknown = model.mass_hydrogen_unknown =
      add_variable(UnknownType::mass_hydrogen, "Hydrogen", *db.s_eminus->primary);
  model.mass_oxygen_unknown = &add(UnknownType::mass_oxygen, "Oxygen");
  // The master of water is listed here, but its own `unknown` keeps pointing at the water activity
  // set above.
  model.mass_oxygen_unknown->masters.push_back(db.s_h2o->primary);
  refresh_water_unknowns(*store.use.solution.ptr, model);
}

}  // namespace

void create_solution_unknowns(Store& store, Model& model) {
  for (Conc& line : store.use.solution.ptr->totals) create_line_unknown(store, model, line);
  if (model.alkalinity_unknown) choose_alkalinity_variable(store, model);
  create_water_unknowns(store, model);
  if (model.alkalinity_unknown) check_alkalinity(store.msg, model);
}

void refresh_water_unknowns(const Solution& solution, Model& model) {
  model.ph_unknown->moles = solution.cb;
  // Hydrogen is counted beyond what water would hold, the combination that
  // `collect_hydrogen_and_oxygen` sums over the species. 111 mol H with 55.5 mol O gives 0, and
  // another 0.001 mol O2 gives -0.004. The three unknowns must already exist, as they do after
  // `create_water_unknowns` in a reacting state.
  model.mass_hydrogen_unknown->moles = solution.total_h - 2 * solution.total_o;
  model.mass_oxygen_unknown->moles = solution.total_o;
}

}  // namespace lumivo
