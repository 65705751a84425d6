/*
 * Splits the moles of each element in a solution among its isotopes, from their ratios and units.
 * `add_isotopes` resets the isotopes, handles hydrogen and oxygen, and then the other elements of
 * which the solution lists an isotope. For each one the isotopes are gathered, and the moles of
 * the major one are adjusted until the sum matches the element's total. The results go to the
 * isotope records and to the solution's totals, and for hydrogen and oxygen to the model's totals
 * as well.
 */
#include "basic/isotope_moles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "solver/queries.h"
#include "store/isotope_units.h"

namespace lumivo {
namespace {

/// The isotope of that name, if it is one of the element's.
MasterIsotope* isotope_of(const Database& db, const Element& element, std::string_view name) {
  MasterIsotope* isotope = db.master_isotope.search(name);
  return isotope && isotope->elt == &element ? isotope : nullptr;
}

bool lists(const Solution& solution, const MasterIsotope& isotope) {
  return std::ranges::any_of(solution.totals,
                             [&](const Conc& conc) { return conc.description == isotope.name; });
}

bool lists_isotope_of(const Database& db, const Solution& solution, const Element& element) {
  return std::ranges::any_of(solution.totals, [&](const Conc& conc) {
    return isotope_of(db, element, conc.description) != nullptr;
  });
}

/// The ratio, in its units, of an isotope that a solution holds none of: the ratio 0 is -1000
/// permil.
double ratio_of_none(const MasterIsotope& isotope) {
  return units_of(isotope) == IsotopeUnits::permil ? -1000 : 0;
}

bool is_of_water(const MasterIsotope& isotope) {
  const std::string_view name = isotope.name;
  return name == "H" || name == "O";
}

/// The major isotope of an element, and the minor ones among the solution's totals.
std::vector<MasterIsotope*> gather_isotopes(const Database& db, const Element& element,
                                            const Solution& solution) {
  std::vector<MasterIsotope*> isotopes;
  // The major isotope is the one that bears the element's own name.
  if (MasterIsotope* major = isotope_of(db, element, element.name)) {
    if (is_of_water(*major)) major->ratio = 1;
    isotopes.push_back(major);
  }
  for (const Conc& conc : solution.totals) {
    MasterIsotope* isotope = isotope_of(db, element, conc.description);
    // An isotope listed twice must enter the sum only once.
    if (isotope && std::ranges::count(isotopes, isotope) == 0) isotopes.push_back(isotope);
  }
  return isotopes;
}

void set_moles(System& sys, MasterIsotope& isotope, double major_moles, double total_moles) {
  if (!isotope.minor_isotope) {
    isotope.moles = major_moles;
    return;
  }
  // Each unit has its own base: permil refers to the major isotope, percent to the whole element,
  // and the other two to the moles of water.
  const double water_moles = sys.model.mass_water_aq_x / sys.model.gfw_water;
  switch (units_of(isotope)) {
    case IsotopeUnits::permil: from_permil(isotope, major_moles); break;
    case IsotopeUnits::percent: from_pct(isotope, total_moles); break;
    case IsotopeUnits::tritium_units: from_tu(isotope, water_moles); break;
    case IsotopeUnits::picocuries: from_pcil(isotope, water_moles); break;
    case IsotopeUnits::unknown:
      sys.msg.input_error_msg("Isotope units not recognized, %s", isotope.units);
      break;
  }
}

/// Scales the major isotope until all of them add up to the total; answers its moles.
double balance_isotopes(System& sys, const std::vector<MasterIsotope*>& isotopes, double total) {
  // Starts as if everything were the major isotope. With a total of 100 and a minor isotope at 0
  // permil of the standard 0.25, the first sum is 125, so the major becomes 80; then 80 + 20
  // matches and 80 is returned.
  double major_moles = total;
  for (int iteration = 0; iteration < sys.knobs.itmax; ++iteration) {
    double sum = 0;
    for (MasterIsotope* isotope : isotopes) {
      set_moles(sys, *isotope, major_moles, total);
      sum += isotope->moles;
    }
    // The tolerance is relative and the comparison strict, so the total must be above 0, which
    // `calculate_isotope_moles` ensures.
    if (std::abs(total - sum) < total * sys.knobs.convergence_tolerance) return major_moles;
    major_moles = major_moles * total / sum;
  }
  sys.msg.fatal_msg("Failed to converge in CALCULATE_ISOTOPE_MOLES.");
}

}  // namespace

void from_permil(MasterIsotope& isotope, double major_moles) {
  // Permil is the deviation from the standard: 500 with a standard of 0.002 and 10 moles of the
  // major isotope gives 10 * 1.5 * 0.002 = 0.03.
  isotope.moles = major_moles * (isotope.ratio / 1000 + 1) * isotope.standard;
}

void from_pct(MasterIsotope& isotope, double total_moles) {
  isotope.moles = isotope.ratio / 100 * isotope.standard * total_moles;
}

void from_tu(MasterIsotope& isotope, double water_moles) {
  isotope.moles = isotope.ratio * isotope.standard * water_moles;
}

// The formula is that of tritium units; only `standard` sets the scale.
void from_pcil(MasterIsotope& isotope, double water_moles) { from_tu(isotope, water_moles); }

double convert_isotope(Messages& msg, const MasterIsotope& isotope, double ratio) {
  // Here `ratio` is an absolute one, not in the isotope's units: 0.003 against a standard of 0.002
  // is 1.5, or 500 permil.
  const double relative = ratio / isotope.standard;
  switch (units_of(isotope)) {
    case IsotopeUnits::permil: return (relative - 1) * 1000;
    case IsotopeUnits::percent: return relative * 100;
    case IsotopeUnits::tritium_units:
    case IsotopeUnits::picocuries: return relative;
    case IsotopeUnits::unknown: break;
  }
  msg.fatal_msg("Did not recognize isotope units in convert_isotope, %s", isotope.units);
}

bool calculate_isotope_moles(System& sys, const Element& element, Solution& solution,
                             double total) {
  // Leaves everything unchanged when there is nothing to divide.
  if (total <= 0) {
    sys.msg.warning_msg("Can not calculate molality of isotopes, molality of element is zero, %s",
                        element.name);
    return false;
  }
  const double major_moles =
      balance_isotopes(sys, gather_isotopes(sys.db, element, solution), total);

  // The minor isotopes are elements of their own from here on.
  if (isotope_of(sys.db, element, "H")) sys.model.total_h_x = major_moles;
  // The model's total now covers the major isotope alone.
  if (isotope_of(sys.db, element, "O")) sys.model.total_o_x = major_moles;
  for (Conc& conc : solution.totals) {
    if (const MasterIsotope* isotope = isotope_of(sys.db, element, conc.description)) {
      // Both fields are set, so the concentration as entered is replaced too.
      conc.moles = conc.input_conc = isotope->moles;
    }
  }
  return true;
}

void add_isotopes(System& sys, Solution& solution) {
  const auto& isotopes = sys.db.master_isotope;
  Model& model = sys.model;
  // Set first, so that it is also false when the database has no isotopes.
  model.initial_solution_isotopes = false;
  if (isotopes.empty()) return;

  for (MasterIsotope* isotope : isotopes) {
    // Isotopes that this solution lacks must not keep moles from an earlier one, or the test at
    // the end would count them.
    isotope->moles = 0;
    // Otherwise the ratio of an earlier solution would be reported for this one.
    if (!lists(solution, *isotope)) isotope->ratio = ratio_of_none(*isotope);
  }
  if (const MasterIsotope* hydrogen = isotopes.search("H")) {
    calculate_isotope_moles(sys, *hydrogen->elt, solution, model.total_h_x);
  }
  if (const MasterIsotope* oxygen = isotopes.search("O")) {
    calculate_isotope_moles(sys, *oxygen->elt, solution, model.total_o_x);
  }
  // A minor isotope suffices, since the element may be given as valence states or as alkalinity.
  for (const MasterIsotope* isotope : isotopes) {
    // Only major isotopes pass, so each element is divided once; hydrogen and oxygen have been
    // handled above.
    if (isotope->minor_isotope || is_of_water(*isotope)) continue;
    if (!lists_isotope_of(sys.db, solution, *isotope->elt)) continue;
    const double moles = total(sys, isotope->name) * model.mass_water_aq_x;
    calculate_isotope_moles(sys, *isotope->elt, solution, moles);
  }
  // Major isotopes alone do not count, since without a minor one there is nothing to tell apart.
  model.initial_solution_isotopes = std::ranges::any_of(
      isotopes, [](const MasterIsotope* each) { return each->minor_isotope && each->moles > 0; });
}

}  // namespace lumivo
