/*
 * Expresses reactions through the valence states that the model solves for. Masters marked as
 * rewritten are replaced by their model reactions, pass after pass, until none is left; the
 * electrons this brings in are replaced by the reaction of the master's redox couple, except in
 * mass balances. The couples in pe_x must therefore be resolved before other reactions are reduced
 * with them. During the iterations switch_bases may choose another valence state to solve for,
 * which makes the model reactions stale until reprep has rebuilt them.
 */
#include "prep/redox.h"

#include <algorithm>

#include "prep/prep.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

// The last pass must find nothing to replace, so at most 19 passes can replace something before
// the reduction counts as failed.
constexpr int MAX_PASSES = 20;
/// Log units by which another valence state must dominate before it is solved for.
constexpr double SWITCH_MARGIN = 10;

/// Answers whether anything was replaced. With a null `electron` no couple is applied.
bool replace_rewritten_masters(Rxn& rxn, const Species* electron) {
  // Terms added below lie beyond this count and wait for the next pass. The first token, which
  // names the species of the reaction, is not replaced.
  const std::size_t count = rxn.token.size();
  for (std::size_t i = 1; i < count; ++i) {
    const Master* master = rxn.token[i].species->secondary;
    if (!master || master->in_model != MasterIn::rewritten) continue;
    const double coef = rxn.token[i].coef;
    rxn.add(master->rxn_model, coef, false);
    const double electrons = electron ? term_coef(master->rxn_model, electron) : 0;
    // Electrons per mole of the master times its coefficient: 8 electrons and a coefficient of 2
    // add the couple 16 times.
    if (!equal(electrons, 0, COEF_TOLERANCE)) rxn.add(*master->redox_rxn, electrons * coef, false);
  }
  if (rxn.token.size() == count) return false;
  rxn.combine();
  return true;
}

bool replace_until_settled(Rxn& rxn, const Species* electron) {
  for (int pass = 0; pass < MAX_PASSES; ++pass) {
    if (!replace_rewritten_masters(rxn, electron)) return true;
  }
  return false;
}

/// H(0) and O(0) follow the default couple unless the solution gives them.
void rewrite_water_valence_states(const Database& db) {
  for (const Master* primary : {db.s_hplus->primary, db.s_h2o->primary}) {
    for (Master* state : valence_states(db, *primary)) {
      if (state->in_model != MasterIn::not_in || state->species == primary->species) continue;
      state->in_model = MasterIn::rewritten;
      state->redox_rxn = primary->redox_rxn;
    }
  }
}

// Reads a name such as Fe(2)/Fe(3) as two masters, writes the first in terms of the second and
// solves for the electron. A name without a slash, other than pe, has no second master and is
// fatal. The fallback is the plain electron reaction.
void write_half_reaction(Database& db, PeData& couple, Name fallback_name) {
  const std::string_view name = couple.name;
  if (equal_nocase(name, "pe")) {
    couple.rxn = db.s_eminus->rxn;
    return;
  }
  const std::size_t slash = name.find('/');
  const Master* first = db.master_bsearch(name.substr(0, slash));
  const Master* second = slash == name.npos ? nullptr : db.master_bsearch(name.substr(slash + 1));
  if (!first || !second) {
    db.msg.fatal_msg("Can not find master species for redox couple, %s.", name);
  }
  if (!rewrite_master_to_secondary(db.msg, *first, *second, couple.rxn) ||
      !couple.rxn.swap(db.msg, "e-")) {
    couple.rxn = db.s_eminus->rxn;
  } else if (!is_in_model(couple.rxn)) {
    db.msg.warning_msg("Analytical data missing for redox couple, %s\n\t Using pe instead.", name);
    couple.rxn = db.s_eminus->rxn;
    couple.name = fallback_name;
  }
}

void reduce_couple(Database& db, Model& model, PeData& couple) {
  // The couple's own reaction may be substituted into the one being reduced.
  Rxn& rxn = model.scratch.rxn;
  // Works on a copy, so a reduction that fails halfway leaves the couple's reaction untouched.
  rxn = couple.rxn;
  rxn.combine();
  if (reduce_to_model_species(db, rxn, OnFailure::warning)) {
    couple.rxn = rxn;
    return;
  }
  db.msg.warning_msg(
      "Could not rewrite redox couple equation for %s\n\t Possibly missing data for one of the "
      "redox states.",
      couple.name);
  db.msg.warning_msg("Using pe instead of %s.", couple.name);
  // The first couple has its turn before the others, so the one copied here has already been
  // through reduction.
  couple = model.pe_x.front();
}

}  // namespace

std::span<Master* const> valence_states(const Database& db, const Master& primary) {
  // Relies on number being the primary's position in db.master and on its valence states following
  // without a gap. An element without any gives an empty span.
  const auto first = db.master.begin() + primary.number + 1;
  const auto last = std::find_if(first, db.master.end(), [&](const Master* master) {
    return master->element->primary != &primary;
  });
  return {first, last};
}

double term_coef(const Rxn& rxn, const Species* species) {
  for (const RxnToken& term : rxn.terms()) {
    if (term.species == species) return term.coef;
  }
  return 0;
}

bool is_in_model(const Rxn& rxn) {
  for (const RxnToken& term : rxn.terms()) {
    if (!is_model_term(*term.species)) return false;
  }
  return true;
}

const Rxn& couple_rxn(const Model& model, int index) {
  return model.pe_x[index >= 0 && index < isize(model.pe_x) ? index : model.default_pe_x].rxn;
}

// With a primary species as first, rxn_model keeps the primary reaction it was reset to. A failed
// rewrite is recorded as an input error, on which prep and reprep stop later.
void express_through(Messages& msg, Master& master, const Master& first) {
  if (first.species->primary) return;
  if (&master == &first) {
    master.rxn_model = master.species->rxn_secondary;
  } else {
    rewrite_master_to_secondary(msg, master, first, master.rxn_model);
  }
}

bool rewrite_master_to_secondary(Messages& msg, const Master& master, const Master& through,
                                 Rxn& rxn) {
  const Master* primary = master.element->primary;
  if (!primary || primary != through.element->primary) {
    msg.input_error_msg("All redox states must be for the same element. %s\t%s.",
                        master.element->name, through.element->name);
    return false;
  }
  const double coef = term_coef(master.rxn_primary, primary->species);
  const double through_coef = term_coef(through.rxn_primary, primary->species);
  if (equal(coef, 0, COEF_TOLERANCE) || equal(through_coef, 0, COEF_TOLERANCE)) {
    msg.input_error_msg(
        "One of these equations does not contain master species for element, %s or %s.",
        master.species->name, through.species->name);
    return false;
  }
  rxn = master.rxn_primary;
  // Cancels the primary species: with coefficients 2 and 1 the factor is -2, and 2 - 2 * 1 leaves
  // 0. The checks above also keep the division from meeting a zero.
  rxn.add(through.rxn_primary, -coef / through_coef, true);
  return true;
}

// The order matters: is_in_model needs the states of H and O marked first, and a reduction may
// substitute any couple of pe_x, so all half reactions are written before one is reduced.
void resolve_redox_couples(Database& db, Model& model) {
  rewrite_water_valence_states(db);
  for (PeData& couple : model.pe_x) write_half_reaction(db, couple, model.pe_x.front().name);
  for (PeData& couple : model.pe_x) reduce_couple(db, model, couple);
}

bool reduce_to_model_species(Database& db, Rxn& rxn, OnFailure on_failure) {
  if (replace_until_settled(rxn, db.s_eminus)) return true;
  const std::string text = sformat(
      "Could not reduce equation to primary and secondary species that are in the model\n\t "
      "Species: %s.",
      rxn.token.front().name);
  if (on_failure == OnFailure::error) {
    db.msg.input_error_msg("%s", text);
  } else {
    db.msg.warning_msg("%s", text);
  }
  return false;
}

void reduce_to_balance_species(Database& db, Rxn& rxn) {
  if (replace_until_settled(rxn, nullptr)) return;
  db.msg.error_msg(
      "Could not reduce equation to primary and secondary species that are in the model, %s.",
      rxn.token.front().name);
}

bool switch_bases(Store& store, Model& model) {
  bool switched = false;
  for (Unknown& unknown : model.x) {
    std::vector<Master*>& masters = unknown.masters;
    if (unknown.type != UnknownType::mass_balance || masters.size() < 2) continue;
    std::size_t best = 0;
    // The bar rises with each better candidate, so the highest wins. From -20 the bar is -10: -9
    // passes it, then -8 passes -9 and is chosen, while -10.5 would change nothing.
    double la_to_beat = unknown.master_species().la + SWITCH_MARGIN;
    for (std::size_t j = 1; j < masters.size(); ++j) {
      const double la = masters[j]->species->lm + masters[j]->species->lg;
      if (la > la_to_beat) {
        best = j;
        la_to_beat = la;
      }
    }
    if (best == 0) continue;

    // The front master is the one solved for, so position and in_model must change together; the
    // old one is now replaced in reactions like the other rewritten states.
    std::swap(masters[0], masters[best]);
    masters[0]->in_model = MasterIn::in;
    masters[best]->in_model = MasterIn::rewritten;
    unknown.master_species().la = la_to_beat;
    store.msg.log("Switching bases to %s.\tIteration %d\n", unknown.master_species().name,
                  model.iterations);
    switched = true;
  }
  return switched;
}

}  // namespace lumivo
