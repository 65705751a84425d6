#include <benchmark/benchmark.h>

#include <string>

#include "driver/run.h"
#include "support/files.h"

namespace lumivo {
namespace {

using testing::characters_of;

std::string project_file(const std::string& path) {
  return testing::read_file(LUMIVO_SOURCE_DIR "/" + path);
}

/// A database with `count` more aqueous species of two made-up elements, none in any water.
std::string with_species(const std::string& database, int count) {
  std::string text = "SOLUTION_MASTER_SPECIES\nQq Qq+ 0 Qq 1\nSOLUTION_SPECIES\nQq+ = Qq+\n";
  for (int n = 2; n < count + 2; ++n) {
    const std::string atoms = std::to_string(n);
    text += atoms + "Qq+ = Qq" + atoms + "+" + atoms + "\n";
  }
  return text + database;
}

/// A database with `count` more divalent metals that no water holds, each with four complexes and a
/// carbonate, as a database of the size met in practice has besides those a problem uses.
std::string with_metals(const std::string& database, int count) {
  std::string masters = "SOLUTION_MASTER_SPECIES\n";
  std::string species = "SOLUTION_SPECIES\n";
  std::string phases = "PHASES\n";
  for (int n = 0; n < count; ++n) {
    const std::string m =
        std::string("Q") + static_cast<char>('a' + n / 26) + static_cast<char>('a' + n % 26);
    masters += m + " " + m + "+2 0 " + m + " 50\n";
    species += m + "+2 = " + m + "+2\n-log_k 0\n";
    species += m + "+2 + Cl- = " + m + "Cl+\n-log_k 0.3\n";
    species += m + "+2 + CO3-2 = " + m + "CO3\n-log_k 3\n";
    species += m + "+2 + SO4-2 = " + m + "SO4\n-log_k 2.1\n";
    species += m + "+2 + H2O = " + m + "OH+ + H+\n-log_k -9.5\n";
    phases += m + "_carbonate\n" + m + "CO3 = " + m + "+2 + CO3-2\n-log_k -9\n";
  }
  return database + masters + species + phases;
}

/// A database with `count` more elements, each with only its master species, none in any water.
std::string with_masters(const std::string& database, int count) {
  std::string masters = "SOLUTION_MASTER_SPECIES\n";
  std::string species = "SOLUTION_SPECIES\n";
  for (int n = 0; n < count; ++n) {
    std::string m = "Qq";
    for (int rest = n;; rest /= 26) {
      m += static_cast<char>('a' + rest % 26);
      if (rest < 26) break;
    }
    masters += m + " " + m + "+ 0 " + m + " 20\n";
    species += m + "+ = " + m + "+\n-log_k 0\n";
  }
  return masters + species + database;  // the database ends with END
}

/// `count` waters of four kinds in turn, each with other elements than the one before, so that
/// every speciation builds its model afresh.
std::string alternating_waters(int count) {
  const char* const kinds[] = {"Ca 1\n  C 2", "Mg 1\n  Cl 2", "Na 2\n  S(6) 1", "K 1\n  N(5) 1"};
  std::string text = "PRINT\n  -reset false\n";
  for (int n = 1; n <= count; ++n) {
    text += "SOLUTION " + std::to_string(n) + "\n  units mmol/kgw\n  pH 7 charge\n  " +
            kinds[n % 4] + "\n";
  }
  return text + "END\n";
}

/// The problem of a name: a file of bench/problems, or one that is written here.
std::string problem_of(const std::string& name) {
  if (name == "rebuilds") return alternating_waters(400);
  return project_file("bench/problems/" + name + ".inp");
}

/// A whole run without files, from the database's text on. `each` is its time for one calculation.
void run(benchmark::State& state, const std::string& problem_name, const std::string& database_name,
         int calculations, int more_species = 0, int more_metals = 0, int more_masters = 0) {
  const std::string problem_text = problem_of(problem_name);
  std::string database_text = project_file("examples/databases/" + database_name + ".txt");
  if (more_species > 0) database_text = with_species(database_text, more_species);
  if (more_metals > 0) database_text = with_metals(database_text, more_metals);
  if (more_masters > 0) database_text = with_masters(database_text, more_masters);
  while (state.KeepRunning()) {
    Run calculator(false);
    StreamLineSource database(characters_of(database_text));
    StreamLineSource problem(characters_of(problem_text));
    const int errors = calculator.stage([&] {
      calculator.read_database(database);
      calculator.run_simulations(problem);
    });
    if (errors != 0) return state.SkipWithError("the problem failed");
  }
  using benchmark::Counter;
  state.counters["each"] =
      Counter(calculations, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

BENCHMARK_CAPTURE(run, speciation, "speciation", "waters", 1);
BENCHMARK_CAPTURE(run, column, "column", "waters", 40 * 50 * 2);
BENCHMARK_CAPTURE(run, column_big_database, "column", "waters", 40 * 50 * 2, 0, 120);
BENCHMARK_CAPTURE(run, kinetics, "kinetics", "waters", 25 * 16);
BENCHMARK_CAPTURE(run, kinetic_column, "kinetic-column", "waters", 30 * 20 * 2);
BENCHMARK_CAPTURE(run, stagnant_short, "stagnant-short", "waters", 162 + 80 * 100 * 4);
BENCHMARK_CAPTURE(run, stagnant_short_big_database, "stagnant-short", "waters", 162 + 80 * 100 * 4,
                  0, 120);
BENCHMARK_CAPTURE(run, stagnant_long, "stagnant-long", "waters", 8002 + 4000 * 2 * 4);
BENCHMARK_CAPTURE(run, brine, "brine", "brines", 200);
BENCHMARK_CAPTURE(run, sorb_column, "sorb-column", "waters", 50 * 40 * 2);
BENCHMARK_CAPTURE(run, mobile_surface_column, "mobile-surface-column", "waters", 50 * 40 * 2);
BENCHMARK_CAPTURE(run, stiff_column, "stiff-column", "waters", 20 * 10 * 2);
BENCHMARK_CAPTURE(run, rebuilds, "rebuilds", "waters", 400);
BENCHMARK_CAPTURE(run, rebuilds_big_database, "rebuilds", "waters", 400, 0, 120);
BENCHMARK_CAPTURE(run, many_species, "speciation", "waters", 1, 200000);
BENCHMARK_CAPTURE(run, many_masters, "speciation", "waters", 1, 0, 0, 50000);

}  // namespace
}  // namespace lumivo

BENCHMARK_MAIN();
