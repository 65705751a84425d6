/*
 * Converts the concentrations of a solution's totals to moles in its mass of water. A first pass
 * brings the lines to moles per kilogram of what their units refer to and adds up the grams of
 * solute. When the units refer to solution, the water fraction that follows from this sum divides
 * the moles, so it needs the pass to be complete. The mass of water then scales the result.
 */
#include <cmath>

#include "prep/unknowns.h"
#include "store/constants.h"
#include "store/formula.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// Finds the weight of a line that gives none; false when the line cannot be converted.
bool find_gfw(Database& db, Conc& line) {
  if (line.as) {
    if (const auto gfw = compute_gfw(db, line.as)) {
      line.gfw = *gfw;
    } else {
      db.msg.input_error_msg("Could not compute gfw, %s.", line.as);
    }
    // One mole of CaCO3, about 100 g, neutralises two equivalents, so a line in grams has to be
    // divided by about 50 g/eq.
    if (line.description == "Alkalinity" && line.as == "CaCO3") {
      line.gfw /= 2;
      db.msg.warning_msg("Equivalent wt for alkalinity should be Ca.5(CO3).5. Using %g g/eq.",
                         line.gfw);
    }
    return true;
  }
  const Master* master = db.master_bsearch(first_token(line.description).text);
  if (!master) {
    db.msg.input_error_msg("Could not find gfw, %s.", line.description);
    return false;
  }
  line.gfw = master->gfw;
  return true;
}

double prefix_factor(std::string_view units) {
  return char_at(units) == 'm' ? 1e-3 : char_at(units) == 'u' ? 1e-6 : 1;
}

/// Sets the line's moles per kilogram of what its units refer to, and answers its grams per
/// kilogram of solution: 0 when the units refer to water.
double convert_line(const Solution& solution, Conc& line) {
  double amount = line.input_conc;
  // Dividing by the density turns a litre into a kilogram of solution: 1030 mg/l at 1.03 kg/l is
  // 1000 mg/kg, and the prefix then makes it 1 g/kg.
  if (contains(solution.units, "/l")) amount /= solution.density;
  amount *= prefix_factor(line.units);

  const bool by_mass = contains(line.units, "g/");
  line.moles = by_mass && line.gfw != 0 ? amount / line.gfw : amount;
  if (!contains(line.units, "/kgs") && !contains(line.units, "/l")) return 0;
  return by_mass ? amount : amount * line.gfw;
}

}  // namespace

void solution_units_to_molality(Store& store, Model& model, Solution& solution) {
  Database& db = store.db;
  double solute_grams = std::exp(-solution.ph * LOG_10);
  for (Conc& line : solution.totals) {
    const Master* master = db.master_bsearch(line.description);
    if (master && master->is_minor_isotope) continue;
    line.moles = 0;
    if (line.description == "H(1)" || line.description == "E" || !(line.input_conc > 0)) continue;
    if (line.gfw > 0 || find_gfw(db, line)) solute_grams += convert_line(solution, line);
  }

  if (contains(solution.units, "kgs") || contains(solution.units, "/l")) {
    // With 35 g of solutes per kilogram of solution the fraction is 0.965, and 0.965 mol/kg of
    // solution becomes 1 mol/kg of water.
    const double water_fraction = 1 - KG_PER_GRAM * solute_grams;
    if (water_fraction > 0) {
      for (Conc& line : solution.totals) line.moles /= water_fraction;
    } else {
      store.msg.input_error_msg("Solutes of solution %d weigh %g g/kg, which leaves no water.",
                                solution.n_user, solute_grams);
    }
  }
  model.mass_water_aq_x = solution.mass_water;
  for (Conc& line : solution.totals) line.moles *= solution.mass_water;
}

}  // namespace lumivo
