/*
 * Simulates small problems and checks the printed report against known chemistry, the order of its
 * blocks and the results of a silent run. Numbers are read back from the text with numbers_after,
 * so a test sees what a reader sees, rounding included. Expected values are worked out
 * independently, and tolerances allow for the digits that are printed.
 */
#include "report/report.h"

#include <cmath>

#include "reaction/every_reactant.h"
#include "support/test_run.h"

namespace lumivo::testing {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

/// The numbers that follow the last occurrence of a label in the report.
std::vector<double> numbers_after(TestRun& run, std::string_view label) {
  // The view points into the run's own report text, so no simulation may come between taking it
  // and the end of the scan.
  std::string_view rest = run.out.report();
  const std::size_t at = rest.rfind(label);
  // Throwing names the missing label. Without this, at would be npos and the view would be cut at
  // a meaningless place.
  if (at == std::string_view::npos) throw std::runtime_error("no line " + std::string(label));
  rest.remove_prefix(at + label.size());
  std::vector<double> numbers;
  while (const auto number = scan_double(rest)) numbers.push_back(*number);
  return numbers;
}

const std::string REACTION =
    every_reactant("-donnan 1e-8") + USE_EVERY_REACTANT + save_everything(9) + R"(
MIX 2 two waters
  1 0.5
  2 1
REACTION 3 acid
  HCl 1
  1 2 mmol
USER_PRINT
  10 PRINT "hello"
PRINT
  -alkalinity true
END
)";

TEST(Report, HasItsBlocksInOrder) {
  TestRun run;
  run.simulate(REACTION);
  const std::string& report = run.out.report();
  // Starting from step 2 skips the blocks of the first step. Each search then begins where the
  // last text was found, so a block out of order is missed. If the step is absent, at is npos and
  // the first assertion fails.
  std::size_t at = report.find("Reaction step 2.");
  for (const char* text : {"Using mix 2.\ttwo waters\n",
                           "Using exchange 1.",
                           "Using surface 1.",
                           "Using pure phase assemblage 1.",
                           "Using solid solution assemblage 1.",
                           "Using gas phase 1.",
                           "Using reaction 3.\tacid\n",
                           "Mixture 2.",
                           "2.000e-03 moles of the following reaction",
                           "hello",
                           "Gas phase",
                           "Phase assemblage",
                           "Solid solutions",
                           "Surface composition",
                           "Donnan calculation",
                           "Exchange composition",
                           "Solution composition",
                           "Description of solution",
                           "Distribution of species",
                           "Distribution of alkalinity",
                           "Saturation indices"}) {
    at = report.find(text, at);
    ASSERT_NE(at, std::string::npos) << text;
  }
}

TEST(Report, LeavesEveryDigitOfTheResultAlone) {
  TestRun printed;
  // The second argument turns the report off, as the empty text below confirms.
  TestRun silent("waters.txt", false);
  printed.simulate(REACTION);
  silent.simulate(REACTION);
  EXPECT_EQ(silent.out.report(), "");
  // Exact equality is meant here: printing must not change even the last bit of a result.
  EXPECT_EQ(printed.model.ph_x, silent.model.ph_x);
  for (const char* element : {"H", "O", "Ca", "C", "Zn"}) {
    EXPECT_EQ(printed.moles_in_solution(9, element), silent.moles_in_solution(9, element));
  }
}

TEST(Report, GivesThePeOfARedoxCoupleByTheNernstEquation) {
  TestRun run;
  run.simulate(R"(
SOLUTION 1
  pH 7
  N(5) 0.001
  N(-3) 0.001
END
)");
  // NO3- + 10 H+ + 8 e- = NH4+ + 3 H2O, log K 119.14, at equal activities.
  const std::vector<double> couple = numbers_after(run, "N(-3)/N(5)");
  // At pH 7 the ten protons take 70 from log K, so pe is (119.14 - 70) / 8 = 6.14. Multiplied by
  // 0.05916 V, that gives an Eh of about 0.363 V.
  EXPECT_NEAR(couple[0], (119.14 - 70) / 8, 1e-3);
  EXPECT_NEAR(couple[1], 0.05916 * couple[0], 1e-4);
}

TEST(Report, CensorsMinorSpeciesAndNamesWhatWasAdjusted) {
  TestRun run;
  run.simulate(R"(
PRINT
  -censor_species 0.01
SOLUTION 1
  pH 7 charge
  Ca 1 Calcite 0
  C(4) 1 CO2(g) -1
END
SOLUTION 2
END
)");
  const std::string& report = run.out.report();
  EXPECT_THAT(report, ContainsRegex("\n {39}pH  =   [0-9.]+      Charge balance\n"));
  EXPECT_THAT(report, ContainsRegex("\tCa +[-+e0-9. ]+  Equilibrium with Calcite\n"));
  // The line break and indent tie the name to the start of a species line. At this pH CaHCO3+
  // passes the one percent limit and CaOH+ does not.
  EXPECT_THAT(report, HasSubstr("\n   CaHCO3+"));
  EXPECT_THAT(report, Not(HasSubstr("\n   CaOH+")));
  EXPECT_THAT(report, HasSubstr("\tPure water"));
}

TEST(Report, GivesEachActivityAsItsLogarithmDoesInAStrongBrine) {
  TestRun run("brines.txt");
  run.simulate("SOLUTION 1\n  units mol/kgw\n  Mg 5\n  Cl 10\nEND\n");
  for (const char* species : {"\n   Mg+2 ", "\n   Cl- ", "\n   H2O "}) {
    // Molality, activity, log molality, log activity, log gamma; the logarithm has 3 decimals.
    const std::vector<double> line = numbers_after(run, species);
    ASSERT_EQ(line.size(), 5) << species;
    // Rounding the logarithm to 3 decimals shifts it by up to 0.0005, which changes the activity
    // by a factor of about 1.00115. The tolerance of 2e-3 covers that.
    EXPECT_NEAR(line[1] / std::pow(10, line[3]), 1, 2e-3) << species;
  }
}

TEST(Report, ShowsAnExhaustedPhaseAndOneDefinedThroughAnother) {
  TestRun run;
  // Saturation indices are turned off because numbers_after takes the last occurrence, and that
  // block would list Lime again after the phase table.
  run.simulate(R"(
PHASES
  Lime
    CaO + CO2(g) = CaCO3
    -log_k 1
PRINT
  -saturation_indices false
SOLUTION 1
EQUILIBRIUM_PHASES
  Halite 0 0.5
  Lime -2 1
  CO2(g) -2 1
END
)");
  EXPECT_THAT(run.out.report(),
              ContainsRegex("\nHalite[-0-9. ]+ 5.000000e-01 {17}-5.000000e-01\n"));
  EXPECT_NEAR(numbers_after(run, "\nLime")[0], -2, 1e-9);
}

TEST(Report, GivesASurfaceTheChargeAndPotentialOfGouyAndChapman) {
  TestRun run;
  run.simulate(R"(
SOLUTION 1
  pH 6
  Na 10
  Cl 10
SURFACE 1
  Hfo_w 1e-3 600 0.5
  -equilibrate 1
USE solution none
END
)");
  const double charge = numbers_after(run, "\nHfo ")[0];
  const double sigma = numbers_after(run, "Surface charge, eq")[0];
  const double psi = numbers_after(run, "sigma, C/m**2")[0];
  // The net charge is the positive sites less the negative ones, in moles.
  EXPECT_NEAR(charge, numbers_after(run, "Hfo_wOH2+")[0] - numbers_after(run, "Hfo_wO-")[0], 2e-7);
  // The area is 600 m2/g times 0.5 g, or 300 m2, and Faraday's constant turns moles of charge into
  // coulombs.
  EXPECT_NEAR(sigma, charge * 96485 / 300, 1e-3 * sigma);
  // The ionic strength is 0.01 from 10 mmol of NaCl, and 19.46 is F / 2RT at 25 degrees C.
  EXPECT_NEAR(sigma, 0.1174 * std::sqrt(0.01) * std::sinh(19.46 * psi), 3e-3 * sigma);
}

TEST(Report, SplitsASolidSolutionInItsGapByTheLeverRule) {
  TestRun run;
  run.simulate(R"(
SOLUTION 1
SOLID_SOLUTIONS 1
  Carbonate
  -comp1 Aragonite 7
  -comp2 Strontianite 3
  -miscibility_gap 0.1 0.9
END
)");
  // The whole holds 3 of 10 mol Strontianite, a fraction of 0.3 between the limits 0.1 and 0.9.
  // The rich part is (0.3 - 0.1) / 0.8 = 0.25 of the total, 2.5 mol, and the rest is 7.5 mol.
  EXPECT_EQ(numbers_after(run, " 10 pct")[0], 7.5);
  EXPECT_EQ(numbers_after(run, " 90 pct")[0], 2.5);
}

TEST(Report, TracesReactions) {
  TestRun run;
  run.simulate("SOLUTION 1\nFe 1\nEND\n");
  // The pattern below is anchored at the start of the report, so the text of the simulation has to
  // go first.
  run.out.clear();
  print_reaction(run, run.db.s_search("Fe+3")->rxn);
  EXPECT_THAT(run.out.report(),
              ContainsRegex("^Fe\\+3\t\n\n\tlog k:\n.*Reaction:\n.*\t\te-\t-1.0"));
  print_master_reactions(run);
  EXPECT_THAT(run.out.report(), HasSubstr("Fe(3)\tFe+3\n\tPrimary reaction\n\t\tFe+3\t"));
}

TEST(Report, GivesTheChangeOfAGasInATransportCellSinceTheShiftBegan) {
  TestRun run;
  run.simulate(R"(
SOLUTION 0-1
GAS_PHASE 1
  -fixed_volume
  CO2(g) 1
USE solution none
TRANSPORT
  -cells 1
  -shifts 2
  -dispersivities 0.5
END
)");
  // The litre of fresh water that the second shift brings takes up what the gas loses.
  const std::vector<double> gas = numbers_after(run, "\nCO2(g)");
  // Entries 2, 3 and 4 are the initial amount, the final amount and the change. The last gas line
  // belongs to the second shift, so the change must not include what the first shift took.
  EXPECT_LT(gas[4], -1e-3);
  EXPECT_NEAR(gas[4], gas[3] - gas[2], 2e-5);
}

}  // namespace
}  // namespace lumivo::testing
