/*
 * Builds input for waters with minor isotopes, simulates it with a TestRun and checks the moles,
 * the selected output and the report. The text pieces are joined into one input, in which the
 * definitions come before the solution that uses them. Later tests turn to calculated values, the
 * small Basic programs that supply the isotope ratios and alphas, and to the messages for faulty
 * definitions.
 */
#include <cmath>
#include <string>

#include "support/test_run.h"

namespace lumivo {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TestRun;

/// Heavy chlorine in the given units, with its ratio to the light one as a calculated value.
std::string chlorine(const std::string& units_and_standard) {
  // The argument ends the -isotope line, so an empty one, or one without a standard, makes a
  // faulty definition, which the test of faults relies on. Heavy_share and heavy_SHARE name the
  // same value, as case does not count.
  return R"(
    SOLUTION_MASTER_SPECIES
      [37Cl] [37Cl]- 0 37 37
    SOLUTION_SPECIES
      [37Cl]- = [37Cl]-
      -log_k 0
    ISOTOPES
      Cl
      -isotope [37Cl] )" +
         units_and_standard + R"(
    CALCULATE_VALUES
      Heavy_share and words that do not count
      -start
      10 SAVE TOT("[37Cl]") / TOT("Cl")
      -end
    ISOTOPE_RATIOS
      heavy_SHARE [37Cl]
    )";
}

/// Two kilograms of water with 0.02 mol of chlorine.
std::string water(double ratio) {
  // The 0.01 mol/kgw of Cl covers both isotopes.
  return sformat("SOLUTION 1\n-units mol/kgw\n-water 2\nNa 0.01\nCl 0.01\n[37Cl] %g\n", ratio);
}

TEST(Isotopes, MolesFollowTheUnitsAndAddUpToTheElement) {
  struct Case {
    const char* definition;
    double ratio;
    double heavy_moles;
  };
  const double water_moles = 2 / 0.018015;
  // Permil is a deviation of the ratio to light chlorine: 200 with a standard of 0.25 gives 0.25 *
  // 1.2 = 0.3, and so a share of 0.3 / 1.3. Pct is a percentage of the standard and gives the
  // share of all chlorine: 40 pct of 0.25 is 0.1. For tu and pCi/L the moles of water count, not
  // those of chlorine.
  const Case cases[] = {
      {"PERMIL 0.25", 200, 0.02 * 0.3 / 1.3}, {"pct 0.25", 40, 0.02 * 0.1},
      {"pmc 1e-12", 100, 0.02 * 1e-12},       {"tu 1e-6", 5, 5e-6 * water_moles},
      {"pCi/L 1e-6", 3, 3e-6 * water_moles},
  };
  for (const Case& each : cases) {
    TestRun run("tracers.txt");
    run.simulate(chlorine(each.definition) + water(each.ratio));
    const double heavy = run.moles_in_solution(1, "[37Cl]");
    // The heavy moles run from 2e-14 to almost 5e-3, so the error is checked as a proportion.
    EXPECT_NEAR(heavy / each.heavy_moles, 1, 1e-7) << each.definition;
    EXPECT_NEAR(heavy + run.moles_in_solution(1, "Cl"), 0.02, 1e-9) << each.definition;
  }
}

// Deuterium as heavy water, and its ratio in the standard.
const std::string DEUTERIUM = R"(
    SOLUTION_MASTER_SPECIES
      D D2O 0 2.014 2.014
    SOLUTION_SPECIES
      D2O = D2O
      -log_k 0
    ISOTOPES
      H
      -isotope D permil 1.5e-4
    )";

TEST(Isotopes, HydrogenTotalKeepsOnlyTheMajorIsotope) {
  TestRun run("tracers.txt");
  run.simulate(DEUTERIUM + "SOLUTION 1\n D -100\n");
  const double light = run.moles_in_solution(1, "H");
  const double heavy = run.moles_in_solution(1, "D");
  EXPECT_NEAR(heavy / light, 0.9 * 1.5e-4, 1e-12);
  // Here 2 is the number of hydrogen atoms in a molecule, not kilograms: the solution has 1 kg of
  // water.
  EXPECT_NEAR(heavy + light, 2 / 0.018015, 1e-5);
}

TEST(Isotopes, WaterOfMinorIsotopesIsStillWater) {
  // A mix of one water alone is that water, however its hydrogen and oxygen divide into isotopes.
  const std::string oxygen = R"(
    SOLUTION_MASTER_SPECIES
      [18O] H2[18O] 0 [18O] 20
    SOLUTION_SPECIES
      H2[18O] = H2[18O]
      -log_k 0
    ISOTOPES
      O
      -isotope [18O] permil 2005.2e-6
    )";
  const std::string& hydrogen = DEUTERIUM;
  const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                       {oxygen, "[18O] -5\n"},
                                                       {hydrogen, "D 100\n"},
                                                       {oxygen + hydrogen, "[18O] 3\nD -50\n"}};
  for (const auto& [definitions, ratios] : cases) {
    SCOPED_TRACE(ratios);
    TestRun run;
    run.simulate(definitions + "SOLUTION 1\n-units mmol/kgw\n-water 2\nNa 1\nCl 1\n" + ratios +
                 "MIX 1\n1 1\nSAVE solution 2\n");
    const Solution& mixed = *run.entities.solution.bsearch(2);
    EXPECT_NEAR(mixed.mass_water, 2, 1e-9);
    EXPECT_NEAR(run.moles_in_solution(2, "Na"), 2e-3, 1e-12);
    // The activity falls by 0.017 for each mole of solutes in a kilogram, and Na and Cl at 1e-3
    // make 2e-3. Heavy water counted as a solute would lower it further.
    EXPECT_NEAR(mixed.ah2o, 1 - 0.017 * 2e-3, 1e-6);
    for (const char* element : {"H", "O", "[18O]", "D"}) {
      const double before = run.moles_in_solution(1, element);
      // Where there was none of an element the tolerance is 0 as well, so the mix may not contain
      // any.
      EXPECT_NEAR(run.moles_in_solution(2, element), before, 1e-9 * before) << element;
    }
  }
}

TEST(Isotopes, ElementMayBeGivenAsAValenceStateOrAsAlkalinity) {
  for (const std::string carbon : {"C(4) 2", "Alkalinity 2"}) {
    TestRun run;
    // Solution 2 has the same carbon without the isotope, and so gives the total that the two
    // isotopes of solution 1 must share.
    run.simulate(R"(
      SOLUTION_MASTER_SPECIES
        [13C] H[13C]O3- 1 13 13
      SOLUTION_SPECIES
        H[13C]O3- = H[13C]O3-
      ISOTOPES
        C
        -isotope [13C] permil 0.01
      )" + sformat("SOLUTION 1\n%s\n[13C] -20\nSOLUTION 2\n%s\n", carbon, carbon));
    const double light = run.moles_in_solution(1, "C");
    const double heavy = run.moles_in_solution(1, "[13C]");
    // 0.01 * (1 - 20 / 1000) = 0.0098.
    EXPECT_NEAR(heavy / light, 0.0098, 1e-10) << carbon;
    EXPECT_NEAR(heavy + light, run.moles_in_solution(2, "C"), 1e-10) << carbon;
  }
}

TEST(Isotopes, RatioOfOneSolutionIsNotShownForTheNext) {
  TestRun run("tracers.txt");
  run.simulate(chlorine("permil 0.25") + water(200) +
               "SOLUTION 2\nNa 1\nCl 1\nSELECTED_OUTPUT\n-isotopes Heavy_share\n");
  // Solution 2 has no [37Cl], a ratio of 0 and thus -1000 permil. A second 200 would be left over
  // from solution 1.
  EXPECT_THAT(run.selected("I_Heavy_share"), ElementsAre(200, -1000));
}

TEST(Isotopes, OneThatASolutionDoesNotListIsAbsentInItsOwnUnits) {
  // A ratio of 0 is -1000 permil, and 0 in the other units.
  const std::pair<const char*, double> cases[] = {
      {"permil 0.25", -1000}, {"pct 0.25", 0}, {"pmc 0.25", 0}, {"tu 1e-6", 0}};
  for (const auto& [units, absent] : cases) {
    TestRun run("tracers.txt");
    // With a second isotope in the water, the report lists the first beside it.
    run.simulate(chlorine(units) + R"(
      SOLUTION_MASTER_SPECIES
        [36Cl] [36Cl]- 0 36 36
      SOLUTION_SPECIES
        [36Cl]- = [36Cl]-
        -log_k 0
      ISOTOPES
        Cl
        -isotope [36Cl] pct 1e-12
      SELECTED_OUTPUT
        -isotopes Heavy_share
      SOLUTION 1
        Na 1
        Cl 1
        [36Cl] 50
      END
      MIX 1
        1 1
      )");
    // The row of the solution as given must be exact, while that of the mix may be off by
    // rounding.
    EXPECT_THAT(run.selected("I_Heavy_share"), ElementsAre(absent, DoubleNear(absent, 1e-9)))
        << units;
    EXPECT_THAT(run.out.report(),
                HasSubstr(sformat("    [37Cl]\t 0.00000e+00\t 0.00000e+00\t%12.5e\t", absent)))
        << units;
  }
}

TEST(Isotopes, ReportShowsTheInputFirstAndCalculatedRatiosAfterAReaction) {
  TestRun run("tracers.txt");
  run.simulate(chlorine("permil 0.25") + water(200) + R"(
    NAMED_EXPRESSIONS
      Fractionation
      -log_k 0.001
    CALCULATE_VALUES
      Alpha_one
      10 SAVE CALC_VALUE("HEAVY_share") / 0.25
      -end
      Alpha_two
      10 SAVE 0
      -end
    ISOTOPE_ALPHAS
      Alpha_one Fractionation
      Alpha_two
    )");
  // Of the 0.02 mol, 0.02 / 1.3 = 0.0153846 is light and the rest heavy. The molalities are half
  // of that, for 2 kg of water.
  EXPECT_THAT(run.out.report(), HasSubstr("        Cl\t 7.69231e-03\t 1.53846e-02\n"
                                          "    [37Cl]\t 2.30769e-03\t 4.61538e-03\t 2.00000e+02\t"
                                          "      permil\n\n"));
  EXPECT_THAT(run.out.report(), Not(HasSubstr("Isotope Ratios")));

  // Otherwise the checks below would also see the report of the first simulation.
  run.out.clear();
  run.simulate("MIX 1\n1 1\n");
  const std::string& report = run.out.report();
  EXPECT_THAT(report,
              HasSubstr("     heavy SHARE         \t 3.00000e-01\t            200  permil"));
  // 1000 ln 1.2, and 1000 ln 10 times the log K.
  EXPECT_THAT(report, HasSubstr(sformat("%-37s%14s%14s%14s\n%-37s%14s%14s\n", "Alpha one", "1.2",
                                        "182.32", "2.3026", "Alpha two", "0", "-1000")));
  EXPECT_THAT(report, Not(HasSubstr("-Isotopes-")));
}

TEST(CalculatedValues, RedefinitionKeepsItsPlaceInTheOrder) {
  TestRun run("tracers.txt");
  // Second can ask for First only if that has been calculated before it. So FIRST, when defined
  // anew, must keep its place for Second to go from 20 to 30.
  run.simulate(R"(
    CALCULATE_VALUES
      First
      10 SAVE 2
      -end
      Second
      10 SAVE 10 * CALC_VALUE("First")
      -end
    SELECTED_OUTPUT
      -calculate_values Second Unknown
    SOLUTION 1
    END
    CALCULATE_VALUES
      FIRST
      10 SAVE 3
    SOLUTION 2
    )");
  EXPECT_THAT(run.selected("V_Second"), ElementsAre(20, 30));
  EXPECT_THAT(run.selected("V_Unknown"), ::testing::Each(DoubleNear(MISSING, 0.01)));
}

TEST(CalculatedValues, FaultsOfDefinitionsAreErrors) {
  const std::string values = "SOLUTION 1\nCALCULATE_VALUES\n";
  // Values are calculated in the order of their definition, so A cannot ask for a B that follows
  // it. In the case of 100 pct of a standard of 1, the heavy isotope would take all the chlorine
  // and leave no light one.
  const std::pair<std::string, const char*> cases[] = {
      {values + "-start\n10 SAVE 1\n", "No calculate_value name has been defined."},
      {values + "-middle\n", "Unknown input in CALCULATE_VALUE keyword."},
      {values + "A\nGOTO 5\n", "Fatal Basic error in CALCULATE_VALUES A."},
      {values + "A\n10 GOTO 5\n", "Fatal Basic error in calculate_value A."},
      {values + "A\n10 SAVE CALC_VALUE(\"B\")\n", "CALC_VALUE Basic function, B not found."},
      {values + "A\n10 SAVE CALC_VALUE(\"B\")\n-end\nB\n10 SAVE 1\n",
       "Calculated value used before it has been calculated, B."},
      {"ISOTOPES\n-isotope [37Cl] permil 1\n", "is a minor isotope has not been defined"},
      {chlorine(""), "Expecting units for isotopic values"},
      {chlorine("permil"), "Expecting isotope ratio of standard"},
      {chlorine("ppm 1") + water(1), "Did not recognize isotope units in convert_isotope, ppm"},
      {chlorine("pct 1") + water(100), "Failed to converge in CALCULATE_ISOTOPE_MOLES."},
      {"ISOTOPE_RATIOS\nAlone\n", "Expecting a name of isotope for an isotope_ratio definition"},
      {"ISOTOPE_ALPHAS\n-start\n", "Unknown input in ISOTOPE_ALPHAS keyword."},
  };
  for (const auto& [problem, message] : cases) {
    TestRun run("tracers.txt");
    run.try_simulate(problem);
    EXPECT_THAT(run.out.errors(), HasSubstr(message));
  }
}

}  // namespace
}  // namespace lumivo
