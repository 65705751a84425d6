/*
 * Writes the adjusted solutions of models as the numbered wells of a ".pat" file. For each
 * solution that a model uses, a scratch copy takes the model's changes, is speciated and is then
 * written line by line. The writer reads totals and species from the `System`, which holds the
 * latest speciation, so a well must be written before the next solution is speciated. The counts
 * of models and wells run on from one model to the next, and the well numbers are handed to the
 * model file.
 */
#include "inverse/pat_file.h"

#include "inverse/auxiliary.h"
#include "inverse/model_file.h"
#include "solver/formula_match.h"
#include "solver/queries.h"

namespace lumivo {
namespace {

// Scratch numbers apart from the -5 to -2 of problem.cpp. Each well uses them anew, so a reference
// to a copy serves only until the next one is made.
constexpr int ADJUSTED_COPY = -6;
constexpr int SPECIATED_COPY = -7;
constexpr double MILLI = 1000;

// Only what the problem balances or treats as an isotope unknown is changed; other totals and
// ratios keep their analysed values. The fraction of solution `k` must not be zero, since the view
// divides by it.
void adjust_solution(const Database& db, const ModelView& view, int k, Solution& solution) {
  const InverseProblem& problem = view.problem;
  if (problem.def.carbon) solution.ph += view.ph_adjustment(k);
  for (Conc& conc : solution.totals) {
    const int e = problem.balance_of(db.master_bsearch(conc.description));
    if (e >= 0) conc.moles += view.element_adjustment(e, k);
  }
  for (Isotope& entry : solution.isotopes) {
    const int u = find_key(problem.isotope_unknowns, entry);
    if (u >= 0) entry.ratio += view.isotope_adjustment(u, k);
  }
}

const Solution& speciate_adjusted_solution(Reactor& reactor, const ModelView& view, int k) {
  EntityStore<Solution>& solutions = reactor.entities.solution;
  // The changes go into a duplicate so that the stored solution stays as analysed for the models
  // that follow.
  solutions.duplicate(view.problem.def.solns[k], ADJUSTED_COPY);
  adjust_solution(reactor.db, view, k, *solutions.bsearch(ADJUSTED_COPY));
  set_initial_solution(reactor, ADJUSTED_COPY, SPECIATED_COPY);
  calculate_auxiliary_solutions(reactor);
  return *solutions.bsearch(SPECIATED_COPY);
}

/// Writes the solution that has just been speciated. Amounts are in mmol/kgw, and a star marks a
/// value that is missing.
class WellWriter {
 public:
  WellWriter(System& sys, const Solution& solution, ExportFile& file)
      : sys_(sys), solution_(solution), file_(file) {}

  // A quantity gets its line even where the value is missing, so each well has the same lines in
  // the same order.
  void write(int well_number) {
    for (const char* element : {"C", "S", "Ca", "Al", "Mg", "Na", "K", "Cl", "F", "Si", "Br", "B",
                                "Ba", "Li", "Sr", "Fe", "Mn", "N", "P"}) {
      print_total_pat(element, str_toupper(element));
    }
    print_value(solution_.tc, "TEMP");
    print_total_pat("S(-2)", "H2S");
    print_total_pat("S(6)", "SO4");
    print_value(mean_ratio("15N"), "N15");
    print_value(nitrogen_oxidation_state(), "RS of N");
    print_total_pat("O(0)", "DOX");
    print_carbonate_system();
    print_minor_states();
    print_isotopes();
    file_.print("%14d     # Well number\n", well_number);
  }

 private:
  void print_value(std::optional<double> value, std::string_view label) {
    file_.print("%14g%1s    # %s\n", value.value_or(0), value ? " " : "*", label);
  }

  // An amount of exactly 0 counts as missing and gets the star; 0.0025 mol/kgw is printed as 2.5.
  void print_amount(double molality, std::string_view label) {
    print_value(molality != 0 ? std::optional(molality * MILLI) : std::nullopt, label);
  }

  void print_total_pat(std::string_view name, std::string_view label) {
    print_amount(total(sys_, name), label);
  }

  void print_carbonate_system() {
    // The sums are moles, and every line of the file is per kilogram of water.
    const auto carbon_in = [&](std::string_view pattern) {
      return sum_match_species(sys_, pattern, "C") / solution_.mass_water;
    };
    const double bicarbonate = carbon_in("*HCO3*");
    // The wider pattern also finds the bicarbonate species, so these are taken off: 2.1e-3 for
    // both less 2.0e-3 leaves 1e-4 of carbonate.
    const double carbonate = carbon_in("*CO3*") - bicarbonate;
    print_amount(bicarbonate, "HCO3");
    print_value(solution_.ph, "PH");
    print_amount(molality(sys_, "H2CO3") + molality(sys_, "CO2"), "H2CO3");
    if (carbonate != 0) {
      print_amount(carbonate, "CO3");
    } else {
      file_.print("%14g*     # CO3\n", 0.0);  // the format has one more blank here
    }
    print_total_pat("C(4)", "CARBONATES");
  }

  void print_minor_states() {
    print_total_pat("Fe(2)", "FE2+");
    print_total_pat("Fe(3)", "FE3+");
    for (const int valence : {2, 3, 6, 7}) {
      print_total_pat(sformat("Mn(%d)", valence), sformat("MN%d+", valence));
    }
    print_total_pat("C(-4)", "CH4");
    print_total_pat("Doc", "DOC");
    print_value(std::nullopt, "RS OF DOC");
    print_total_pat("Blank", "BLANK");
  }

  void print_isotopes() {
    print_value(mean_ratio("13C"), "C13");
    print_value(mean_ratio("14C"), "C14");
    print_value(mean_ratio("87Sr"), "SR87");
    print_value(mean_ratio("2H"), "D");
    print_value(mean_ratio("18O"), "O-18");
    print_value(mean_ratio("3H"), "TRITIUM");
    print_value(mean_ratio("34S(6)"), "34SSO4");
    print_value(mean_ratio("34S(-2)"), "34SH2S");
  }

  // Mean valence weighted by amount: 1 part of N(-3) and 3 parts of N(5) give (-3 + 15) / 4 = 3.
  // N(0) adds to the amount only, and a total of 0 gives no value.
  std::optional<double> nitrogen_oxidation_state() const {
    double amount = 0;
    double weighted = 0;
    for (const int valence : {-3, 0, 3, 5}) {
      const double part = total(sys_, sformat("N(%d)", valence));
      amount += part;
      weighted += valence * part;
    }
    return amount != 0 ? std::optional(weighted / amount) : std::nullopt;
  }

  /// The totals of the valence states of water leave the water itself out.
  double weight_of(const Isotope& entry) const {
    if (entry.elt_name == "O(-2)") return total(sys_, "O") - total(sys_, "O(0)");
    if (entry.elt_name == "H(1)") return total(sys_, "H") - total(sys_, "H(0)");
    return total(sys_, entry.elt_name.view());
  }

  // The key may match any part of the name, so "13C" takes in the entries of several valence
  // states, each weighted by its total. Weights 3 and 1 with ratios -10 and -6 give -36 / 4 = -9.
  // A total weight of 0, as when nothing matches, gives no value.
  std::optional<double> mean_ratio(std::string_view key) const {
    double amount = 0;
    double weighted = 0;
    for (const Isotope& entry : solution_.isotopes) {
      if (!contains(entry.isotope_name, key)) continue;
      amount += weight_of(entry);
      weighted += weight_of(entry) * entry.ratio;
    }
    return amount != 0 ? std::optional(weighted / amount) : std::nullopt;
  }

  System& sys_;
  const Solution& solution_;
  ExportFile& file_;
};

std::string without_suffix(std::string_view root) {
  std::string name(root);
  replace(".pat", "", name);
  return std::string(string_trim(name));
}

}  // namespace

PatFile::PatFile(Reactor& reactor, std::string_view root)
    : reactor_(reactor),
      file_(reactor.msg, with_suffix(root, ".pat"), with_suffix(root, ".pat")),
      model_root_(without_suffix(root)) {
  file_.print("2.14               # File format\n");
  file_.commit();
}

void PatFile::write_pat_model(const ModelView& view) {
  ++count_pat_models_;
  std::vector<int> wells;
  for (int k = 0; k < view.problem.count_solns(); ++k) {
    if (!view.uses_solution(k)) continue;
    const Solution& adjusted = speciate_adjusted_solution(reactor_, view, k);
    file_.print("%d. %s\n", count_pat_models_, well_name(*view.problem.waters[k].solution));
    // Wells count used solutions, not `k`: if the first model uses solutions 0 and 2, its wells
    // are 1 and 2, and the next model starts at 3.
    wells.push_back(++count_pat_wells_);
    WellWriter(reactor_, adjusted, file_).write(wells.back());
  }
  file_.commit();
  write_model_file(reactor_.db, view, model_root_, count_pat_models_, wells);
}

}  // namespace lumivo
