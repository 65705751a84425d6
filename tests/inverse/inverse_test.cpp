#include "inverse/inverse_run.h"

namespace lumivo::testing {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

/// The one model of a problem on the database without redox.
ModelRow only_model(const std::string& problem) {
  TestRun run("aquifer.txt");
  run.simulate(SELECT_MODELS + problem);
  const std::vector<ModelRow> models = models_of(run);
  if (models.size() != 1) throw std::runtime_error(run.out.report());
  return models.front();
}

const std::string SALT_WATERS = R"(
  SOLUTION 1; Na 1; Cl 1
  SOLUTION 2; Na 3; Cl 3
  INVERSE_MODELING; -balances Na; Cl
)";

struct Transfer {
  std::string phase;
  double moles;
};

/// Reacts solution 1, and expects the inverse of that to need no adjustment and to have the true
/// transfers within its ranges.
void expect_recovery(const std::string& water, const std::vector<Transfer>& transfers) {
  std::string reaction = "REACTION";
  std::string phases = "-phases";
  for (const auto& [phase, moles] : transfers) {
    // Of an exchange, the water sees only the cation.
    reaction += sformat("\n%s %.10g", phase.substr(0, phase.find('X')), moles);
    phases += "\n" + phase + " force";
  }
  TestRun run;
  run.simulate(R"(PHASES
    Vapour; H2O = H2O; -log_k 1.5
    Peat; CH2O + H2O = CO2 + 4H+ + 4e-; -log_k 0
    SOLUTION 1; )" +
               water + "\n" + reaction + "\nSAVE solution 2; END" + SELECT_MODELS +
               "INVERSE_MODELING; -range; -u_water 0.1; -balances Na; Ca; Cl; S; N; C\n" + phases);

  EXPECT_THAT(run.out.report(), Not(HasSubstr("Roundoff")));
  ModelRow model = models_of(run).at(0);
  EXPECT_NEAR(model["Sum_resid"], 0, 1e-3);
  for (const auto& [phase, moles] : transfers) {
    EXPECT_LT(model[phase + " min"], moles) << phase;
    EXPECT_GT(model[phase + " max"], moles) << phase;
  }
}

TEST(Inverse, RecoversTheTransfersOfAForwardReactionWithRedoxAndExchange) {
  expect_recovery("pH 6.5; Na 1 charge; Ca 0.5; Cl 0.4; S(6) 0.2; C(4) 2; Fe(2) 0.05",
                  {{"Calcite", 4e-4},
                   {"Gypsum", 7e-4},
                   {"CO2(g)", 9e-4},
                   {"Siderite", 2e-4},
                   {"O2(g)", 1.25e-5},
                   {"Ferrihydrite", -4e-5},
                   {"CaX2", -1e-4},
                   {"NaX", 2e-4}});
}

// Calculated waters are the hardest on the solver: they balance to within rounding, and reduced
// ones hold about as much hydrogen gas as the tolerance.
TEST(Inverse, RecoversEvaporationWithSulfateReduction) {
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    expect_recovery(sformat("pH %g; Na 5 charge; Ca 1; Cl 3; S(6) %d; C(4) 2; O(0) 0.3; N(5) 0.02",
                            6.5 + 0.1 * i, 1 + i),
                    {{"Calcite", 8e-4}, {"Peat", 3e-4 + 4e-5 * i}, {"Vapour", -2.0 - i}});
  }
}

TEST(Inverse, AMinimalModelKeepsThePhaseOfATraceElement) {
  ModelRow model = only_model(SALT_WATERS + "-minimal; -phases Halite; Sylvite\n" +
                              "SOLUTION 2; Na 3; Cl 3; K 5e-7");
  EXPECT_NEAR(model["Sylvite"], 5e-10, 1e-14);
}

TEST(Inverse, RangesAndQualityFollowFromTheUncertainties) {
  ModelRow model =
      only_model(SALT_WATERS + "-phases Halite; Sylvite force; -uncertainty 0.1 -1e-4; -range");
  EXPECT_NEAR(model["Halite"], 2e-3, 1e-9);
  EXPECT_NEAR(model["Halite min"], 2.9e-3 - 1.1e-3, 2e-8);
  EXPECT_NEAR(model["Halite max"], 3.1e-3 - 0.9e-3, 2e-8);
  // The final water has no potassium, but may have up to its absolute uncertainty.
  EXPECT_NEAR(model["Sylvite max"], 1e-4, 2e-8);
  EXPECT_NEAR(model["Sylvite min"], 0, 1e-10);

  // Potassium in the final water only: 0.1 of 3.1 mmol of chloride and all of it must go.
  model = only_model(SALT_WATERS + "K -2e-4; -phases Halite\nSOLUTION 2; Na 3; K 0.1; Cl 3.1");
  EXPECT_NEAR(model["Sum_Delta/U"], 0.1 / 0.2 + 0.1 / (0.05 * 3.1), 1e-3);
  EXPECT_NEAR(model["Sum_resid"], model["Sum_Delta/U"], 1e-6);
  EXPECT_NEAR(model["MaxFracErr"], 1, 1e-5);
}

TEST(Inverse, ARangeIsWholeWhereverItLies) {
  // Halite alone takes a mmol/kgw of sodium chloride to b: with 2 % on each amount and the water
  // fixed, its transfer is b - a, give or take 0.02 (a + b), times the mass of water.
  struct Case {
    double first, last, water;
  };
  for (const auto& [first, last, water] : {Case{1, 3, 1}, Case{1, 3, 2e5}, Case{1, 3, 1e6},
                                           Case{3, 1, 1e6}, Case{1, 3, 5e5}, Case{2, 2.5, 8e6}}) {
    SCOPED_TRACE(water);
    TestRun run;
    run.simulate(SELECT_MODELS +
                 sformat("SOLUTION 1; -water %g; pH 7 charge; Na %g; Cl %g\n"
                         "SOLUTION 2; -water %g; pH 7 charge; Na %g; Cl %g\n"
                         "INVERSE_MODELING; -balances Na; Cl; -uncertainty 0.02; -range\n"
                         "-phases Halite\n",
                         water, first, first, water, last, last));
    ModelRow model = models_of(run).at(0);
    const double moles = 1e-3 * water;
    EXPECT_NEAR(model["Halite"], (last - first) * moles, 1e-6 * moles);
    // The range is sought toward -1000 and 1000 mol, which cuts off what passes them.
    const double least = (last - first - 0.02 * (first + last)) * moles;
    const double most = (last - first + 0.02 * (first + last)) * moles;
    const double limit = least < 1000 && most > 1000 ? 1000 : most;
    EXPECT_NEAR(model["Halite min"], least, 1e-6 * moles);
    EXPECT_NEAR(model["Halite max"], limit, 1e-6 * moles);
  }
}

TEST(Inverse, TheAnswerScalesWithTheMassOfTheWaters) {
  // The cations are in excess, and with exact cations only carbon and pH can make up for that.
  const auto model_with = [](const std::string& water, const std::string& ph_uncertainty) {
    return only_model("SOLUTION 1; -water " + water + "; pH 7.5; Ca 1; C(4) 2.05\n" +
                      "SOLUTION 2; -water " + water + "; pH 7.5; Ca 2; C(4) 4.1\n" +
                      "INVERSE_MODELING; -phases Calcite; Soil_gas; -uncertainty 0.1\n" +
                      "-balances Ca 0; pH " + ph_uncertainty);
  };
  for (const char* ph_uncertainty : {"0.05", "0"}) {
    ModelRow one = model_with("1", ph_uncertainty);
    ModelRow four = model_with("4", ph_uncertainty);
    EXPECT_GT(one["Sum_Delta/U"], 0.1);
    EXPECT_NEAR(four["Sum_Delta/U"], one["Sum_Delta/U"], 1e-5);
    EXPECT_NEAR(four["Soil_gas"], 4 * one["Soil_gas"], 1e-9);
  }
}

TEST(Inverse, EvaporationIsATransferOfWater) {
  ModelRow model = only_model("PHASES; Vapour; H2O = H2O; -log_k 1.5" + SALT_WATERS +
                              "-phases Vapour precipitate");
  EXPECT_NEAR(model["Soln 1"], 3, 1e-6);
  EXPECT_NEAR(model["Vapour"], -2 * 1000 / 18.015, 0.01);
}

TEST(Inverse, EnumeratesEachModelOnceOrOnlyTheMinimalOnes) {
  // Either water and either salt explains the final water; a small gain of potassium may be
  // ignored.
  const std::string problem = SELECT_MODELS + R"(
    PHASES; Salt; NaCl = Na+ + Cl-; -log_k 0
    SOLUTION 1; Na 1; K 1; Cl 2
    SOLUTION 2; Na 2; K 1; Cl 3
    SOLUTION 3; Na 5; K 1.01; Cl 6.01
    INVERSE_MODELING; -solutions 1 2 3; -phases Halite; Salt; Sylvite
  )";
  TestRun all("aquifer.txt");
  all.simulate(problem);
  EXPECT_THAT(all.out.report(), HasSubstr("Number of models found: 8\n"));
  EXPECT_THAT(all.out.report(), HasSubstr("Number of minimal models found: 4\n"));

  TestRun minimal("aquifer.txt");
  minimal.simulate(problem + "-minimal");
  EXPECT_EQ(models_of(minimal).size(), 4U);
  for (ModelRow& model : models_of(minimal)) EXPECT_EQ(model["Sylvite"], 0);
}

TEST(Inverse, AnInfeasibleProblemGetsAPostMortemAndIsNotSolvedAgain) {
  TestRun run("aquifer.txt");
  run.simulate("KNOBS; -debug_inverse" + SALT_WATERS +
               "-phases Halite precipitate; -mineral_water false");
  EXPECT_THAT(run.out.report(),
              HasSubstr("Post_mortem examination of inverse modeling:\n\n\tRLIB_ERROR: "));
  EXPECT_THAT(run.out.report(), ContainsRegex("not satisfied for (Na|Cl|H2O|column)"));
  EXPECT_THAT(run.out.report(), HasSubstr("Number of models found: 0\n"));
  EXPECT_THAT(run.out.report(), HasSubstr("Number of calls to cl1: 3\n"));
  run.out.clear();
  run.simulate("SOLUTION 3");
  EXPECT_THAT(run.out.report(), Not(HasSubstr("inverse modeling")));
}

// 1 mmol of carbon at -10 per mil and 100 per cent modern, plus 2 mmol of gas.
const std::string LABELLED_WATERS = R"(
  SOLUTION 1; pH 5 charge; C(4) 1; -isotope 13C -10 0.1; -isotope 14C 100 1
  SOLUTION 2; pH 5 charge; C(4) 3; -isotope 13C -20 0.1; -isotope 14C 50 1
  INVERSE_MODELING; -uncertainty 0.001; -range
)";

TEST(InverseIsotopes, TwoIsotopesOfOneElementAreBothBalanced) {
  // Only 14C tells the gases apart: 100 + 100 x = 3 * 50.
  ModelRow model = only_model(LABELLED_WATERS + R"(-isotopes 13C 0 0; 14C
    -phases Soil_gas d 13C -25 0.5 14C 100 0; Deep_gas d 13C -25 0.5 14C 0 0)");
  EXPECT_NEAR(model["Soil_gas"], 0.5e-3, 1e-7);
  EXPECT_NEAR(model["Deep_gas"], 1.5e-3, 1e-7);
  // The solutions' own uncertainties, of 1 on 1 and 3 mmol, allow 0.04 mmol; the amounts a little
  // more.
  EXPECT_NEAR(model["Soil_gas max"], 0.54e-3, 0.004e-3);
}

TEST(InverseIsotopes, AnIsotopeThatIsNotBalancedLeavesTheOthersBounded) {
  // The gas would need 25 per cent modern carbon.
  const std::string problem =
      SELECT_MODELS + LABELLED_WATERS + "-isotopes 14C; -phases Soil_gas d 13C -25 1 14C ";
  for (const auto& [ratio, count] : {std::pair{"60 1", 0U}, std::pair{"60 40", 1U}}) {
    TestRun run("aquifer.txt");
    run.simulate(problem + ratio);
    EXPECT_EQ(models_of(run).size(), count) << ratio;
  }
}

TEST(Inverse, WhatCannotBeSetUpEndsTheRun) {
  std::string many_phases = "-phases";
  for (int i = 0; i < 31; ++i) many_phases += "\nHalite";
  const std::pair<std::string, const char*> cases[] = {
      {SALT_WATERS + "-solutions 1 7", "Solution 7 for inverse modeling not found."},
      {SALT_WATERS + "SOLUTION 2; Na 3; Cl 2", "Not possible to balance solution 2 with input"},
      {SALT_WATERS + many_phases, "sum of initial solutions and phases must be <= 32."},
      {SALT_WATERS + many_phases.substr(0, many_phases.size() - 7),
       "Too many sets of solutions and phases to test for inverse modeling, more than 100000."},
      {"PHASES; Metal; Na + 0.25O2 + H+ = Na+ + 0.5H2O; -log_k 0" + SALT_WATERS + "-phases Metal",
       "Setup_inverse, reaction for phase, Metal."},
      {SALT_WATERS + "-isotopes 7Li", "Element not found for isotope calculation: Li."},
      {SALT_WATERS + "-isotopes 18O",
       "In solution 1, isotope ratio(s) are needed for element: 18O."},
      {LABELLED_WATERS + "-isotopes 13C; -phases Calcite",
       "In phase Calcite, isotope ratio(s) are needed for element: 13C."},
      {LABELLED_WATERS + "-isotopes 13C; -phases Calcite 13C 0 1",
       "Phase Calcite is not constrained."},
      {LABELLED_WATERS + "-isotopes 13C 1\nSOLUTION 2; C(4) 1; -isotope 13C -3",
       "In solution 2, an uncertainty is needed for isotope ratio: 13C(4)."},
  };
  for (const auto& [problem, message] : cases) {
    TestRun run("aquifer.txt");
    EXPECT_GT(run.try_simulate(problem), 0) << message;
    EXPECT_THAT(run.out.errors(), HasSubstr(message));
  }
}

// The search polls for an interrupt at every solve and every few thousand sets that it passes
// over, so the polls count its work without a clock.
TEST(Inverse, TheSearchPassesOverTheSetsThatItsModelsSettle) {
  // Any one of the copies of halite is a minimal model, and nothing else is one.
  std::string problem = SALT_WATERS + "-minimal; -phases";
  for (int i = 0; i < 26; ++i) problem += "\nHalite";
  TestRun run("aquifer.txt");
  int polls = 0;
  run.hooks.poll_interrupt = [&] { ++polls; };
  run.simulate(problem);
  EXPECT_THAT(run.out.report(), HasSubstr("Number of minimal models found: 26\n"));
  // Of the 2^26 sets, a few hundred are solved.
  EXPECT_LT(polls, 1000);
}

TEST(Inverse, ALongSearchCanBeInterrupted) {
  std::string problem = SALT_WATERS + "-phases";
  for (int i = 0; i < 30; ++i) problem += "\nHalite";
  TestRun run("aquifer.txt", false);
  int polls = 0;
  run.hooks.poll_interrupt = [&] {
    if (++polls > 10) throw Interrupted();
  };
  EXPECT_THROW(run.try_simulate(problem), Interrupted);
}

}  // namespace
}  // namespace lumivo::testing
