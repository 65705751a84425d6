/*
 * Checks the isotope definitions of the database against its other tables, marks minor isotopes
 * and isotopic waters, and rewrites the isotope lines of new solutions. For a solution, the
 * distinct nuclides are listed first and each is then matched to the input lines by master number.
 * Each master of the nuclide's element that has no valence states of its own gets one record, with
 * or without a line for it. The lookup by number requires that the masters have been numbered.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "prep/redox.h"
#include "prep/tidy_stages.h"

namespace lumivo {
namespace {

// Goes with a ratio of 0 to a master that no line of the solution covers.
constexpr double MISSING_RATIO_UNCERTAINTY = 0.001;

// Lines belong to one nuclide when mass number and primary master agree, so 13 C and 13 C(4) fall
// together. The mass numbers are compared exactly.
struct Nuclide {
  double mass_number;
  Master* primary;

  bool operator==(const Nuclide&) const = default;
};

void report_undefined_element(Messages& msg, const Isotope& isotope) {
  msg.input_error_msg("In isotope calculation: element not defined: %s.", isotope.elt_name);
}

/// The distinct nuclides of a solution, in the order in which they first appear.
std::vector<Nuclide> list_nuclides(Database& db, const Solution& solution) {
  std::vector<Nuclide> nuclides;
  for (const Isotope& isotope : solution.isotopes) {
    const Nuclide nuclide{isotope.isotope_number, db.master_bsearch_primary(isotope.elt_name)};
    if (!nuclide.primary) {
      report_undefined_element(db.msg, isotope);
    } else if (std::ranges::find(nuclides, nuclide) == nuclides.end()) {
      nuclides.push_back(nuclide);
    }
  }
  return nuclides;
}

/// For each master, by its number, the line of the solution that gives its ratio of a nuclide.
std::vector<const Isotope*> match_lines(Database& db, const Solution& solution,
                                        const Nuclide& nuclide) {
  // A null entry means that no line covers that master.
  std::vector<const Isotope*> lines(db.master.size());
  for (const Isotope& line : solution.isotopes) {
    Master* const named = db.master_bsearch(line.elt_name);
    if (!named) {
      report_undefined_element(db.msg, line);
      continue;
    }
    if (Nuclide{line.isotope_number, named->element->primary} != nuclide) continue;
    // A line for a redox element covers all its valence states; any other line covers only the
    // master it names. The span of one points at the local variable, so it must not outlive this
    // round of the loop.
    const std::span<Master* const> covered =
        has_valence_states(*named) ? valence_states(db, *named) : std::span(&named, 1);
    for (const Master* master : covered) {
      // Naming both an element and one of its states leads here: lines for C and C(4) both cover
      // C(4). The later line replaces the earlier one after the report.
      if (lines[master->number]) {
        db.msg.error_msg("In isotope calculation: redefinition of isotope ratio for %s.",
                         line.elt_name);
      }
      lines[master->number] = &line;
    }
  }
  return lines;
}

Isotope make_isotope(Database& db, const Nuclide& nuclide, Master& master, const Isotope* line) {
  const Name element = master.element->name;
  if (!line) {
    ++db.msg.input_error;
    db.msg.warning_msg("Isotopic ratio not defined for element or valence state %g%s, using 0.",
                       nuclide.mass_number, element);
  }
  // Mass number 13 and element C(4) give the name 13C(4). Truncating first keeps the format from
  // rounding, which would turn 13.7 into 14.
  return {.isotope_number = nuclide.mass_number,
          .elt_name = element,
          .isotope_name =
              db.names.string_hsave(sformat("%.0f%s", std::trunc(nuclide.mass_number), element)),
          .ratio = line ? line->ratio : 0,
          .ratio_uncertainty = line ? line->ratio_uncertainty : MISSING_RATIO_UNCERTAINTY,
          .master = &master,
          .primary = nuclide.primary};
}

/// Atoms of hydrogen and of oxygen, of any isotope, in a species made of nothing else.
struct WaterAtoms {
  double hydrogen = 0;
  double oxygen = 0;
  bool minor = false;
};

/// The element of water that an element is, or is a minor isotope of; null for any other.
const Element* element_of_water(const Database& db, const Element& element) {
  // A minor isotope is traded for the element it belongs to before the test, so that both count
  // towards the same sum.
  const MasterIsotope* isotope = db.master_isotope.search(element.name);
  const Element* major =
      isotope && isotope->minor_isotope && isotope->elt ? isotope->elt : &element;
  const Master* primary = major->primary;
  return primary && is_element_of_water(db, *primary) ? major : nullptr;
}

// An element whose primary species is water counts as oxygen, and any other element of water as
// hydrogen. If D is a minor isotope of H, HDO sums to hydrogen 2, oxygen 1 and sets `minor`. One
// foreign element ends the count without a result.
std::optional<WaterAtoms> water_atoms(const Database& db, const Species& species) {
  WaterAtoms atoms;
  for (const EltCoef& entry : species.elts) {
    const Element* major = element_of_water(db, *entry.element);
    if (!major) return std::nullopt;
    atoms.minor = atoms.minor || major != entry.element;
    (major->primary->species == db.s_h2o ? atoms.oxygen : atoms.hydrogen) += entry.coef;
  }
  return atoms;
}

// The sums are compared exactly, and at least one atom must be a minor isotope: HDO passes, while
// HD fails for lack of oxygen. Ordinary water is excluded by its pointer.
bool is_isotopic_water(const Database& db, const Species& species) {
  if (&species == db.s_h2o || species.type != SpeciesType::aqueous || species.z != 0) return false;
  const std::optional<WaterAtoms> atoms = water_atoms(db, species);
  return atoms && atoms->minor && atoms->hydrogen == 2 && atoms->oxygen == 1;
}

}  // namespace

// The elements must have their primary masters by now, since one without a primary is not
// recognised as an element of water. Writing the mark for every species also clears one that no
// longer applies.
void mark_isotopic_waters(Database& db) {
  for (Species* species : db.s) species->isotopic_water = is_isotopic_water(db, *species);
}

// Only minor isotopes are looked up, so a major isotope without a master species is no error here.
void mark_minor_isotopes(Database& db) {
  for (MasterIsotope* isotope : db.master_isotope) {
    if (!isotope->minor_isotope) continue;
    isotope->master = db.master_bsearch(isotope->name);
    if (isotope->master) {
      isotope->master->is_minor_isotope = true;
    } else {
      db.msg.input_error_msg("Did not find master species for isotope, %s", isotope->name);
    }
  }
}

// Changes nothing and only reports. The lookups are independent of each other, so one ratio can
// yield up to three messages.
void tidy_isotope_definitions(Database& db) {
  Messages& msg = db.msg;
  for (const IsotopeRatio* ratio : db.isotope_ratio) {
    if (!db.master_isotope.search(ratio->isotope_name)) {
      msg.input_error_msg(
          "For ISOTOPE_RATIO %s, did not find ISOTOPE definition for this isotope, %s", ratio->name,
          ratio->isotope_name);
    }
    if (!db.master_bsearch(ratio->isotope_name)) {
      msg.input_error_msg(
          "For ISOTOPE_RATIO %s, did not find SOLUTION_MASTER_SPECIES for isotope, %s", ratio->name,
          ratio->isotope_name);
    }
    if (!db.calculate_value.search(ratio->name)) {
      msg.input_error_msg(
          "For ISOTOPE_RATIOS %s, did not find corresponding CALCULATE_VALUE definition",
          ratio->name);
    }
  }
  for (const IsotopeAlpha* alpha : db.isotope_alpha) {
    if (!db.calculate_value.search(alpha->name)) {
      msg.input_error_msg(
          "For ISOTOPE_ALPHAS %s, did not find corresponding CALCULATE_VALUE definition",
          alpha->name);
    }
    // The named expression is optional, and a null name skips the lookup.
    if (alpha->named_logk && !db.logk_search(alpha->named_logk)) {
      msg.input_error_msg(
          "For ISOTOPE_ALPHAS %s, did not find corresponding NAMED_EXPRESSION definition %s.",
          alpha->name, alpha->named_logk);
    }
  }
}

void tidy_solution_isotopes(Store& store) {
  Database& db = store.db;
  for (Solution& solution : store.entities.solution) {
    if (!solution.new_def || solution.isotopes.empty()) continue;
    const std::vector<Nuclide> nuclides = list_nuclides(db, solution);
    // Undefined elements were left out of the list, so going on would lose their lines. Returning
    // here keeps the solution's own lines as they were read.
    if (store.msg.input_error > 0) return;

    std::vector<Isotope> isotopes;
    for (const Nuclide& nuclide : nuclides) {
      const std::vector<const Isotope*> lines = match_lines(db, solution, nuclide);
      for (Master* master : db.master) {
        // A redox element gets no record as a whole; its valence states get them, which agrees
        // with the way match_lines spreads a line for the element.
        if (master->element->primary != nuclide.primary || has_valence_states(*master)) continue;
        isotopes.push_back(make_isotope(db, nuclide, *master, lines[master->number]));
      }
    }
    std::ranges::stable_sort(isotopes, isotope_compare);
    // The matched lines point into the list replaced here, so all records must be built before
    // this move.
    solution.isotopes = std::move(isotopes);
  }
}

}  // namespace lumivo
