/*
 * Lays out the linear problem of an inverse model, names its rows and columns and runs the steps
 * that fill it. Layout turns the counts of solutions, phases, elements and isotopes into the
 * starts of blocks, and Tableau allocates the minimised rows and equalities from them.
 * setup_inverse then has the names, balances, bounds and signs entered in that order. The names
 * serve the debug traces, here and in the subset solver.
 */
#include "inverse/tableau.h"

#include <utility>

namespace lumivo {
namespace {

// An adjustment's row is its distance from col_epsilon: with col_epsilon at 10, column 13 is
// minimised in row 3. The column must therefore not lie before col_epsilon.
void name_adjustment(Tableau& tableau, int column, std::string name, std::string_view subject) {
  tableau.col_name[column] = std::move(name);
  tableau.row_name[tableau.minimised_row(column)] = sformat("optimize %s", subject);
}

void name_solution(const InverseProblem& problem, int k, Tableau& tableau) {
  const int n_user = problem.def.solns[k];
  // Columns are named by the position k and minimised rows by the user's number: for solution 5 at
  // position 0, the calcium column is "Ca 0" and its row "optimize Ca 5".
  const auto name_of_solution = [&](int column, std::string_view quantity) {
    name_adjustment(tableau, column, sformat("%s %d", quantity, k),
                    sformat("%s %d", quantity, n_user));
  };
  tableau.col_name[k] = sformat("soln %d", k);
  for (int e = 0; e < problem.count_elts(); ++e) {
    name_of_solution(tableau.element_column(e, k), problem.def.elts[e].master->element->name);
  }
  name_adjustment(tableau, tableau.ph_column(k), sformat("ph %d", k), sformat("pH %d", n_user));
  for (int u = 0; u < tableau.count_isotope_unknowns; ++u) {
    name_of_solution(tableau.isotope_column(u, k), problem.isotope_unknowns[u].label());
  }
  tableau.row_name[tableau.row_charge + k] = sformat("charge %d", k);
  tableau.row_name[tableau.row_carbon + k] = sformat("dAlk %d", k);
}

void name_phase(const InverseProblem& problem, int p, Tableau& tableau) {
  const Name phase = problem.def.phases[p].phase->name;
  tableau.col_name[tableau.phase_column(p)] = phase.str();
  for (int i = 0; i < tableau.count_isotopes; ++i) {
    const std::string isotope = problem.isotopes[i].label();
    // The column puts the isotope first and the row puts the phase first.
    name_adjustment(tableau, tableau.phase_isotope_column(i, p), sformat("%s %s", isotope, phase),
                    sformat("%s %s", phase, isotope));
  }
}

// Covers rows up to row_epsilon and leaves the redox columns without a name. Traces index row_name
// by row, so a row appended to the array needs an entry there too.
void name_rows_and_columns(const InverseProblem& problem, Tableau& tableau) {
  for (int k = 0; k < problem.count_solns(); ++k) name_solution(problem, k, tableau);
  for (int p = 0; p < problem.count_phases(); ++p) name_phase(problem, p, tableau);
  name_adjustment(tableau, tableau.col_water, "water", "water");
  for (int e = 0; e < problem.count_elts(); ++e) {
    tableau.row_name[tableau.row_mb + e] = problem.def.elts[e].master->element->name.str();
  }
  tableau.row_name[tableau.row_fract] = "H2O";
  tableau.row_name[tableau.final_fraction_row()] = "fract, final";
  for (int i = 0; i < tableau.count_isotopes; ++i) {
    tableau.row_name[tableau.row_isotopes + i] = problem.isotopes[i].label();
  }
}

// The final fraction gets no sign here because an equality fixes it at 1. Redox transfers and
// adjustments are not touched either, and keep the 0 they were created with unless another step
// sets them.
void set_signs(const InverseProblem& problem, Tableau& tableau) {
  for (int k = 0; k < problem.final_solution(); ++k) tableau.signs[k] = 1;
  for (int p = 0; p < problem.count_phases(); ++p) {
    // The numeric values of the constraint enum have to agree with the coding of signs: 1, -1 or
    // 0.
    tableau.signs[tableau.phase_column(p)] = static_cast<int>(problem.def.phases[p].constraint);
  }
}

void trace_tableau(Messages& msg, const Tableau& tableau) {
  constexpr int PER_LINE = 8;
  const int n = tableau.count_unknowns;
  for (int column = 0; column < n; ++column) {
    msg.report("%d\t%s\n", column, tableau.col_name[column]);
  }
  for (int row = 0; row < tableau.count_rows(); ++row) {
    msg.report("%d\t%s\n", row, tableau.row_name[row]);
    for (int column = 0; column <= n; ++column) {
      msg.report("%11.2e", tableau.array(row, column));
      // Column n is the right-hand side. With n = 7 its eight values end in a single line break,
      // as both conditions hold at once.
      if ((column + 1) % PER_LINE == 0 || column == n) msg.report("\n");
    }
    msg.report("\n");
  }
  const std::pair<const char*, int> starts[] = {
      {"row_mb", tableau.row_mb},
      {"row_fract", tableau.row_fract},
      {"row_charge", tableau.row_charge},
      {"row_carbon", tableau.row_carbon},
      {"row_isotopes", tableau.row_isotopes},
      {"row_epsilon", tableau.row_epsilon},
      {"col_phases", tableau.col_phases},
      {"col_redox", tableau.col_redox},
      {"col_epsilon", tableau.col_epsilon},
      {"col_ph", tableau.col_ph},
      {"col_water", tableau.col_water},
      {"col_isotopes", tableau.col_isotopes},
      {"col_phase_isotopes", tableau.col_phase_isotopes},
      {"count_unknowns", n},
  };
  for (const auto& [name, start] : starts) msg.report("%s %d\n", name, start);
}

}  // namespace

// Each start is computed from members before it, so their order of declaration in Layout matters.
// With 2 solutions, 3 phases, 1 redox reaction, 4 elements and no isotopes, col_epsilon is 6,
// col_water 16 and count_unknowns 17; row_mb is then 11, one row for each adjustment, and
// row_epsilon 21. max_row_count allows two inequalities per adjustment: 21 + 22 + 2 = 45.
Layout::Layout(const InverseProblem& problem)
    : count_solns(problem.count_solns()),
      count_isotopes(isize(problem.isotopes)),
      count_isotope_unknowns(isize(problem.isotope_unknowns)),
      col_phases(count_solns),
      col_redox(col_phases + problem.count_phases()),
      col_epsilon(col_redox + problem.def.count_redox_rxns),
      col_ph(col_epsilon + problem.count_elts() * count_solns),
      col_water(col_ph + count_solns),
      col_isotopes(col_water + 1),
      col_phase_isotopes(col_isotopes + count_isotope_unknowns * count_solns),
      count_unknowns(col_phase_isotopes + problem.count_phases() * count_isotopes),
      row_mb(count_unknowns - col_epsilon),
      row_fract(row_mb + problem.count_elts()),
      row_charge(row_fract + 2),
      row_carbon(row_charge + count_solns),
      row_isotopes(row_carbon + count_solns),
      row_epsilon(row_isotopes + count_isotopes),
      max_column_count(count_unknowns + 2),
      max_row_count(row_epsilon + 2 * row_mb + 2) {}

// The array starts zeroed and without inequalities, which are appended as rows from row_epsilon
// on. Its extra column is the right-hand side.
Tableau::Tableau(const InverseProblem& problem)
    : Layout(problem),
      array(row_epsilon, count_unknowns + 1),
      signs(count_unknowns),
      col_name(count_unknowns),
      row_name(row_epsilon) {}

Tableau setup_inverse(System& sys, const InverseProblem& problem) {
  Tableau tableau(problem);
  name_rows_and_columns(problem, tableau);
  add_balances(sys, problem, tableau);
  add_bounds(sys.db, problem, tableau);
  // Placed after both halves, so that input errors recorded by either are met before the tableau
  // is used.
  stop_on_input_errors(sys.msg);
  set_signs(problem, tableau);
  if (sys.knobs.debug_inverse) trace_tableau(sys.msg, tableau);
  return tableau;
}

}  // namespace lumivo
