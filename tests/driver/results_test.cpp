/*
 * Runs a brine through the driver and checks that the activities it reports reproduce the
 * saturation index it reports. The lookups narrow by name: first to a part's table, then to a
 * vector of the requested type, then to the number at the same position as a row's name. A name
 * that is not found throws, so the test fails instead of comparing a default.
 */
#include "driver/results.h"

#include <cmath>

#include "support/test_run.h"

namespace lumivo {
namespace {

using testing::TestRun;

/// A brine in which Mg+2 has an activity far above 1000, and a salt of it.
const std::string BRINE = R"(
PHASES
  Bischofite
    MgCl2:6H2O = Mg+2 + 2 Cl- + 6 H2O
    -log_k 4.455
SOLUTION 1
  units mol/kgw
  Mg 5
  Cl 10
)";

const ResultTable& part(const Result& result, std::string_view name) {
  for (const ResultPart& each : result) {
    if (each.name == name) return std::get<ResultTable>(each.content);
  }
  throw std::runtime_error("no part " + std::string(name));
}

template <class Values>
const Values& vector_of(const ResultTable& table, std::string_view name) {
  for (const ResultVector& each : table) {
    if (each.name == name) return std::get<Values>(each.values);
  }
  throw std::runtime_error("no vector " + std::string(name));
}

/// The value beside a name in two parallel vectors.
double value_of(const ResultTable& table, std::string_view names, std::string_view values,
                std::string_view name) {
  const Texts& all = vector_of<Texts>(table, names);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == name) return vector_of<Numbers>(table, values).at(i).value();
  }
  throw std::runtime_error("no row " + std::string(name));
}

TEST(Results, GiveActivitiesFromWhichTheSaturationIndicesFollow) {
  TestRun run("brines.txt");
  run.simulate(BRINE);
  const Result result = R_do_out(run, {.species = true, .si = true});
  const ResultTable& species = part(result, "species");
  const auto activity = [&](std::string_view name) {
    return value_of(species, "name", "act", name);
  };
  // Stops here unless the brine really reaches the high activity that the comparison is meant to
  // cover.
  ASSERT_GT(activity("Mg+2"), 1e4);
  // SI = log IAP - log K.
  const double log_iap = std::log10(activity("Mg+2")) + 2 * std::log10(activity("Cl-")) +
                         6 * std::log10(activity("H2O"));
  // 4.455 repeats the log_k of Bischofite in BRINE, so the two must change together.
  EXPECT_NEAR(log_iap - 4.455, value_of(part(result, "SI"), "names", "SI", "Bischofite"), 1e-9);
}

}  // namespace
}  // namespace lumivo
