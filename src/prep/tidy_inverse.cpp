/*
 * Resolves the names in new inverse problems to master species and phases, then replaces the
 * user's element lines with the full list of balances. Lines and phases are resolved first, and an
 * input error ends the pass before the list is built, because building it dereferences the phase
 * pointers. Flags indexed by master number carry the choice of elements from marking, through the
 * split into valence states, to the final list. The masters must therefore be numbered by their
 * position in the database beforehand.
 */
#include <algorithm>

#include "prep/redox.h"
#include "prep/tidy_stages.h"

namespace lumivo {
namespace {

/// One value per solution: the last one given stands for the rest.
void extend(std::vector<double>& values, std::size_t solutions) {
  // With {0.05, 0.02} and four solutions this gives {0.05, 0.02, 0.02, 0.02}. An empty list
  // becomes zeros, and a longer list keeps its excess.
  if (values.size() < solutions) values.resize(solutions, values.empty() ? 0 : values.back());
}

void tidy_balance_line(Database& db, const Inverse& inverse, InverseElt& line) {
  line.master = db.master_bsearch_primary(line.name);
  if (!line.master) {
    db.msg.input_error_msg("No master species for element, %s.", line.name);
    return;
  }
  if (line.uncertainties.empty()) line.uncertainties = inverse.uncertainties;
  extend(line.uncertainties, inverse.solns.size());
  // Extending does not shorten, so a list with more values than solutions is cut here.
  line.uncertainties.resize(inverse.solns.size());
}

void tidy_phase_isotope(Database& db, const Phase& phase, Isotope& isotope) {
  // Cleared first, so that a failed lookup cannot leave pointers from an earlier tidying.
  isotope.master = isotope.primary = nullptr;
  Master* master = db.master_bsearch(isotope.elt_name);
  if (!master) {
    db.msg.input_error_msg("Element not found for isotope calculation: %s.", isotope.elt_name);
  } else if (!master->is_primary) {
    db.msg.input_error_msg(
        "Isotope ratio may only be used for total element in phase.\nSecondary species not "
        "allowed: %s.",
        master->element->name);
  } else {
    isotope.master = isotope.primary = master;
    isotope.coef = elt_list_coef(phase.elts, master->element->name);
  }
}

void tidy_phase(Database& db, InversePhase& entry) {
  entry.phase = db.phase_bsearch(entry.name);
  if (!entry.phase) {
    db.msg.input_error_msg("Could not find phase, %s.", entry.name);
    return;
  }
  for (Isotope& isotope : entry.isotopes) tidy_phase_isotope(db, *entry.phase, isotope);
  std::ranges::stable_sort(entry.isotopes, isotope_compare);
}

/// By master number: the elements that the problem names or its phases hold.
std::vector<bool> mark_elements(const Database& db, const Inverse& inverse) {
  // Reads the phase of each entry without a test, so the caller must have stopped if a phase was
  // not found.
  std::vector<bool> balanced(db.master.size());
  const auto mark = [&](const Master* master) {
    if (master) balanced[master->number] = true;
  };
  for (const InversePhase& entry : inverse.phases) {
    for (const EltCoef& held : entry.phase->elts) mark(held.element->master);
  }
  for (const InverseElt& line : inverse.elts) mark(line.master);
  if (db.s_eminus) mark(db.s_eminus->primary);
  mark(db.master_bsearch("Alkalinity"));
  return balanced;
}

/// Balances each redox element by its valence states; answers the reactions between them.
int split_redox_elements(const Database& db, std::vector<bool>& balanced) {
  int reactions = 0;
  for (const Master* master : db.master) {
    if (!master->is_primary || !balanced[master->number]) continue;
    // The element's own flag is cleared inside this loop, so an element for which no valence
    // states are returned stays balanced as a whole.
    for (const Master* state : valence_states(db, *master)) {
      balanced[master->number] = false;
      balanced[state->number] = true;
      // The state that sits on the primary species is not counted: three states, one of them on
      // that species, give two reactions.
      if (!state->species->primary) ++reactions;
    }
  }
  return reactions;
}

/// An uncertainty given for a valence state holds over one given for its element.
void apply_given_uncertainties(Database& db, const std::vector<InverseElt>& lines,
                               std::vector<InverseElt>& balances) {
  // Two passes make the order of the input lines irrelevant: Fe at 0.05 and Fe(3) at 0.1 leave
  // Fe(2) with 0.05 and Fe(3) with 0.1, whichever line comes first.
  for (const bool whole_elements : {true, false}) {
    for (const InverseElt& line : lines) {
      const Master* named = db.master_bsearch(line.name);
      if (!named) db.msg.input_error_msg("Element not found, %s.", line.name);
      if (!named || has_valence_states(*named) != whole_elements) continue;
      for (InverseElt& balance : balances) {
        if (named == balance.master ||
            (whole_elements && named == balance.master->element->primary)) {
          balance.uncertainties = line.uncertainties;
        }
      }
    }
  }
}

void list_balances(Database& db, Inverse& inverse) {
  std::vector<bool> balanced = mark_elements(db, inverse);
  inverse.count_redox_rxns = split_redox_elements(db, balanced);
  // Read after the split, when the flag of a valence state has taken over from that of its
  // element.
  inverse.carbon = db.s_co3 && db.s_co3->secondary && balanced[db.s_co3->secondary->number];

  std::vector<double> defaults = inverse.uncertainties;
  defaults.resize(inverse.solns.size());
  std::vector<InverseElt> balances;
  for (Master* master : db.master) {
    if (!balanced[master->number] || is_element_of_water(db, *master)) continue;
    balances.push_back({master->element->name, master, defaults});
  }
  // Must come before the move below, since it reads the user's lines that the balances replace.
  apply_given_uncertainties(db, inverse.elts, balances);
  inverse.elts = std::move(balances);
}

}  // namespace

void tidy_inverse_definitions(Store& store) {
  Database& db = store.db;
  for (Inverse& inverse : store.entities.inverse) {
    if (!inverse.new_def) continue;
    const std::size_t solutions = inverse.solns.size();
    extend(inverse.uncertainties, solutions);
    extend(inverse.ph_uncertainties, solutions);
    if (inverse.force_solns.size() < solutions) inverse.force_solns.resize(solutions);
    for (InverseElt& line : inverse.elts) tidy_balance_line(db, inverse, line);
    for (InversePhase& entry : inverse.phases) tidy_phase(db, entry);
    // The lookups above only report, so several mistakes in one problem can be named before the
    // pass ends.
    if (store.msg.input_error > 0) return;
    list_balances(db, inverse);
  }
}

}  // namespace lumivo
