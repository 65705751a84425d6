// The aqueous solution: its totals, its properties, its redox couples and its species.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "prep/log_k.h"
#include "prep/prep.h"
#include "report/blocks.h"
#include "report/reported.h"
#include "solver/solver.h"
#include "store/headings.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double DENSITY_LIMIT = 1.999;  // g/cm3

// Casting NaN or a double outside the range of int is undefined, so NaN becomes 0 and larger
// values are clamped before the cast. The fraction is dropped toward zero: 25.9 gives 25.
int truncated(double value) {
  constexpr double LIMIT = std::numeric_limits<int>::max();
  return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -LIMIT, LIMIT));
}

/// What was adjusted in place of a given amount, pH or pe, as the end of its line.
std::string adjustment(const Model& model, const Unknown* unknown) {
  if (!unknown) return "";
  if (unknown == model.charge_balance_unknown) return "  Charge balance";
  switch (unknown->type) {
    case UnknownType::phase_boundary: return sformat("  Equilibrium with %s", unknown->phase->name);
    case UnknownType::alkalinity: return "  Adjust alkalinity";
    case UnknownType::mass_hydrogen: return "  Adjusted to redox equilibrium";
    default: return "";
  }
}

// Walks the unknowns in the model's order. print_line clears is_pure_water whenever it writes, so
// "Pure water" stands in the table only when no total was printed.
void print_composition(System& sys) {
  const Model& model = sys.model;
  Messages& msg = sys.msg;
  bool is_pure_water = true;
  const auto print_line = [&](Name name, double moles, std::string_view note) {
    msg.report("\t%-15s%15.6e%15.6e%s\n", name, moles / model.mass_water_aq_x, moles, note);
    is_pure_water = false;
  };

  print_centered(msg, "Solution composition");
  msg.report("\t%-15s%15s%15s\n\n", "Elements", "Molality", "Moles");
  for (const Unknown& unknown : model.x) {
    // Comes before the test for totals because the alkalinity is read from other fields:
    // conc_description and calculated instead of description and sum_total.
    if (&unknown == model.alkalinity_unknown) {
      print_line(unknown.conc_description, unknown.calculated, "");
    } else if (is_solution_total(model, unknown)) {
      print_line(unknown.description, unknown.sum_total, adjustment(model, &unknown));
    }
  }
  if (is_pure_water) msg.report("\t%-15s\n", "Pure water");
  msg.report("\n");
}

/// A line of the description: the label, an equals sign in a fixed column, and the value.
template <class... Args>
void print_property(Messages& msg, std::string_view label, Format<Args...> format,
                    const Args&... args) {
  msg.report("%41s  = %s\n", label, sformat<Args...>(format, args...));
}

void print_amount(Messages& msg, std::string_view label, double value) {
  print_property(msg, label, "%11.3e", value);
}

void print_conductance_and_density(System& sys) {
  if (const double conductance = calc_SC(sys); conductance > 0) {
    // The temperature sits inside the label, so print_property does not fit here. With a
    // temperature of two digits, 36 + 2 + 6 characters still put the equals sign in column 44,
    // where print_property puts it.
    sys.msg.report("%36s%i%7s%i\n", "Specific Conductance (uS/cm, ", truncated(sys.model.tc_x),
                   " oC) = ", truncated(conductance));
  }
  if (!sys.pr.print_density) return;
  const double density = calc_dens(sys);
  print_property(sys.msg, "Density (g/cm3)", "%9.5f%s", density,
                 density > DENSITY_LIMIT ? " (Program's limit)" : "");
}

void print_description(System& sys) {
  const Model& model = sys.model;
  const Database& db = sys.db;
  Messages& msg = sys.msg;
  const double kgw = model.mass_water_aq_x;

  print_centered(msg, "Description of solution");
  // The species hold log10 activities, so a hydrogen ion with la = -7 prints as pH 7; pe is read
  // from the electron in the same way.
  print_property(msg, "pH", "%10.6f    %s", -db.s_hplus->la, adjustment(model, model.ph_unknown));
  print_property(msg, "pe", "%10.6f    %s", -db.s_eminus->la, adjustment(model, model.pe_unknown));
  print_conductance_and_density(sys);
  print_property(msg, "Activity of water", "%7.3f", std::pow(10.0, db.s_h2o->la));
  print_amount(msg, "Ionic strength", model.mu_x);
  print_amount(msg, "Mass of water (kg)", kgw);
  // When the alkalinity is an unknown, print_composition has already listed it, so the line is
  // left out here.
  if (!model.alkalinity_unknown) {
    print_amount(msg, "Total alkalinity (eq/kg)", model.total_alkalinity / kgw);
  }
  if (!model.carbon_unknown) print_amount(msg, "Total carbon (mol/kg)", model.total_carbon / kgw);
  print_amount(msg, "Total CO2 (mol/kg)", model.total_co2 / kgw);
  print_property(msg, "Temperature (deg C)", "%7.3f", model.tc_x);
  print_amount(msg, "Electrical balance (eq)", model.cb_x);
  print_property(msg, "Percent error, 100*(Cat-|An|)/(Cat+|An|)", "%6.2f", model.percent_error());
  print_property(msg, "Iterations", "%3d", model.iterations);
  // These values come from the brine code: model_brine counts the gamma iterations,
  // publish_activities stores the osmotic coefficient and PTEMP the density of water.
  if (db.brine.active()) {
    print_property(msg, "Gamma iterations", "%3d", model.gamma_iterations);
    print_property(msg, "Osmotic coefficient", "%9.5f", model.COSMOT);
    if (sys.pr.print_density) print_property(msg, "Density of water", "%9.5f", model.DW0);
  }
  print_property(msg, "Total H", "%e", model.total_h_x);
  print_property(msg, "Total O", "%e", model.total_o_x);
  msg.report("\n");
}

/// The pairs of valence states of one element whose totals were given separately.
std::vector<std::pair<const Master*, const Master*>> redox_couples(const Database& db) {
  std::vector<const Master*> given;
  for (const Master* master : db.master) {
    if (master->in_model == MasterIn::in) given.push_back(master);
  }
  std::vector<std::pair<const Master*, const Master*>> couples;
  for (auto first = given.begin(); first != given.end(); ++first) {
    if ((*first)->is_primary) continue;
    // Depends on db.master keeping the states of one element side by side, as the search ends at
    // the first state of another element. Three secondary states a, b and c give a/b, a/c and b/c.
    for (auto second = first + 1; second != given.end(); ++second) {
      if ((*second)->element->primary != (*first)->element->primary) break;
      couples.emplace_back(*first, *second);
    }
  }
  return couples;
}

void print_redox_couple(System& sys, const Master& first, const Master& second) {
  Rxn rxn;
  // If the rewriting of one state into the other fails, or the swap that solves the reaction for
  // the electron, the couple gets no line.
  if (!rewrite_master_to_secondary(sys.msg, second, first, rxn) || !rxn.swap(sys.msg, "e-")) return;
  const double tk = sys.model.tc_x + ZERO_CELSIUS;
  // The mass action law solved for the electron: minus log K, minus the coefficient times the log
  // activity of each term. A term with coefficient 2 and la = -3 raises pe by 6.
  double pe = -k_calc(rxn.logk, tk);
  for (const RxnToken& term : rxn.terms()) pe -= term.coef * term.species->la;
  // Eh is pe times ln(10) RT/F, which is about 0.0592 V per unit at 25 C, so a pe of 4 gives 0.237
  // V.
  sys.msg.report("\t%-15s%12.4f%12.4f\n",
                 sformat("%s/%s", first.element->name, second.element->name), pe,
                 pe * LOG_10 * R_KJ * tk / F_KJ_VOLT);
}

void print_species_heading(Store& store) {
  Messages& msg = store.msg;
  print_centered(msg, "Distribution of species");
  if (store.db.brine.pitzer_model) {
    const std::string_view scale = store.db.brine.ICON ? "MacInnes" : "Unscaled";
    // Width 67 ends at the right edge of the log activity column (3 + 20 + 12 + 12 + 10 + 10), so
    // the scale is named over that column and again over log gamma.
    msg.report("%67s%11s\n", scale, scale);
    msg.report("\t%-15s%12s%12s%10s%10s%10s\n", " ", " ", scale, "Log   ", "Log   ", "Log ");
  } else {
    msg.report("   %-20s%12s%12s%10s%10s%10s\n", " ", " ", " ", "Log   ", "Log   ", "Log ");
  }
  msg.report("   %-20s%12s%12s%10s%10s%10s\n\n", "Species", "Molality", "Activity", "Molality",
             "Activity", "Gamma");
}

void print_alkalinity_table(System& sys, const std::vector<const Species*>& contributors) {
  Messages& msg = sys.msg;
  const double kgw = sys.model.mass_water_aq_x;
  const double total = sys.model.total_alkalinity / kgw;
  msg.report("\t%26s%11.3e\n\n", "Total alkalinity (eq/kgw)  = ", total);
  msg.report("\t%-15s%12s%12s%10s\n\n", "Species", "Alkalinity", "Molality", "Alk/Mol");
  for (const Species* species : contributors) {
    const double molality = species->moles / kgw;
    // Magnitudes are compared because a species with a negative alk lowers the total. With a total
    // of 2e-3 and a censor of 1e-3, contributions below 2e-6 eq/kgw are dropped; a total of zero
    // drops none.
    if (std::abs(species->alk * molality) < std::abs(total * sys.pr.censor)) continue;
    msg.report("\t%-15s%12.3e%12.3e%10.2f\n", species->name, species->alk * molality, molality,
               species->alk);
  }
}

}  // namespace

void print_totals(System& sys) {
  if (!sys.pr.totals) return;
  print_composition(sys);
  print_description(sys);
}

void print_eh(System& sys) {
  if (!sys.pr.eh) return;
  const auto couples = redox_couples(sys.db);
  if (couples.empty()) return;
  print_centered(sys.msg, "Redox couples");
  sys.msg.report("\t%-15s%12s%12s\n\n", "Redox couple", "pe", "Eh (volts)");
  for (const auto& [first, second] : couples) print_redox_couple(sys, *first, *second);
  sys.msg.report("\n");
}

void print_species(System& sys) {
  if (!sys.pr.species) return;
  Messages& msg = sys.msg;
  const double kgw = sys.model.mass_water_aq_x;
  print_species_heading(sys);

  const Master* group = sys.db.s_hplus->master();  // comes first, without a heading
  double threshold = UNCENSORED;
  for (const SpeciesListEntry& entry : sorted_species(sys.model)) {
    const Species& species = *entry.species;
    // Skipped before the group can change, so a master with nothing but sorbed species gets no
    // heading.
    if (species.is_sorbed()) continue;
    // Relies on sorted_species keeping the species of one master together: each change of master
    // writes a heading and renews the threshold. The hydrogen group triggers no change at the
    // start, so it is listed with UNCENSORED.
    if (const Master* master = entry.master_species->master(); master != group) {
      group = master;
      msg.report("%-14s%12.3e\n", master->element->name, master->total / kgw);
      threshold = censoring_threshold(sys, *master);
    }
    // The negated test also drops a species whose lm is NaN, since NaN compares false with any
    // threshold.
    if (!(species.lm > threshold)) continue;
    const double molality = species.moles / kgw;
    const double la = species.lm + species.lg;
    // For water the logarithm is taken from the moles and not from lm: 55.5 mol/kgw shows as
    // 1.744.
    msg.report("   %-20s%12.3e%12.3e%10.3f%10.3f%10.3f\n", species.name, molality, exp_10(la),
               &species == sys.db.s_h2o ? std::log10(molality) : species.lm, la, species.lg);
  }
  msg.report("\n");
}

void print_alkalinity(System& sys) {
  if (!sys.pr.alkalinity) return;
  std::vector<const Species*> contributors;
  for (const Species* species : sys.model.s_x) {
    if (species->alk != 0) contributors.push_back(species);
  }
  // Puts the largest contribution first and leaves ties in the order of s_x. A NaN lm counts as 0,
  // because NaN keys have no consistent order and would break what the sort requires of its
  // comparison.
  std::ranges::stable_sort(contributors, std::greater<>(), [](const Species* species) {
    return std::isnan(species->lm) ? 0 : std::abs(under(species->lm) * species->alk);
  });
  print_centered(sys.msg, "Distribution of alkalinity");
  if (!contributors.empty()) print_alkalinity_table(sys, contributors);
  sys.msg.report("\n");
}

}  // namespace lumivo
