/*
 * Resolves reactant names to element lists, a phase of that name taking precedence over a formula,
 * and sums such lists by coefficient.
 */
#include "store/reactant_elements.h"

#include "store/formula.h"

namespace lumivo {

const EltList& phase_or_formula_elements(Database& db, Name name) {
  const Phase* phase = db.phase_bsearch(name);
  return phase ? phase->elts : formula_elements(db, name);
}

EltList reactant_elements(Database& db, const std::vector<NameCoef>& reactants) {
  EltList elements;
  for (const auto& [name, coef] : reactants) {
    add_elt_list(elements, phase_or_formula_elements(db, name), coef);
  }
  return elements;
}

const EltList& reacting_elements(Database& db, const PurePhase& pure_phase) {
  // The phase is dereferenced when there is no alternative formula, so it must be resolved by
  // then.
  return pure_phase.add_formula ? formula_elements(db, pure_phase.add_formula)
                                : pure_phase.phase->elts;
}

double moles_per_unit(std::string_view units) {
  switch (char_at(units)) {
    case 'm': return 1e-3;
    case 'u': return 1e-6;
    case 'n': return 1e-9;
    default: return 1;
  }
}

}  // namespace lumivo
