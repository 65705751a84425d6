/*
 * Checks how an analysed solution is turned into moles and then solved: units and formula weights,
 * elements or pH adjusted to charge balance or to a phase boundary, alkalinity, redox couples, and
 * the switch of a mass balance to another valence state. Expected values come from arithmetic on
 * the input or from a second route to the same water. Numbers are punched as BASIC expressions or
 * read from the TestRun, and warnings are searched for in its output. The last test lists
 * contradictory input that must be refused.
 */
#include <cmath>

#include "punched.h"

namespace lumivo::testing {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr double SODIUM = 22.98977;  // g/mol
constexpr double SULFUR = 32.065;
constexpr double SULFATE = SULFUR + 4 * 15.9994;

TEST(Units, EveryUnitGivesTheMolesOfItsDefinition) {
  constexpr double WATER = 0.4;  // kg
  constexpr double DENSITY = 1.02;
  // Per kilogram of solution, the water is what the solute and the hydrogen ion leave.
  const auto in_solution = [](double moles) {
    // Takes moles per kilogram of solution. For 0.5 mol of sodium, 11.49 g, the water left is
    // 0.98851 kg and the molality 0.5058. The 1e-7 is the hydrogen ion at pH 7, at about 1 g/mol.
    return moles / (1 - 1e-3 * (moles * SODIUM + 1e-7));
  };
  // Amounts per litre are divided by the density first, which gives amounts per kilogram of
  // solution: 0.5 mol/l is 0.4902 mol/kgs.
  const struct {
    const char* units;
    double given;
    double molality;
  } cases[] = {
      {"mol/kgw", 0.5, 0.5},
      {"mmol/kgw", 500, 0.5},
      {"umol/kgw", 500, 5e-4},
      {"g/kgw", 10, 10 / SODIUM},
      {"mg/kgw", 10, 0.01 / SODIUM},
      {"ug/kgw", 10, 1e-5 / SODIUM},
      {"mol/kgs", 0.5, in_solution(0.5)},
      {"mmol/kgs", 500, in_solution(0.5)},
      {"ppt", 10, in_solution(10 / SODIUM)},
      {"ppm", 1e4, in_solution(10 / SODIUM)},
      {"ppb", 1e4, in_solution(0.01 / SODIUM)},
      {"mol/l", 0.5, in_solution(0.5 / DENSITY)},
      {"umol/L", 500, in_solution(5e-4 / DENSITY)},
      {"g/l", 10, in_solution(10 / SODIUM / DENSITY)},
      {"mg/L", 1e4, in_solution(10 / SODIUM / DENSITY)},
  };
  TestRun run;
  for (const auto& [units, given, molality] : cases) {
    run.simulate(sformat("SOLUTION 1\nunits %s\ndensity %g\n-water %g\nNa %g\n", units, DENSITY,
                         WATER, given));
    // The expected molality is multiplied by the 0.4 kg of water, so an amount that ignored -water
    // would not match.
    EXPECT_THAT(run.moles_in_solution(1, "Na"), near(molality * WATER)) << units;
  }
}

TEST(Units, ALineIsWeighedAsItsMasterItsFormulaOrItsOwnWeight) {
  TestRun run;
  run.simulate(R"(
    SOLUTION 1
      units mg/kgw
      S(6) 96
    SOLUTION 2
      units mg/kgw
      S(6) 32 as S
    SOLUTION 3
      units mg/kgw
      S(6) 50 gfw 25
    SOLUTION 4
      units mg/kgw
      Alkalinity 100.0869 as CaCO3
  )");
  // Without "as", S(6) is weighed as sulfate; "as S" weighs it as sulfur, and a gfw of 25 makes 50
  // mg into 2 mmol.
  EXPECT_THAT(run.moles_in_solution(1, "S"), near(0.096 / SULFATE));
  EXPECT_THAT(run.moles_in_solution(2, "S"), near(0.032 / SULFUR));
  EXPECT_THAT(run.moles_in_solution(3, "S"), near(0.002));
  // One mole of CaCO3 carries two equivalents. The weight is replaced by half of it, 50.043, so
  // 100.0869 mg count as 2 meq rather than 1; the warning reports the replacement.
  EXPECT_THAT(run.entities.solution.bsearch(4)->total_alkalinity, near(0.002));
  EXPECT_THAT(run.out.warnings(), HasSubstr("should be Ca.5(CO3).5. Using 50.043"));
}

TEST(Units, EquivalentsCountTowardTheMassOfSolutes) {
  const auto alk = punched("SOLUTION 1\nunits mmol/kgs\npH 8\nAlkalinity 200 meq/kgs\n", {"ALK"});
  // The 0.2 equivalents weigh 0.2 * 50.04345 = 10.009 g, which leaves 0.98999 kg of water and
  // 0.20202 eq per kilogram of it.
  EXPECT_THAT(alk[0], near(0.2 / (1 - 0.2 * 0.05004345)));
}

TEST(Adjustment, ChargeIsBalancedByAnElementOrByThePh) {
  const std::vector<std::string> values = {"CHARGE_BALANCE", "TOT(\"Cl\")", "MOL(\"H+\")"};
  const auto by_chloride = punched("SOLUTION 1\nNa 3\nK 2\nCl 1 charge\n", values);
  EXPECT_NEAR(by_chloride[0], 0, 1e-10);
  // Chloride must match 3 + 2 mmol of cations, whatever amount was entered for it.
  EXPECT_THAT(by_chloride[1], near(0.005, 1e-5));

  const auto by_ph = punched("SOLUTION 1\npH 7 charge\nNa 3\nCl 4\n", values);
  EXPECT_NEAR(by_ph[0], 0, 1e-10);
  // The excess of chloride over sodium, 4 - 3 = 1 mmol, has to be made up by H+.
  EXPECT_THAT(by_ph[2], near(0.001, 1e-6));
}

TEST(Adjustment, APhaseBoundaryFixesAnElementAValenceStateThePhOrThePe) {
  // A boundary without a number means a saturation index of 0. Iron is tried at a low and a high
  // pe, since either valence state may dominate while Ferrihydrite fixes the total.
  const struct {
    const char* lines;
    const char* phase;
    double si;
  } cases[] = {
      {"Ca 1 Gypsum\nS(6) 10", "Gypsum", 0},
      {"C(4) 1 CO2(g) -2.5\nNa 2", "CO2(g)", -2.5},
      {"pH 7 Calcite 0.3\nCa 2\nC(4) 4", "Calcite", 0.3},
      {"pH 7 CO2(g) -2\nAlkalinity 3\nNa 3", "CO2(g)", -2},
      {"pe 4 O2(g) -0.68", "O2(g)", -0.68},
      {"O(0) 0.1 O2(g) -0.68", "O2(g)", -0.68},
      {"pe 2\nFe 0.001 Ferrihydrite", "Ferrihydrite", 0},
      {"pe 14\nFe 0.001 Ferrihydrite", "Ferrihydrite", 0},
      {"pe 4 Ferrihydrite\nFe 0.01", "Ferrihydrite", 0},
      {"Ca 1 Calcite\nC 1 CO2(g) -3.5\npH 8 charge", "Calcite", 0},
  };
  for (const auto& [lines, phase, si] : cases) {
    SCOPED_TRACE(lines);
    EXPECT_THAT(punched(sformat("SOLUTION 1\n%s\n", lines), {sformat("SI(\"%s\")", phase)}),
                ElementsAre(DoubleNear(si, 1e-7)));
  }
}

TEST(Alkalinity, AnyTwoOfPhCarbonAndAlkalinityGiveTheThird) {
  const std::vector<std::string> values = {"-LA(\"H+\")", "TOT(\"C\") * 1000", "ALK * 1000"};
  const std::string water = "SOLUTION 1\nCa 1.5\nNa 1\n";
  // Works round the circle: pH and alkalinity give the carbon, that carbon with the pH must give
  // the alkalinity, and with the alkalinity the pH. Carbon is punched in mmol, the unit in which
  // it is entered again.
  const auto given = punched(water + "pH 7.6\nAlkalinity 4\n", values);
  EXPECT_THAT(given[2], near(4));
  const auto same = ElementsAre(near(7.6), near(given[1]), near(4));
  EXPECT_THAT(punched(water + sformat("pH 7.6\nC(4) %.12g\n", given[1]), values), same);

  TestRun run;
  // The pH of 6 is a starting value only; the result must come back to 7.6, as the message in the
  // report announces.
  const std::string both = sformat("pH 6\nC(4) %.12g\nAlkalinity 4\n", given[1]);
  EXPECT_THAT(punched_rows(run, water + both, values).back(), same);
  EXPECT_THAT(run.out.report(), HasSubstr("pH will be adjusted to obtain desired alkalinity."));
}

// The pe at which the two species of a couple are in equilibrium, from the constants at 25 C.
const std::string IRON_PE = R"(13.02 + LA("Fe+3") - LA("Fe+2"))";
// From SO4-2 + 9 H+ + 8 e- = HS- + 4 H2O with a log K of 33.69, solved for the pe. The two
// expressions below follow in the same way from their half reactions, with eight and four
// electrons.
const std::string SULFUR_PE = R"((33.69 + LA("SO4-2") + 9*LA("H+") - LA("HS-") - 4*LA("H2O")) / 8)";
const std::string NITROGEN_PE =
    R"((119.14 + LA("NO3-") + 10*LA("H+") - LA("NH4+") - 3*LA("H2O")) / 8)";
const std::string OXYGEN_PE = R"((85.99 + LA("O2") + 4*LA("H+") - 2*LA("H2O")) / 4)";

TEST(RedoxCouple, DividesATotalAmongItsValenceStates) {
  // The iron must show the pe named beside it. A couple on the iron line takes precedence over the
  // one set by "redox", and "pe" on that line leads back to the pe of the solution.
  const struct {
    const char* lines;
    std::string pe;
  } cases[] = {
      {"pe 3.5\nFe 0.01", "3.5"},
      {"redox S(-2)/S(6)\nS(6) 1\nS(-2) 0.01\nFe 0.01", SULFUR_PE},
      {"redox O(-2)/O(0)\nO(0) 0.4\nFe 0.01", OXYGEN_PE},
      {"redox S(-2)/S(6)\nS(6) 1\nS(-2) 0.01\nN(5) 0.1\nN(-3) 0.02\nFe 0.01 N(5)/N(-3)",
       NITROGEN_PE},
      {"pe 3.5\nredox S(-2)/S(6)\nS(6) 1\nS(-2) 0.01\nFe 0.01 pe", "3.5"},
      {"pe 3.5\nFe(3) Fe(2) 0.01", "3.5"},
  };
  for (const auto& [lines, pe] : cases) {
    SCOPED_TRACE(lines);
    const auto found = punched(sformat("SOLUTION 1\n%s\n", lines), {IRON_PE, pe, "TOT(\"Fe\")"});
    EXPECT_NEAR(found[0], found[1], 1e-7);
    // The 0.01 mmol of iron are kept however they are divided.
    EXPECT_THAT(found[2], near(1e-5));
  }
}

TEST(RedoxCouple, GivesWayToThePeWhenAValenceStateIsMissing) {
  // The pairs of text and message are used here for warnings; the calculation itself goes on with
  // the pe of 3.5.
  const Refusal cases[] = {
      {"S(6) 1", "Analytical data missing for redox couple, S(-2)/S(6)"},
      {"S 1", "Using pe instead of S(-2)/S(6)."},
  };
  for (const auto& [line, warning] : cases) {
    TestRun run;
    const auto rows =
        punched_rows(run, "SOLUTION 1\npe 3.5\nredox S(-2)/S(6)\nFe 0.01\n" + line, {IRON_PE});
    EXPECT_NEAR(rows.back()[0], 3.5, 1e-7) << line;
    EXPECT_THAT(run.out.warnings(), HasSubstr(warning));
  }
}

TEST(Basis, ADominantValenceStateTakesOverItsMassBalance) {
  TestRun run;
  // The log has to be switched on by KNOBS, because the message about the switch is looked for
  // there.
  const auto found = punched_rows(run, "KNOBS\n-logfile true\nSOLUTION 1\npe -7\nS 1\nN 2\n",
                                  {SULFUR_PE, NITROGEN_PE, "TOT(\"S(-2)\")", "TOT(\"N\")"});
  EXPECT_THAT(found.back(), ElementsAre(near(-7), near(-7), near(0.001), near(0.002)));
  EXPECT_THAT(run.out.text(OutputKind::log), HasSubstr("Switching bases to HS-."));
}

TEST(Basis, ASwitchLeavesTheOtherLinesAsTheyWereWritten) {
  // Iron is entered as a sum of two valence states and also adjusts the charge. Both properties of
  // its line have to survive the switch of sulfur to sulfide at this pe.
  const auto found = punched("SOLUTION 1\npe -7\nS 1\nNa 1.3\nCl 1\nFe(3) Fe(2) 0.1 charge\n",
                             {IRON_PE, "CHARGE_BALANCE"});
  EXPECT_THAT(found, ElementsAre(near(-7), DoubleNear(0, 1e-10)));
}

TEST(Basis, SwitchesThereAndBackInATitration) {
  TestRun run;
  // The hydrogen adds up to 1, 3, 6, 10, 14, 8 and 0 mmol. With the row of the initial solution
  // this makes eight rows, and the last must have the pH of the first.
  const auto rows = punched_rows(run, R"(
    SOLUTION 1
      pH 7 charge
      Na 4
      S(6) 1
      N(5) 1
      C(4) 1
    REACTION 1
      H2 1
      1 2 3 4 4 -6 -8 mmol
    INCREMENTAL_REACTIONS true
  )",
                                 {"TOT(\"S\") * TOT(\"water\")", "TOT(\"N\") * TOT(\"water\")",
                                  "TOT(\"S(-2)\") * TOT(\"water\")", "-LA(\"H+\")"});
  ASSERT_EQ(rows.size(), 8);
  for (const auto& row : rows) {
    EXPECT_THAT(row[0], near(0.001));
    EXPECT_THAT(row[1], near(0.001));
  }
  // Nitrate and sulfate take four moles of hydrogen each.
  EXPECT_THAT(rows[5][2], near(0.001));
  EXPECT_NEAR(rows.back()[3], rows.front()[3], 1e-4);
}

TEST(SolutionLines, ThoseThatCannotBeUsedAreSkippedWithAWarning) {
  TestRun run;
  // An unknown element and an exchanger are skipped with a warning each, and the sodium beside
  // them must still be counted.
  run.simulate("SOLUTION 1\nNa 1\nXx 2\nX 3\nCl 0\n");
  EXPECT_THAT(run.out.warnings(), HasSubstr("Could not find element in database, Xx."));
  EXPECT_THAT(run.out.warnings(), HasSubstr("allowed in solution data, ignoring X."));
  EXPECT_EQ(run.entities.solution.bsearch(1)->totals.front().description, "H(0)");
  EXPECT_THAT(run.moles_in_solution(1, "Na"), near(0.001));
}

TEST(SolutionLines, ContradictionsAreRefused) {
  // Most of these entries fix one quantity twice or ask one unknown to meet two conditions. In the
  // last, 400 g and 600 g of solutes make up the whole kilogram of solution, so no water remains.
  expect_refused({
      {"SOLUTION\nO(-2) 1", "Can not enter concentration data for O(-2)"},
      {"SOLUTION\nFe 1\nFe(3) 1", "Analytical data entered twice for Fe+3."},
      {"SOLUTION\nC 1\nC(4) 1", "Carbon entered more than once."},
      {"SOLUTION\nNa 1 charge\nCl 1 charge", "Charge balance specified for more than one species."},
      {"SOLUTION\nCa 1 Nothing", "Expected a mineral name, Nothing."},
      {"SOLUTION\nCa 1 Gypsum",
       "does not contain all elements for phase-boundary mineral, Gypsum."},
      {"SOLUTION\npH 7 charge\nAlkalinity 1", "pH adustment can not attain charge balance"},
      {"SOLUTION\npH 7 CO2(g)\nC 1\nAlkalinity 1", "pH adjustment is needed for alkalinity"},
      {"SOLUTION\nAlkalinity 1 charge", "Alkalinity can not be used with charge balance"},
      {"SOLUTION\nFe(3) S(6) 1", "All redox states must be for the same element."},
      {"SOLUTION\nredox Fe(2)/Fe(6)", "Can not find master species for redox couple, Fe(2)/Fe(6)."},
      {"SOLUTION\nunits mg/l\nNa 1 as Qq", "Could not compute gfw, Qq."},
      {"SOLUTION\nunits g/kgs\nNa 400\nCl 600", "leaves no water"},
  });
}

}  // namespace
}  // namespace lumivo::testing
