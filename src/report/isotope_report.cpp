/*
 * Prints the isotope blocks of the report and writes isotope columns to the selected output.
 * Initial solutions get a table of moles and ratios, whereas the ratio and alpha blocks are held
 * back in that state, so no state shows both. Values are read from the database records and not
 * calculated here, except the log K beside an alpha. `MISSING` marks an absent value: the ratio
 * and alpha blocks skip it, the selected output writes it.
 */
#include "report/isotope_report.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "report/selected_output.h"
#include "solver/queries.h"
#include "store/headings.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// Stands for the logarithm of a fractionation factor that has none.
constexpr double NO_FRACTIONATION = -999.999;

bool is_minor_isotope_of(const MasterIsotope& isotope, const MasterIsotope& major) {
  return isotope.minor_isotope && isotope.elt == major.elt;
}

// Decides whether an element is listed at all: a major isotope whose minor isotopes have no moles
// is left out of the table.
bool has_minor_moles(const Database& db, const MasterIsotope& major) {
  return std::ranges::any_of(db.master_isotope, [&](const MasterIsotope* isotope) {
    return is_minor_isotope_of(*isotope, major) && isotope->moles > 0;
  });
}

void print_isotopes_of_element(System& sys, const MasterIsotope& major) {
  const double water = sys.model.mass_water_aq_x;
  // Moles over kilograms of water give the molality: 0.002 mol in 0.5 kg prints 4.00000e-03. The
  // major isotope's row ends there, without ratio and units.
  sys.msg.report("%10s\t%12.5e\t%12.5e\n", major.name, major.moles / water, major.moles);
  for (const MasterIsotope* minor : sys.db.master_isotope) {
    if (!is_minor_isotope_of(*minor, major)) continue;
    sys.msg.report("%10s\t%12.5e\t%12.5e\t%12.5e\t%12s\n", minor->name, minor->moles / water,
                   minor->moles, minor->ratio, minor->units);
  }
  sys.msg.report("\n");
}

/// Ratios and alphas are reported only where the minor isotopes have been speciated.
bool reports_fractionation(const System& sys) {
  if (!sys.pr.all || sys.progress.state == State::initial_solution) return false;
  return std::ranges::any_of(sys.db.master_isotope, [&](const MasterIsotope* isotope) {
    // Major isotopes get a null here and so fail the test below; they cannot switch the blocks on
    // by themselves.
    const Master* master = isotope->minor_isotope ? sys.db.master_bsearch(isotope->name) : nullptr;
    return master && (master->total > 0 || master->species->moles > 0);
  });
}

std::string with_blanks(Name name) {
  std::string text = name.str();
  std::ranges::replace(text, '_', ' ');
  return text;
}

// Outside the initial solutions the converted ratio is reported. During them the ratio comes from
// the master isotope instead, and one that is unknown or not a minor isotope gives `MISSING`.
double isotope_column(const System& sys, Name name) {
  const IsotopeRatio* ratio = sys.db.isotope_ratio.search(name);
  if (!ratio) return MISSING;
  if (sys.progress.state != State::initial_solution) return ratio->converted_ratio;
  const MasterIsotope* isotope = sys.db.master_isotope.search(ratio->isotope_name);
  return isotope && isotope->minor_isotope ? isotope->ratio : MISSING;
}

}  // namespace

void print_initial_solution_isotopes(System& sys) {
  if (!sys.pr.all || !sys.pr.initial_isotopes) return;
  if (sys.progress.state != State::initial_solution || !sys.model.initial_solution_isotopes) return;

  print_centered(sys.msg, "Isotopes");
  sys.msg.report("%10s\t%12s\t%12s\t%12s\t%12s\n\n", "Isotope", "Molality", "Moles", "Ratio",
                 "Units");
  for (const MasterIsotope* isotope : sys.db.master_isotope) {
    if (!isotope->minor_isotope && has_minor_moles(sys.db, *isotope)) {
      print_isotopes_of_element(sys, *isotope);
    }
  }
}

void print_isotope_ratios(System& sys) {
  if (!sys.pr.isotope_ratios || !reports_fractionation(sys)) return;

  print_centered(sys.msg, "Isotope Ratios");
  sys.msg.report("%25s\t%12s\t%15s\n\n", "Isotope Ratio", "Ratio", "Input Units");
  for (const IsotopeRatio* ratio : sys.db.isotope_ratio) {
    if (ratio->ratio == MISSING) continue;
    sys.msg.report("     %-20s\t%12.5e\t%15.5g  %-10s\n", with_blanks(ratio->name), ratio->ratio,
                   ratio->converted_ratio, ratio->isotope->units);
  }
  sys.msg.report("\n");
}

void print_isotope_alphas(System& sys) {
  if (!sys.pr.isotope_alphas || !reports_fractionation(sys)) return;

  Messages& msg = sys.msg;
  print_centered(msg, "Isotope Alphas");
  msg.report("%75s\n", "1000ln(Alpha)");
  msg.report("%79s\n", "----------------------");
  msg.report("%-37s%14s%14s%12.1f C\n\n", "     Isotope Ratio", "Solution alpha", "Solution",
             sys.model.tc_x);
  for (const IsotopeAlpha* alpha : sys.db.isotope_alpha) {
    if (alpha->value == MISSING) continue;
    // An alpha of 1.01 gives 1000 ln(1.01) = 9.9503. Zero or a negative alpha has no logarithm and
    // shows `NO_FRACTIONATION`.
    msg.report("%-37s%14.5g%14.5g", with_blanks(alpha->name), alpha->value,
               alpha->value > 0 ? 1000 * std::log(alpha->value) : NO_FRACTIONATION);
    if (alpha->named_logk) {
      // `LOG_10` turns the base-10 log K into a natural logarithm, so that it compares with the
      // column before: a log K of 0.00432 gives about 9.947.
      msg.report("%14.5g", 1000 * LOG_10 * calc_logk_n(sys, alpha->named_logk));
    }
    msg.report("\n");
  }
  msg.report("\n");
}

void punch_isotopes(System& sys) {
  if (!sys.punch.in) return;
  for (const PunchItem& item : sys.punch.isotopes) {
    // Each item writes a value, `MISSING` included, so that the later columns of the row do not
    // shift.
    punch_amount(sys, isotope_column(sys, item.name));
  }
}

void punch_calculate_values(System& sys) {
  if (!sys.punch.in) return;
  for (const PunchItem& item : sys.punch.calculate_values) {
    const CalculateValue* definition = sys.db.calculate_value.search(item.name);
    // The value stored with the definition is written as it stands, without evaluating it again;
    // an unknown name gives `MISSING`.
    punch_amount(sys, definition ? definition->value : MISSING);
  }
}

}  // namespace lumivo
