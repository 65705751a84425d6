/*
 * Turns the isotopes named for an inverse problem into keys and unknowns, then checks the ratios
 * and uncertainties that the balances need. resolve_isotopes comes first, since check_isotopes
 * walks the lists it fills, and the waters must be gathered by then too. Uncertainties are stored
 * in the solutions' own isotope entries, where the bounds read them. resolve_isotopes stops at the
 * first mistake, while check_isotopes reports one and goes on.
 */
#include "inverse/isotope_data.h"

#include <algorithm>

namespace lumivo {
namespace {

void add_isotope_unknowns(const Database& db, const IsotopeKey& isotope,
                          std::vector<IsotopeKey>& unknowns) {
  // An element without valence states is its own unknown. Otherwise its states become unknowns and
  // the primary does not: 13C gives 13C(4) and 13C(-4) where the database has both states.
  if (!isotope.master->species->secondary) return unknowns.push_back(isotope);
  for (Master* master : db.master) {
    if (master != isotope.master && master->element->primary == isotope.master) {
      unknowns.push_back({isotope.number, master});
    }
  }
}

bool has_ratio(const std::vector<Isotope>& entries, const IsotopeKey& isotope) {
  return std::ranges::any_of(entries, [&](const Isotope& entry) { return isotope.covers(entry); });
}

double element_moles(const Database& db, const Solution& solution, const Master* primary) {
  double moles = 0;
  for (const Conc& conc : solution.totals) {
    // Totals may be held by valence state, so the states are added up: 0.001 of C(4) and 0.0002 of
    // C(-4) make 0.0012 for C. Names without a master are passed over.
    const Master* master = db.master_bsearch(conc.description);
    if (master && master->element->primary == primary) moles += conc.moles;
  }
  return moles;
}

void check_solution(Database& db, const InverseProblem& problem, const Solution& solution) {
  for (const IsotopeKey& isotope : problem.isotopes) {
    if (has_ratio(solution.isotopes, isotope)) continue;
    // The elements of water are present in any solution, so their ratios are needed whatever the
    // totals say.
    if (is_element_of_water(db, *isotope.master) ||
        element_moles(db, solution, isotope.master) > 0) {
      db.msg.input_error_msg("In solution %d, isotope ratio(s) are needed for element: %g%s.",
                             solution.n_user, isotope.number, isotope.master->element->name);
    }
  }
}

/// The line of -isotopes for the entry's valence state or, failing that, for its element.
const InverseIsotope* uncertainty_line(const Database& db, const Inverse& def,
                                       const Isotope& entry) {
  const InverseIsotope* of_element = nullptr;
  for (const InverseIsotope& line : def.i_u) {
    const IsotopeKey key{line.isotope_number, db.master_bsearch(line.elt_name)};
    if (key.matches(entry)) return &line;
    // Only remembered, as a later line may name the valence state exactly. Of several lines for
    // the element the last counts.
    if (key.covers(entry)) of_element = &line;
  }
  return of_element;
}

void settle_uncertainties(Database& db, const InverseProblem& problem, int k) {
  Solution& solution = *problem.waters[k].solution;
  for (Isotope& entry : solution.isotopes) {
    if (find_key(problem.isotope_unknowns, entry) < 0) continue;
    const InverseIsotope* line = uncertainty_line(db, problem.def, entry);
    // A line may give fewer uncertainties than there are solutions: with two values, the third
    // solution (k = 2) falls back on the uncertainty given with its own ratio.
    if (line && k < isize(line->uncertainties)) {
      entry.inverse_uncertainty = line->uncertainties[k];
    } else if (entry.ratio_uncertainty) {
      entry.inverse_uncertainty = *entry.ratio_uncertainty;
    } else {
      db.msg.input_error_msg("In solution %d, an uncertainty is needed for isotope ratio: %g%s.",
                             solution.n_user, entry.isotope_number, entry.elt_name);
    }
  }
}

void check_phase(Database& db, const InverseProblem& problem, const InversePhase& phase) {
  for (const IsotopeKey& isotope : problem.isotopes) {
    // Unlike in a solution, the elements of water need no ratio in a phase.
    if (is_element_of_water(db, *isotope.master) || has_ratio(phase.isotopes, isotope)) continue;
    if (std::ranges::any_of(phase.phase->elts, [&](const EltCoef& part) {
          return part.element->primary == isotope.master;
        })) {
      db.msg.input_error_msg("In phase %s, isotope ratio(s) are needed for element: %g%s.",
                             phase.phase->name, isotope.number, isotope.master->element->name);
    }
  }
}

}  // namespace

void resolve_isotopes(Database& db, InverseProblem& problem) {
  for (const InverseIsotope& named : problem.def.isotopes) {
    const IsotopeKey isotope{named.isotope_number, db.master_bsearch(named.elt_name)};
    if (!isotope.master) {
      return db.msg.input_error_msg("Element not found for isotope calculation: %s.",
                                    named.elt_name);
    }
    if (!isotope.master->is_primary) {
      return db.msg.input_error_msg(
          "Isotope mass-balance may only be used for total element concentrations.\n"
          "Secondary species not allowed: %s.",
          named.elt_name);
    }
    problem.isotopes.push_back(isotope);
    add_isotope_unknowns(db, isotope, problem.isotope_unknowns);
  }
}

void check_isotopes(Database& db, InverseProblem& problem) {
  for (int k = 0; k < problem.count_solns(); ++k) {
    check_solution(db, problem, *problem.waters[k].solution);
    settle_uncertainties(db, problem, k);
  }
  for (const InversePhase& phase : problem.def.phases) check_phase(db, problem, phase);
}

}  // namespace lumivo
