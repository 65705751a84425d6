/*
 * Completes the species, master species, elements and phases of the database, rewriting their
 * reactions in terms of master species and checking that equations balance. The stages depend on
 * their order: species are numbered and their master links cleared, the masters are linked back,
 * and only then are reactions reduced, since the reduction stops at linked masters. Phases are
 * tidied after the species, whose reactions are substituted into theirs. Most mistakes are
 * reported and passed over, but a species without elements or a reaction ends the run.
 */
#include <algorithm>

#include "input/equation.h"
#include "prep/log_k.h"
#include "prep/redox.h"
#include "prep/tidy_stages.h"
#include "store/formula.h"

namespace lumivo {
namespace {

/// A reaction that takes this many substitutions is taken to be circular.
constexpr int MAX_SUBSTITUTIONS = 20;
constexpr int RECORDS_PER_POLL = 1024;

// Selecting overwrites the reaction's log K and the named terms are added to it, so this order
// must stay; it also lets a repeated tidying start afresh.
void choose_log_k(Database& db, const LogkInput& input, Rxn& rxn) {
  rxn.logk = select_log_k_expression(input.logk);
  add_named_logk_terms(db, rxn.logk, input.add_logk);
}

/// What the balance checks put together, kept from one check to the next for its storage.
struct BalanceCheck {
  static constexpr std::size_t USUAL_TOKENS = 8;
  static constexpr std::size_t USUAL_ELEMENTS = 16;

  Rxn equation;
  EltList elts;

  BalanceCheck() {
    equation.token.reserve(USUAL_TOKENS);
    elts.reserve(USUAL_ELEMENTS);
  }
};

// At the secondary level a primary master also ends the substitution.
enum class MasterLevel { primary, secondary };

/// Substitutes the reactions of the terms until only master species are left.
void reduce_to_masters(Messages& msg, Rxn& rxn, MasterLevel level) {
  const auto is_master = [&](const RxnToken& term) {
    const Species* species = term.species;
    return species && (species->primary || (level == MasterLevel::secondary && species->secondary));
  };
  // Each round replaces one term and searches again from the front, since the substituted reaction
  // may bring in more species that are not masters. The test comes before the substitution, so 19
  // of them can still succeed, while the twentieth ends in the error.
  for (int count = 0; count < MAX_SUBSTITUTIONS; ++count) {
    const auto terms = rxn.terms();
    const auto term = std::ranges::find_if_not(terms, is_master);
    if (term == terms.end()) {
      rxn.combine();
      return;
    }
    if (!term->species) {
      msg.input_error_msg("NULL species pointer for species, %s.", term->name);
      return;
    }
    rxn.add(term->species->rxn, term->coef, true);
  }
  msg.parse_error_msg("Could not reduce equation to %s master species, %s.",
                      level == MasterLevel::primary ? "primary" : "secondary",
                      rxn.token.front().name);
}

/// Writes the species' reaction in master species into `rxn`, in the storage that it has.
void reaction_in_masters(Messages& msg, Species& species, MasterLevel level, Rxn& rxn) {
  rxn.clear();
  // A master is written as itself, -1 and +1, because it is not to be reduced any further.
  if (level == MasterLevel::primary ? species.primary : species.master()) {
    rxn.token.push_back({&species, -1, species.name});
    rxn.token.push_back({&species, 1, species.name});
    return;
  }
  rxn.add(species.rxn, 1, false);
  reduce_to_masters(msg, rxn, level);
}

void complete_species_reactions(Database& db) {
  bool complete = true;
  for (Species* species : db.s) {
    if (species->elts.empty()) {
      db.msg.input_error_msg("Elements in species have not been tabulated, %s.", species->name);
    }
    if (species->rxn.empty()) {
      db.msg.input_error_msg("Reaction for species has not been defined, %s.", species->name);
    } else {
      choose_log_k(db, *species, species->rxn);
    }
    complete = complete && !species->elts.empty() && !species->rxn.empty();
  }
  // Held back until the whole list has been read, so that all incomplete species are named in one
  // run.
  if (!complete) db.msg.fatal_msg("Calculations terminating due to input errors.");
}

/// Appends the tokens up to the first that is no species, as the balance check reads them.
void append_for_check(Rxn& equation, std::span<const RxnToken> tokens) {
  for (const RxnToken& token : tokens) {
    // Ends the whole copy, not just this token, so nothing after the first token without a species
    // is checked.
    if (!token.species) return;
    equation.token.push_back({token.species, token.coef, token.species->name, token.species->z});
  }
}

void number_and_check_species(Database& db) {
  BalanceCheck check;
  int number = 0;
  for (Species* species : db.s) {
    // These links are set again by link_master, so tidy_masters has to follow before a reaction is
    // reduced.
    species->primary = species->secondary = nullptr;
    species->number = number++;
    if (!species->check) continue;
    check.equation.token.clear();
    append_for_check(check.equation, species->rxn.token);
    if (!check_eqn(db, check.equation, EquationKind::association, check.elts)) {
      db.msg.input_error_msg("Equation for species %s does not balance.", species->name);
    }
  }
}

void link_master(Database& db, Master& master, EltList& elts) {
  const std::string_view name = master.element->name;
  // A capital after the first letter suggests a second element: NaCl is refused, while Fe(2)
  // passes. Names in brackets, such as [13C], are exempt.
  if (char_at(name) != '[' && !name.empty() && std::ranges::any_of(name.substr(1), is_upper)) {
    db.msg.input_error_msg(
        "Element or valence name in SOLUTION_MASTER_SPECIES should include only one element, %s.",
        name);
  }
  (master.is_primary ? master.species->primary : master.species->secondary) = &master;
  // The co2 coefficient of each species is later taken from this pointer, so the masters must be
  // linked before that.
  if (name == "C") db.s_co3 = master.species;
  if (!master.gfw_formula) return;
  if (const auto gfw = compute_gfw(db, master.gfw_formula, elts)) {
    master.gfw = *gfw;
  } else {
    db.msg.input_error_msg("Calculating gfw for master species, %s, formula %s.", name,
                           master.gfw_formula);
  }
}

// Only the leading element of the name is looked up, so for Fe(3) this is the number of Fe atoms
// in the species.
double master_element_coefficient(Messages& msg, const Element& element, const Species& species) {
  std::string_view cursor = element.name;
  return elt_list_coef(species.elts, get_elt(msg, cursor).value_or(""));
}

void tidy_masters(Database& db) {
  EltList elts;
  elts.reserve(BalanceCheck::USUAL_ELEMENTS);
  int number = 0;
  for (Master* master : db.master) {
    master->number = number++;
    link_master(db, *master, elts);
  }
  // A separate loop, because the reduction meets species of other masters, and these must all have
  // been linked first.
  for (Master* master : db.master) {
    reaction_in_masters(db.msg, *master->species, MasterLevel::primary, master->rxn_primary);
    master->coef = master_element_coefficient(db.msg, *master->element, *master->species);
  }
}

// A failed lookup is reported but still stored as null, so readers of these two pointers have to
// test them.
void link_element(Database& db, Element& element) {
  const auto link = [&](Master* master) {
    if (!master) db.msg.input_error_msg("No master species for element %s.", element.name);
    return master;
  };
  element.master = link(db.master_bsearch(element.name));
  element.primary = link(db.master_bsearch_primary(element.name));
}

void check_valence_state(Messages& msg, const Master& state) {
  constexpr std::string_view RULE =
      "Every primary master species for a redox element\n\tmust also be a secondary master "
      "species.\n\t";
  // Called only for masters that are not primary; link_master has set the secondary link of their
  // species, so it can be followed without a test.
  const Master* primary = state.species->secondary->element->primary;
  if (!primary) {
    msg.input_error_msg("%sError in definitions related to %s .\n", RULE, state.species->name);
  } else if (!primary->species->secondary) {
    const Name species = primary->species->name;
    const Name element = primary->element->name;
    msg.input_error_msg(
        "%s%s is the primary master species for element %s.\n\tAnother entry in "
        "SOLUTION_MASTER_SPECIES is needed.\n\tDefine species %s as a secondary master species for "
        "a valence state.\n\tFor example: \n\t%s(0)\t%s alk gfw",
        RULE, species, element, species, element, species);
  }
}

/// The balances count master species, of which one may hold several atoms of its element.
void count_in_master_species(Messages& msg, const Species& species, EltCoef& entry) {
  const Master* master = entry.element->master;
  if (!master) {
    msg.input_error_msg("Element in -mole_balance %s not defined for species %s.\n",
                        species.mole_balance, species.name);
    return;
  }
  // For a redox element the divisor comes from the valence state that shares its species.
  if (has_valence_states(*master)) master = master->species->secondary;
  // If the master species holds two atoms of the element, four atoms become a count of 2.
  entry.coef /= master->coef;
}

void tidy_mole_balance(Database& db, Species& species) {
  // From the formula, since an earlier tidying has divided the coefficients.
  EltList& elts = species.mole_balance_elts;
  elts.clear();
  get_secondary_in_species(db, species.mole_balance, 1, elts);
  elt_list_combine(elts);

  species.hydrogen = species.oxygen = 0;
  for (EltCoef& entry : elts) {
    // An element without a primary master takes no part in the sums, and its coefficient is not
    // divided.
    if (!entry.element->primary) continue;
    const Species* component = entry.element->primary->species;
    // Hydrogen and oxygen are summed apart and keep their atom counts, whereas the other elements
    // are turned into counts of master species.
    if (component == db.s_hplus || component == db.s_h3oplus) {
      species.hydrogen += entry.coef;
    } else if (component == db.s_h2o) {
      species.oxygen += entry.coef;
    } else {
      count_in_master_species(db.msg, species, entry);
    }
  }
  if (species.type != SpeciesType::exchange) return;
  const auto sites = std::ranges::find_if(elts, [](const EltCoef& entry) {
    const Master* primary = entry.element->primary;
    return primary && primary->species->type == SpeciesType::exchange;
  });
  // Read after the division above, so the equivalents are in units of the exchange master species.
  if (sites != elts.end()) species.equivalents = sites->coef;
}

const Phase* find_phase_term(const Database& db, std::string_view name) {
  if (const Phase* phase = db.phase_bsearch(name)) return phase;
  return db.phase_bsearch(without_phase_suffix(name));
}

/// Substitutes the reactions of the phases among the terms; answers whether there were any.
bool replace_solids_gases(Database& db, Rxn& rxn) {
  for (int count = 0; count < MAX_SUBSTITUTIONS; ++count) {
    // Token 0 is the phase being tidied, so the search starts behind it. Any other token without a
    // species is taken to name a phase.
    const auto term = std::find_if(rxn.token.begin() + 1, rxn.token.end(),
                                   [](const RxnToken& token) { return !token.species; });
    const Phase* phase = term == rxn.token.end() ? nullptr : find_phase_term(db, term->name);
    // A phase without a reaction cannot be substituted, so it is reported in the same way as an
    // unknown one.
    if (!phase || phase->rxn.empty()) {
      if (term != rxn.token.end()) db.msg.input_error_msg("Phase not found, %s.", term->name);
      rxn.combine();
      return count > 0;
    }
    // Under the phase's own name the term cancels against token 0 of the added reaction.
    const double coef = term->coef;
    *term = phase->rxn.token.front();
    // If the term has coefficient 2 and token 0 of its phase has 1, the term becomes -2 here and
    // the added reaction brings the 2 that cancels it.
    term->coef *= -coef;
    rxn.add_phase(phase->rxn, coef, true);
  }
  db.msg.parse_error_msg("Could not remove all solids and gases from equation, %s.",
                         rxn.token.front().name);
  return true;
}

bool is_balanced(Database& db, const Phase& phase, BalanceCheck& check) {
  // Works on a copy of the view, since reading a token advances it. A formula that cannot be read
  // gives the default charge.
  std::string_view formula = phase.formula;
  const double z = get_token(db.msg, formula).value_or(SpeciesName{}).z;
  Rxn& equation = check.equation;
  equation.token.clear();
  // Token 0 of a phase's reaction has no species, so its formula and charge are entered by hand;
  // append_for_check would stop at it.
  equation.token.push_back({nullptr, phase.rxn.token.front().coef, phase.formula, z});
  append_for_check(equation, phase.rxn_in_species().terms());
  return check_eqn(db, equation, EquationKind::dissociation, check.elts);
}

void reduce_phase(Database& db, Phase& phase) {
  Rxn& rxn = phase.rxn_secondary;
  rxn.clear();
  rxn.add_phase(phase.rxn, 1, false);
  // Solids and gases are replaced before the log K is reversed, while it still has the same
  // direction as those of the phases being added.
  phase.replaced = replace_solids_gases(db, rxn);
  // A phase's log K is that of dissolution, but the reactions substituted are those of formation.
  rxn.reverse_k();
  reduce_to_masters(db.msg, rxn, MasterLevel::secondary);
  rxn.reverse_k();
  phase.sys_total.clear();
}

}  // namespace

void tidy_species_definitions(Database& db, const std::function<void()>& poll_interrupt) {
  complete_species_reactions(db);
  number_and_check_species(db);
  tidy_masters(db);
  int count = 0;
  for (Species* species : db.s) {
    // Polls after every 1024th record, so a short list may finish without a poll.
    if (++count % RECORDS_PER_POLL == 0) poll_interrupt();
    reaction_in_masters(db.msg, *species, MasterLevel::secondary, species->rxn_secondary);
    // This and the next line read the reduced reaction, so they must follow the call above.
    species->alk = calc_alk(db.msg, species->rxn_secondary);
    species->co2 = term_coef(species->rxn_secondary, db.s_co3);
    species->sys_total.clear();
  }
  // The valence check and the mole balances below follow these links, so the elements come first.
  for (Element* element : db.elements) link_element(db, *element);
  for (const Master* master : db.master) {
    if (!master->is_primary) check_valence_state(db.msg, *master);
  }
  for (Species* species : db.s) {
    if (species->mole_balance) tidy_mole_balance(db, *species);
  }
}

void tidy_phase_definitions(Database& db, const std::function<void()>& poll_interrupt) {
  // A phase without a reaction has been reported by its reader.
  int count = 0;
  // A full pass over the phases before any is reduced, because a reduction may substitute the
  // reaction of a phase further down the list and needs its log K and token 0 in their final form.
  for (Phase* phase : db.phases) {
    if (++count % RECORDS_PER_POLL == 0) poll_interrupt();
    if (phase->rxn.empty()) continue;
    choose_log_k(db, *phase, phase->rxn);
    // The null species marks the token as a phase, and the name set below lets it cancel when this
    // reaction is substituted into another.
    phase->rxn.token.front().species = nullptr;
    phase->rxn.token.front().name = phase->name;
  }
  BalanceCheck check;
  for (Phase* phase : db.phases) {
    if (phase->rxn.empty()) continue;
    reduce_phase(db, *phase);
    if (phase->check && !is_balanced(db, *phase, check)) {
      db.msg.input_error_msg("Equation for phase %s does not balance.", phase->name);
    }
  }
}

}  // namespace lumivo
