/*
 * Turns one solved inverse model into report text, into a row of selected output and, for an
 * infeasible problem, into a list of broken constraints. What the model changes is first put into
 * `Adjustment` records, and both the printed tables and the quality figures are made from these,
 * so the two agree. Nothing is kept between calls: the numbers are read through the view, so the
 * solver must still hold the model being shown, its range included.
 */
#include "inverse/model_report.h"

#include <algorithm>
#include <cmath>

#include "report/selected_output.h"

namespace lumivo {
namespace {

// Sizes up to this are shown as 0, so that rounding does not look like a result: 3e-15 becomes 0,
// while 3e-13 stays.
constexpr double NOISE = 1e-14;
constexpr double PHASE_ISOTOPE_NOISE = 1e-7;

double shown(double value, double noise = NOISE) { return equal(value, 0, noise) ? 0 : value; }

// The values index `QUANTITY_NAMES` in `check_has_limit`, so the two lists must keep the same
// order.
enum class Quantity { ph, element, solution_isotope, phase_isotope };

/// One analysed quantity as a model changes it.
struct Adjustment {
  Quantity quantity;
  std::string label;
  double input;
  double delta;
  double adjusted;
  double limit;
};

Adjustment make_adjustment(Quantity quantity, std::string label, double input, double delta,
                           double limit) {
  // The sum is formed from the raw numbers and cleaned afterwards. A phase isotope has the coarser
  // cutoff, so a delta of 5e-8 becomes 0 there but is kept for an element. The quality figures use
  // the cleaned delta too.
  const double noise = quantity == Quantity::phase_isotope ? PHASE_ISOTOPE_NOISE : NOISE;
  return {quantity,
          std::move(label),
          shown(input, noise),
          shown(delta, noise),
          shown(input + delta, noise),
          limit};
}

// The view divides by the fraction of solution `k`, so callers must first check
// `uses_solution(k)`.
std::vector<Adjustment> solution_adjustments(const Database& db, const ModelView& view, int k) {
  const InverseProblem& problem = view.problem;
  const Water& water = problem.waters[k];
  std::vector<Adjustment> list;
  if (problem.def.carbon) {
    list.push_back(make_adjustment(Quantity::ph, "pH", water.solution->ph, view.ph_adjustment(k),
                                   problem.def.ph_uncertainties[k]));
  }
  for (int e = 0; e < problem.count_elts(); ++e) {
    const InverseElt& elt = problem.def.elts[e];
    // The electron has no analysed amount to adjust; `gather_amounts` leaves its balance at 0.
    if (elt.master->species == db.s_eminus) continue;
    list.push_back(make_adjustment(Quantity::element, elt.master->element->name.str(),
                                   water.amounts[e], view.element_adjustment(e, k),
                                   problem.element_limit(e, k)));
  }
  for (int u = 0; u < isize(problem.isotope_unknowns); ++u) {
    const IsotopeKey& key = problem.isotope_unknowns[u];
    for (const Isotope& entry : water.solution->isotopes) {
      if (!key.matches(entry)) continue;
      list.push_back(make_adjustment(Quantity::solution_isotope, key.label(), entry.ratio,
                                     view.isotope_adjustment(u, k), entry.inverse_uncertainty));
    }
  }
  return list;
}

// A transfer of zero still counts if its range reaches away from zero: with 0 now and a maximum of
// 2e-3, the phase is listed.
bool takes_part(const ModelView& view, int column) {
  const InverseProblem& problem = view.problem;
  return !problem.is_zero(view.model.inv_delta[column]) ||
         !problem.is_zero(view.model.min_delta[column]) ||
         !problem.is_zero(view.model.max_delta[column]);
}

std::vector<Adjustment> phase_adjustments(const ModelView& view) {
  const InverseProblem& problem = view.problem;
  std::vector<Adjustment> list;
  for (int p = 0; p < problem.count_phases(); ++p) {
    // The first test also accepts a phase on its range alone. The isotope adjustment divides by
    // the transfer, so an exact zero must be left out separately.
    if (!takes_part(view, view.tableau.phase_column(p)) || view.transfer(p) == 0) continue;
    const InversePhase& phase = problem.def.phases[p];
    for (int i = 0; i < isize(problem.isotopes); ++i) {
      for (const Isotope& entry : phase.isotopes) {
        if (!problem.isotopes[i].matches(entry)) continue;
        list.push_back(make_adjustment(
            Quantity::phase_isotope,
            sformat("%s %s", problem.isotopes[i].label(), phase.phase->name), entry.ratio,
            view.phase_isotope_adjustment(i, p), entry.ratio_uncertainty.value_or(0)));
      }
    }
  }
  return list;
}

/// How far a model strains the analyses.
struct Quality {
  double sum_residuals = 0;
  double sum_delta_over_uncertainty = 0;
  double max_fractional_error = 0;

  // An item without a positive limit is left out of the sum, and the fractional error takes in
  // only elements with a nonzero input. An element with input 2e-3, delta -1e-4 and limit 2e-4
  // adds 0.5 to the sum and offers 0.05 as the maximum.
  void add(const std::vector<Adjustment>& adjustments) {
    for (const Adjustment& item : adjustments) {
      if (item.limit > 0) sum_delta_over_uncertainty += std::abs(item.delta) / item.limit;
      if (item.quantity == Quantity::element && item.input != 0) {
        max_fractional_error = std::max(max_fractional_error, std::abs(item.delta / item.input));
      }
    }
  }
};

Quality assess(const Database& db, const ModelView& view) {
  Quality quality{.sum_residuals = view.model.sum_residuals / ADJUSTMENT_WEIGHT};
  for (int k = 0; k < view.problem.count_solns(); ++k) {
    if (view.uses_solution(k)) quality.add(solution_adjustments(db, view, k));
  }
  quality.add(phase_adjustments(view));
  return quality;
}

// `Quality` leaves out a change that has no limit to be measured by, so it is reported here as an
// error. Delta has been cleaned already, so noise alone does not trigger it.
void check_has_limit(Messages& msg, const Adjustment& item) {
  constexpr const char* QUANTITY_NAMES[] = {"pH", "element", "solution isotope", "phase isotope"};
  if (item.limit > 0 || item.delta == 0) return;
  msg.error_msg("Computing delta %s/uncertainty", QUANTITY_NAMES[static_cast<int>(item.quantity)]);
}

void print_solution(Database& db, const ModelView& view, int k) {
  Messages& msg = db.msg;
  const Solution& solution = *view.problem.waters[k].solution;
  msg.report("\nSolution %d: %s\n", solution.n_user, solution.description.str());
  msg.report("\n%15.15s   %12.12s   %12.12s   %12.12s\n", "  ", "Input", "Delta", "Input+Delta");
  for (const Adjustment& item : solution_adjustments(db, view, k)) {
    if (item.quantity == Quantity::solution_isotope) {
      msg.report("%15.15s   %12g  +%12g  =%12g\n", item.label, item.input, item.delta,
                 item.adjusted);
    } else {
      msg.report("%15.15s   %12.3e  +%12.3e  =%12.3e\n", item.label, item.input, item.delta,
                 item.adjusted);
    }
    check_has_limit(msg, item);
  }
}

void print_phase_isotopes(Messages& msg, const ModelView& view) {
  msg.report("\nIsotopic composition of phases:\n");
  bool any_exceeds = false;
  for (const Adjustment& item : phase_adjustments(view)) {
    // The tolerance keeps a delta that sits on its limit from being marked. Without an uncertainty
    // the limit is 0, so any change above the tolerance gets the stars.
    const bool exceeds = std::abs(item.delta) > item.limit + view.problem.tolerance;
    msg.report("%15.15s   %12g  +%12g  =%12g%s\n", item.label, item.input, item.delta,
               item.adjusted, exceeds ? " **" : "");
    check_has_limit(msg, item);
    any_exceeds |= exceeds;
  }
  if (!any_exceeds) return;
  msg.report(
      "\n**\tWARNING: The adjustment to at least one isotopic\n"
      "\tcomposition of a phase exceeded the specified uncertainty\n"
      "\tfor the phase.  If the phase is not constrained to dissolve\n"
      "\tor precipitate, then the isotopic composition of the phase\n"
      "\tis also unconstrained.\n");
}

std::string value_with_range(const InverseModel& model, int column) {
  return sformat("%12.3e   %12.3e   %12.3e", shown(model.inv_delta[column]),
                 shown(model.min_delta[column]), shown(model.max_delta[column]));
}

void print_transfers(Messages& msg, const ModelView& view) {
  const InverseProblem& problem = view.problem;
  msg.report("\n%-20.20s   %7s   %12.12s   %12.12s\n", "Solution fractions:", " ", "Minimum",
             "Maximum");
  // The fractions occupy the first columns, so `k` serves as the column itself. Unlike phases,
  // solutions with a zero fraction are listed too.
  for (int k = 0; k < problem.count_solns(); ++k) {
    msg.report("%11s%4d   %s\n", "Solution", problem.def.solns[k], value_with_range(view.model, k));
  }

  msg.report("\n%-25.25s   %2s   %12.12s   %12.12s\n", "Phase mole transfers:", " ", "Minimum",
             "Maximum");
  for (int p = 0; p < problem.count_phases(); ++p) {
    const int column = view.tableau.phase_column(p);
    if (!takes_part(view, column)) continue;
    const Phase& phase = *problem.def.phases[p].phase;
    msg.report("%15.15s   %s   %s\n", phase.name, value_with_range(view.model, column),
               phase.formula);
  }

  msg.report("\n%-25.25s\n", "Redox mole transfers:");
  for (int column = view.tableau.col_redox; column < view.tableau.col_epsilon; ++column) {
    const double moles = view.model.inv_delta[column];
    if (problem.is_zero(moles)) continue;
    msg.report("%15.15s   %12.3e\n", view.tableau.col_name[column], shown(moles));
  }
}

bool punches_models(const Store& store) {
  return store.punch.in && store.pr.selected_output && store.punch.inverse;
}

/// By how much the left side of a row exceeds its right side.
double row_excess(const ModelView& view, int row) {
  // The column after the last unknown holds the right side. Coefficients 1 and -1 with values 2
  // and 0.5 against a right side of 1 give 2 - 0.5 - 1 = 0.5.
  const int n = view.tableau.count_unknowns;
  double sum = 0;
  for (int column = 0; column < n; ++column) {
    sum += view.model.inv_delta[column] * view.tableau.array(row, column);
  }
  return sum - view.tableau.array(row, n);
}

}  // namespace

void print_model(Store& store, const ModelView& view) {
  Messages& msg = store.msg;
  for (int k = 0; k < view.problem.count_solns(); ++k) {
    if (view.uses_solution(k)) print_solution(store.db, view, k);
  }
  if (!view.problem.isotopes.empty()) print_phase_isotopes(msg, view);
  print_transfers(msg, view);

  const Quality quality = assess(store.db, view);
  msg.report("\nSum of residuals (epsilons in documentation):      %12.3e\n",
             quality.sum_residuals);
  msg.report("Sum of delta/uncertainty limit:                    %12.3e\n",
             quality.sum_delta_over_uncertainty);
  msg.report("Maximum fractional error in element concentration: %12.3e\n",
             quality.max_fractional_error);
  msg.output_fflush(OutputKind::report);
}

void punch_model_heading(Store& store, const InverseProblem& problem) {
  if (!punches_models(store)) return;
  const auto cells = [&](std::string_view a, std::string_view b, std::string_view c) {
    for (const std::string_view heading : {a, b, c}) punch_text(store, heading);
  };
  cells("Sum_resid", "Sum_Delta/U", "MaxFracErr");
  // Solutions and phases get three headings each, used or not: with the three for quality, 2
  // solutions and 3 phases make 3 + 6 + 9 = 18. `cells` punches at once, so its view of the
  // temporary string does not outlive the string.
  for (const int n_user : problem.def.solns) cells(sformat("Soln %d", n_user), "min", "max");
  for (const InversePhase& phase : problem.def.phases) {
    cells(phase.phase->name, "     min", "     max");
  }
  punch_end_row(store.msg);
}

void punch_model(Store& store, const ModelView& view) {
  if (!punches_models(store)) return;
  const auto cells = [&](double a, double b, double c) {
    for (const double value : {a, b, c}) punch_amount(store, shown(value));
  };
  const Quality quality = assess(store.db, view);
  cells(quality.sum_residuals, quality.sum_delta_over_uncertainty, quality.max_fractional_error);
  const InverseModel& model = view.model;
  // Stops before the redox columns. The order must match that of the headings, and unused members
  // still fill their cells so that rows keep one width.
  for (int column = 0; column < view.tableau.col_redox; ++column) {
    cells(model.inv_delta[column], model.min_delta[column], model.max_delta[column]);
  }
  punch_end_row(store.msg);
}

void post_mortem(Messages& msg, const ModelView& view) {
  const Tableau& tableau = view.tableau;
  const double tolerance = view.problem.tolerance;
  msg.report("\nPost_mortem examination of inverse modeling:\n\n");
  // Rows before `row_epsilon` are equalities, where a miss to either side counts; from there on
  // the left side may fall short but not exceed. An excess of -0.2 is thus a violation in an
  // equality and mere slack in an inequality.
  for (int row = tableau.row_mb; row < tableau.count_rows(); ++row) {
    const double excess = row_excess(view, row);
    if (row < tableau.row_epsilon && std::abs(excess) > tolerance) {
      msg.report("\tRLIB_ERROR: equality not satisfied for %s, %e.\n", tableau.row_name[row],
                 excess);
    } else if (excess > tolerance) {
      msg.report("\tRLIB_ERROR: inequality not satisfied for %s, %e\n", tableau.row_name[row],
                 excess);
    }
  }
  for (int column = 0; column < tableau.count_unknowns; ++column) {
    const double value = view.model.inv_delta[column];
    // With sign 1 the value may not be negative, with -1 not positive, and with 0 the product is
    // 0, so the column is free. Sign -1 and value 3e-4 give -3e-4, which is listed at a tolerance
    // of 1e-10.
    if (tableau.signs[column] * value >= -tolerance) continue;
    msg.report(
        "\tRLIB_ERROR: Dissolution/precipitation constraint not satisfied for column %d, %s, %e.\n",
        column, tableau.col_name[column], value);
  }
}

}  // namespace lumivo
