/*
 * Runs small input problems through `evaluate`, which returns one number for each expression it is
 * given, and compares the numbers with closed formulas or measured values. Activity coefficients,
 * conductance and density are checked in turn, each problem being simple enough for its ionic
 * strength or mass to be worked out by hand. Problems that are meant to fail go through a
 * `TestRun` instead, which returns an error count and keeps the messages.
 */
#include <cmath>

#include "solver/debye_huckel.h"
#include "solver/punching.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;

// Helgeson and Kirkham (1974).
TEST(ActivityCoefficients, DebyeHuckelParametersAreNearThePublishedOnes) {
  const double table[][3] = {
      {0, 0.4913, 0.3247}, {25, 0.5092, 0.3283}, {100, 0.5998, 0.3422}, {200, 0.8099, 0.3655}};
  for (const auto& [tc, a, b] : table) {
    // The quotient is compared with 1, so the tolerances are relative: 1 % for a and 0.5 % for b
    // at each temperature.
    EXPECT_NEAR(debye_huckel_parameters(tc).a / a, 1, 0.01) << tc;
    EXPECT_NEAR(debye_huckel_parameters(tc).b / b, 1, 0.005) << tc;
  }
}

TEST(ActivityCoefficients, EachSpeciesGetsItsFormula) {
  const auto [mu, bromide, calcium, silica, water, sum] =
      evaluate("SOLUTION\nCa 100\nBr 200\nSi 1",
               {"MU", "LG(\"Br-\")", "LG(\"Ca+2\")", "LG(\"H4SiO4\")", "ACT(\"H2O\")",
                "TOT(\"Ca\") + TOT(\"Br\") + TOT(\"Si\")"});
  // The ionic strength is (0.1 * 4 + 0.2 * 1) / 2 = 0.3. Each species below follows another
  // formula: bromide has the -0.3 mu term, calcium an ion size of 5 and a slope of 0.165, and
  // uncharged silica 0.1 mu alone.
  const double root = std::sqrt(mu);
  EXPECT_NEAR(mu, 0.3, 1e-5);
  EXPECT_NEAR(bromide, -0.5093 * (root / (1 + root) - 0.3 * mu), 1e-4);
  EXPECT_NEAR(calcium, -0.5093 * 4 * root / (1 + 0.3283 * 5 * root) + 0.165 * mu, 1e-4);
  EXPECT_NEAR(silica, 0.1 * mu, 1e-9);
  EXPECT_NEAR(water, 1 - 0.017 * sum, 1e-7);
}

TEST(ActivityCoefficients, ExchangeSpeciesCorrectTheirEquivalentFraction) {
  // Yields two numbers: how far the activity of CaX2 departs from its equivalent fraction, with
  // two equivalents per mole on 0.1 of X, and the log gamma of dissolved calcium.
  const auto log_gamma = [](const std::string& option) {
    return evaluate("EXCHANGE_SPECIES\nCa+2 + 2X- = CaX2\n-log_k 0.8\n" + option +
                        "\nSOLUTION\nNa 94\nCa 2\nCl 98\nEXCHANGE\nX 0.1\n-equilibrate 1\n"
                        "USE solution none",
                    {"LA(\"CaX2\") - LOG10(2 * MOL(\"CaX2\") / 0.1)", "LG(\"Ca+2\")"});
  };
  EXPECT_NEAR(log_gamma("")[0], 0, 1e-9);
  // These are the two parameters that the test above finds for dissolved calcium, so the two
  // coefficients must agree.
  const auto [exchanged, dissolved] = log_gamma("-gamma 5 0.165");
  EXPECT_NEAR(exchanged, dissolved, 1e-8);
  // The ionic strength is (94 + 2 * 4 + 98) / 2000 = 0.1, for which root / (1 + root) equals 1 /
  // (1 + sqrt(10)) and 0.3 mu equals 0.03.
  EXPECT_NEAR(log_gamma("-davies")[0], -0.5093 * 4 * (1 / (1 + std::sqrt(10)) - 0.03), 1e-4);
}

TEST(ActivityCoefficients, TheBDotModelNeedsItsTablesAndStaysWithinThem) {
  TestRun without;
  EXPECT_NE(without.try_simulate("SOLUTION_SPECIES\nK+ = K+\n-llnl_gamma 3\nSOLUTION\nK 1"), 0);
  EXPECT_THAT(without.out.errors(), HasSubstr("LLNL_AQUEOUS_MODEL_PARAMETERS not defined."));

  TestRun run("bdot.txt");
  // The last temperature of the table is itself allowed; a thousandth of a degree more is an
  // error.
  const double hottest = run.db.llnl.temp.back();
  EXPECT_EQ(run.try_simulate(sformat("SOLUTION\ntemp %g\nNa 1", hottest)), 0);
  EXPECT_NE(run.try_simulate(sformat("SOLUTION\ntemp %.3f\nNa 1", hottest + 0.001)), 0);
  EXPECT_THAT(run.out.errors(), HasSubstr("Temperature out of range of LLNL_AQUEOUS_MODEL"));
}

// Pratt et al. (2001), Pure Appl. Chem. 73, 1783.
TEST(Conductance, IsNearThatOfThePotassiumChlorideStandard) {
  const auto at = [](const std::string& tc) {
    return evaluate("SOLUTION\nK 10\nCl 10\ntemp " + tc, {"SC"})[0];
  };
  EXPECT_NEAR(at("25") / 1408.23, 1, 0.01);
  // Walden's rule overstates the effect of temperature on these two ions.
  EXPECT_NEAR(at("10") / 1015.95, 1, 0.06);
}

TEST(Conductance, CountsAnIonOfTwoElementsOnce) {
  const auto with_pair = [](const std::string& dw) {
    return evaluate("SOLUTION_SPECIES\nNa+ + SO4-2 = NaSO4-\n-log_k 0.7\n-dw " + dw +
                        "\nSOLUTION\nNa 20\nS(6) 10",
                    {"SC", "MOL(\"NaSO4-\") * GAMMA(\"NaSO4-\") ^ 0.6"});
  };
  const auto [sc, mobile] = with_pair("1e-9");
  constexpr double NERNST_EINSTEIN = 3.7557e13;  // F^2/RT, to microsiemens/cm
  // The run with a coefficient of 0 removes what the other ions conduct, leaving the share of the
  // pair. Counting the pair once for Na and again for S would give a quotient of 2.
  EXPECT_NEAR((sc - with_pair("0")[0]) / (NERNST_EINSTEIN * 1e-9 * mobile), 1, 1e-4);
}

TEST(Density, AddsTheApparentVolumesOfTheSolutes) {
  constexpr double PURE_WATER = 0.99705;
  // No solute has a volume here, so even 0.5 mol of salt leaves the density of pure water.
  EXPECT_NEAR(evaluate("SOLUTION\nNa 500\nCl 500", {"RHO"})[0], PURE_WATER, 1e-5);

  // The volume of sodium chloride at infinite dilution is 16.62 cm3/mol (Millero, 1971), and a
  // solution of 0.5 mol/kgw weighs 1.0171 g/cm3.
  const auto [salty] = evaluate(
      "SOLUTION_SPECIES\nNa+ = Na+\n-millero -1.21\nCl- = Cl-\n-millero 17.83\n"
      "SOLUTION\nNa 500\nCl 500",
      {"RHO"});
  // The two ion volumes, -1.21 and 17.83, add up to the 16.62 of the salt.
  EXPECT_NEAR(salty, 1.0171, 2e-4);

  // A solute without charge leaves no ionic strength to divide by.
  const auto [neutral] = evaluate(
      "SOLUTION_MASTER_SPECIES\nSugar Sugar 0 180 180\nSOLUTION_SPECIES\nSugar = Sugar\n"
      "-millero 112\nSOLUTION\nSugar 500",
      {"RHO"});
  // Half a mole adds 0.5 * 180 = 90 g to 1000 g of water and 0.5 * 112 = 56 cm3 to its volume,
  // which gives about 1.0293.
  EXPECT_NEAR(neutral, 1090 / (1000 / PURE_WATER + 56), 1e-5);
}

}  // namespace
}  // namespace lumivo::testing
