/*
 * Turns the moles of a solution into the values its SOLUTION block needs. A first pass gathers
 * moles by primary master, the major part apart from the minor isotopes; later passes use these
 * sums to raise the element totals and to form the isotope ratios.
 */
#include "input/dump_isotopes.h"

#include <map>

#include "store/formula.h"
#include "store/isotope_units.h"

namespace lumivo {
namespace {

/// Moles of an element in all its valence states.
struct IsotopeSplit {
  double major = 0;
  double minor = 0;
};

// Null means that the total is written as an ordinary element. That includes an isotope for which
// no parent element is known.
const MasterIsotope* minor_isotope_of(const Database& db, const Master* primary) {
  if (!primary || !primary->is_minor_isotope) return nullptr;
  const MasterIsotope* isotope = db.master_isotope.search(primary->element->name);
  return isotope && isotope->elt ? isotope : nullptr;
}

double ratio_of(Database& db, const MasterIsotope& isotope, double moles, IsotopeSplit element,
                double mass_water) {
  const double relative = moles / isotope.standard;
  switch (units_of(isotope)) {
    // If relative / major is 1.01, the result is 10 permil.
    case IsotopeUnits::permil: return (relative / element.major - 1) * 1000;
    case IsotopeUnits::percent: return relative / (element.major + element.minor) * 100;
    default: return relative * compute_gfw(db, "H2O").value_or(0) / (1000 * mass_water);
  }
}

}  // namespace

std::vector<NameCoef> concentration_lines(Database& db, const Solution& solution) {
  // Only a saved solution has its isotopes as moles, and only its totals know their elements.
  const auto primary_of = [](const Conc& conc) -> const Master* {
    return conc.element ? conc.element->primary : nullptr;
  };
  std::map<const Master*, IsotopeSplit> elements;
  for (const Conc& conc : solution.totals) {
    // Valence states of one element share a primary master, so their moles add up here.
    elements[primary_of(conc)].major += conc.moles;
    if (const MasterIsotope* isotope = minor_isotope_of(db, primary_of(conc))) {
      elements[isotope->elt->primary].minor += conc.moles;
    }
  }
  const Master* hydrogen = db.s_hplus->primary;
  const Master* oxygen = db.s_h2o->primary;
  // Assigned after the loop, because the solution keeps its hydrogen and oxygen totals apart from
  // this list.
  elements[hydrogen].major = solution.total_h;
  elements[oxygen].major = solution.total_o;

  std::vector<NameCoef> lines;
  for (const Conc& conc : solution.totals) {
    const Master* primary = primary_of(conc);
    if (minor_isotope_of(db, primary)) continue;
    const IsotopeSplit& element = elements[primary];
    const bool split = element.major > 0 && primary != hydrogen && primary != oxygen;
    // With 1 mol major and 0.01 mol minor, every valence state is raised by the factor 1.01.
    const double with_minor = split ? 1 + element.minor / element.major : 1;
    lines.push_back({conc.description, with_minor * conc.moles / solution.mass_water});
  }
  for (const MasterIsotope* isotope : db.master_isotope) {
    if (!minor_isotope_of(db, isotope->master)) continue;
    // An isotope missing from the totals gets a zero entry from the map and is then skipped.
    const double moles = elements[isotope->master].major;
    const IsotopeSplit& element = elements[isotope->elt->primary];
    // Without the major isotope there is no ratio to give.
    if (!(moles > 0 && element.major > 0)) continue;
    lines.push_back({isotope->name, ratio_of(db, *isotope, moles, element, solution.mass_water)});
  }
  return lines;
}

}  // namespace lumivo
