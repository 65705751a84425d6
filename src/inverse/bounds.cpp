/*
 * Appends inequality rows of the form a * x + b * y <= right-hand side to the tableau, and writes
 * the adjustments' weights into the minimised rows. An adjustment is stored times the fraction or
 * transfer that it belongs to, so its limit is scaled likewise and the rows stay linear.
 * add_bounds must run after the balances are in: an adjustment without uncertainty is removed by
 * zeroing its column, and a coefficient written later would bring it back.
 */
#include <cmath>

#include "inverse/tableau.h"

// The inequalities that keep each adjustment within its uncertainty, and the adjustments' weights.
namespace lumivo {
namespace {

struct Coefficient {
  int column;
  double value;
};

void add_inequality(Tableau& tableau, std::string_view subject, std::string_view side,
                    Coefficient first, Coefficient second) {
  // The row and its name are added together, so that row_name keeps the same index as the array.
  const int row = tableau.array.add_row();
  tableau.row_name.push_back(sformat("%s %s", subject, side));
  tableau.array(row, first.column) = first.value;
  tableau.array(row, second.column) = second.value;
}

/// Gives an adjustment its weight; one without uncertainty is taken out, and the answer is false.
bool admit_adjustment(Tableau& tableau, int column, double uncertainty) {
  if (uncertainty == 0) {
    tableau.array.zero_column(column);
    return false;
  }
  // Dividing by the uncertainty makes adjustments count relative to it: 0.01 with an uncertainty
  // of 0.1 costs as much as 0.001 with 0.01.
  tableau.array(tableau.minimised_row(column), column) = ADJUSTMENT_WEIGHT / uncertainty;
  return true;
}

/// Keeps an adjustment of solution k within its uncertainty times the solution's fraction.
void bound_both_ways(Tableau& tableau, std::string_view subject, int column, int k,
                     double uncertainty) {
  if (!admit_adjustment(tableau, column, uncertainty)) return;
  add_inequality(tableau, subject, "eps+", {column, 1}, {k, -uncertainty});
  add_inequality(tableau, subject, "eps-", {column, -1}, {k, -uncertainty});
}

void bound_element(const InverseProblem& problem, int e, int k, Tableau& tableau) {
  const std::string_view name = problem.def.elts[e].master->element->name;
  const int column = tableau.element_column(e, k);
  const double amount = std::abs(problem.waters[k].amounts[e]);
  const double up = problem.element_limit(e, k);
  // A limit below the tolerance counts as none, and the element's amount then stays as analysed.
  if (!admit_adjustment(tableau, column, up < problem.tolerance ? 0 : up)) return;

  add_inequality(tableau, name, "eps+", {column, 1}, {k, -up});
  if (amount == 0) {
    // An absent element can only be added, so the sign takes the place of the lower row.
    tableau.signs[column] = 1;
    return;
  }
  // Only the alkalinity can be negative.
  const bool exhausts = up > amount && !name.starts_with("Alkalinity");
  // The amount may not fall below zero by more than the tolerance. An amount of 0.001 with a limit
  // of 0.002 can rise by 0.002 but fall by little more than 0.001.
  const double down = exhausts ? amount + problem.tolerance : up;
  // The solver would take a coefficient at its tolerance for zero.
  const double scale = up == problem.tolerance ? 10 : 1;
  add_inequality(tableau, name, "eps-", {column, -scale}, {k, -scale * down});
}

void bound_water(double uncertainty, Tableau& tableau) {
  // The water adjustment belongs to no one solution, so its limit is a constant on the right-hand
  // side and not a multiple of a fraction. It gets no weight here.
  const Coefficient limit = {tableau.count_unknowns, uncertainty};
  add_inequality(tableau, "water", "eps+", {tableau.col_water, 1}, limit);
  add_inequality(tableau, "water", "eps-", {tableau.col_water, -1}, limit);
}

void bound_solution_isotopes(const InverseProblem& problem, int k, Tableau& tableau) {
  for (int u = 0; u < tableau.count_isotope_unknowns; ++u) {
    const IsotopeKey& key = problem.isotope_unknowns[u];
    if (const Isotope* entry = find_entry(problem.waters[k].solution->isotopes, key)) {
      bound_both_ways(tableau, key.label(), tableau.isotope_column(u, k), k,
                      entry->inverse_uncertainty);
    }
  }
}

/// The bound is the uncertainty times the size of the transfer, which is linear only when the sign
/// of the transfer is known.
void bound_phase_isotopes(Messages& msg, const InverseProblem& problem, int p, Tableau& tableau) {
  const InversePhase& phase = problem.def.phases[p];
  for (const Isotope& entry : phase.isotopes) {
    const int i = find_key(problem.isotopes, entry);
    if (i < 0) continue;
    const int column = tableau.phase_isotope_column(i, p);
    const double uncertainty = entry.ratio_uncertainty.value_or(0);
    // A ratio without uncertainty leaves here, before the test below, so its phase may be
    // unconstrained.
    if (!admit_adjustment(tableau, column, uncertainty)) continue;
    if (phase.constraint == PhaseConstraint::either) {
      msg.input_error_msg(
          "In isotope calculations, all phases containing isotopes must be constrained.\n"
          "Phase %s is not constrained.\n",
          phase.phase->name);
      continue;
    }
    // With direction -1, an uncertainty of 0.5 and a transfer of -0.002, the two rows hold the
    // adjustment between -0.001 and 0.001.
    const double direction = static_cast<int>(phase.constraint);
    const Coefficient transfer = {tableau.phase_column(p), -direction * uncertainty};
    add_inequality(tableau, phase.phase->name, "iso pos", transfer, {column, -direction});
    add_inequality(tableau, phase.phase->name, "iso neg", transfer, {column, direction});
  }
}

}  // namespace

void add_bounds(Database& db, const InverseProblem& problem, Tableau& tableau) {
  const Inverse& def = problem.def;
  for (int k = 0; k < problem.count_solns(); ++k) {
    for (int e = 0; e < problem.count_elts(); ++e) {
      if (def.elts[e].master->species != db.s_eminus) bound_element(problem, e, k, tableau);
    }
  }
  for (int k = 0; def.carbon && k < problem.count_solns(); ++k) {
    bound_both_ways(tableau, "pH", tableau.ph_column(k), k, def.ph_uncertainties[k]);
  }
  if (def.water_uncertainty > 0) bound_water(def.water_uncertainty, tableau);

  // Marks the first isotope inequality, so it is taken after the other bounds and before the
  // isotopes' own.
  tableau.row_isotope_epsilon = tableau.count_rows();
  for (int k = 0; k < problem.count_solns(); ++k) bound_solution_isotopes(problem, k, tableau);
  for (int p = 0; p < problem.count_phases(); ++p) {
    bound_phase_isotopes(db.msg, problem, p, tableau);
  }
}

}  // namespace lumivo
