/*
 * Runs whole problems through the Newton solver and compares the answers with mass balances,
 * saturation states and closed formulas worked out apart from it. Most tests feed input text to a
 * TestRun, or to evaluate, which returns BASIC expressions after the last calculation; others read
 * the saved entities and the messages. Hooks let two tests act while the solver is running, one to
 * interrupt it and one to call limit_step directly. Where a problem may have no answer, the tests
 * accept a refusal but not a wrong result.
 */
#include <cmath>
#include <optional>
#include <random>

#include "solver/newton_steps.h"
#include "solver/punching.h"
#include "solver/queries.h"
#include "support/files.h"
#include "support/inventory.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Ends with a newline so that further keyword blocks can be appended directly.
const std::string HARD_WATER = "SOLUTION 1\npH 8.3\nCa 5\nC(4) 10\nCl 1 charge\nNa 2\n";

TEST(Newton, FailsAtTheIterationLimitAndNamesTheEquations) {
  TestRun run;
  EXPECT_NE(run.try_simulate("KNOBS\n-iterations 1\n-delay_mass_water\n-logfile\n" + HARD_WATER),
            0);
  EXPECT_THAT(run.out.warnings(), HasSubstr("Maximum iterations exceeded, 1\n"));
  // 5 mmol/kgw of calcium in the default kilogram of water is the 5e-3 mol named here.
  EXPECT_THAT(run.out.errors(), HasSubstr("  Ca has not converged. Total: 5.000000e-03"));
  EXPECT_THAT(run.out.report(), HasSubstr("Iteration 1\tStep_size = 100.0"));
  // Neither flag may be left set once the calculation has failed.
  EXPECT_FALSE(run.knobs.mass_water_switch);
  EXPECT_FALSE(run.knobs.debug_model);
}

// The equations of a system do not change when all its amounts are multiplied alike, so neither may
// the answer; where the solver cannot follow, the calculation fails.
TEST(Newton, ATinyMassOfWaterGivesTheAnswerOfAKilogramOrFails) {
  for (const double kilograms : {1e-6, 1e-12, 1e-16, 1e-20, 1e-23, 1e-30}) {
    SCOPED_TRACE(kilograms);
    TestRun run;
    const int errors =
        run.try_simulate(sformat("SOLUTION 1\n-water %g\npH 7\nNa 1\nCl 1\n", kilograms));
    // The count of errors and their text must agree: a silent failure is as wrong as a message
    // beside a success.
    EXPECT_EQ(errors == 0, run.out.errors().empty());
    if (errors != 0) continue;
    const Solution& water = *run.entities.solution.bsearch(1);
    EXPECT_NEAR(water.mu, 1.0001e-3, 1e-7);  // Na+ and Cl-, and 1e-7 mol/kgw of H+ and of OH-
  }
}

// A mix of a share of one solution holds that share of its water and of its solutes alike.
TEST(Newton, ASmallShareOfAMixKeepsItsMolalitiesOrFails) {
  for (const double share : {1e-3, 1e-12, 1e-20, 1e-30}) {
    SCOPED_TRACE(share);
    TestRun run;
    run.simulate("SOLUTION 1\npH 7\nNa 1\nCl 1\nEND");
    const int errors = run.try_simulate(sformat("MIX 1\n1 %g\nSAVE solution 2\n", share));
    EXPECT_EQ(errors == 0, run.out.errors().empty());
    if (errors != 0) continue;
    const Solution& mixture = *run.entities.solution.bsearch(2);
    EXPECT_NEAR(mixture.mu, 1.0001e-3, 1e-7);
    // The tolerance scales with the share; an absolute one would accept an empty mixture at 1e-30.
    EXPECT_NEAR(mixture.mass_water, share, 1e-9 * share);
  }
}

TEST(Newton, SaysWhenTheAlkalinityCannotBeCarbonate) {
  TestRun run;
  // At pH 12 hydroxide alone is about 1e-2 mol/kgw, ten times the alkalinity of 1e-3, so the
  // carbonate would have to be negative.
  EXPECT_NE(run.try_simulate("SOLUTION\npH 12\nNa 1\nAlkalinity 1"), 0);
  EXPECT_THAT(run.out.errors(), HasSubstr("Is non-carbonate alkalinity greater than total"));
}

// A water whose calcium is set by calcite and whose chloride by the charge. Its answer, where it
// has one, is found apart by plain speciations: the calcium at which calcite is saturated, by
// bisection.
TEST(Newton, FindsTheCalciumOfCalciteBesideTheChlorideOfTheCharge) {
  // The fixed seed repeats the sequence from run to run. Adding 0.5 before the division by 2^32
  // keeps each value strictly between low and high.
  std::mt19937 engine(23);
  const auto uniform = [&engine](double low, double high) {
    return low + (high - low) * (static_cast<double>(engine()) + 0.5) / 0x1p32;
  };
  int answered = 0;
  for (int i = 0; i < 80; ++i) {
    std::string water = sformat("SOLUTION 1\ntemp %.1f\npH %.2f\nunits mmol/kgw\n", uniform(0, 80),
                                uniform(6.8, 8.3));
    for (const char* solute : {"Na", "Mg", "K", "S(6)", "Alkalinity"}) {
      // Drawn evenly on a logarithmic scale, so that traces near 0.05 mmol come up as readily as
      // amounts near 3.
      water += sformat("%s %.3g\n", solute, std::exp(uniform(std::log(0.05), std::log(3.0))));
    }
    SCOPED_TRACE(water);
    struct Plain {
      double si;
      double chloride;  // mol
    };
    // Nothing where the chloride would have to be negative.
    const auto speciate = [&water](double calcium) -> std::optional<Plain> {
      // A run of its own for each trial, so that nothing carries over from the previous calcium.
      TestRun run;
      run.user_punch.in_every_row = true;
      // Seventeen digits carry the calcium through the input text without loss, which the check to
      // 1e-8 on the saturation index relies on.
      const int errors = run.try_simulate(
          "SELECTED_OUTPUT\n-reset false\n-high_precision\nUSER_PUNCH\n-headings si\n"
          "10 PUNCH SI(\"Calcite\")\n" +
          water + sformat("Ca %.17g\nCl 1 charge\n", calcium));
      if (errors != 0) return std::nullopt;
      return Plain{run.selected("si").back(), run.moles_in_solution(1, "Cl")};
    };
    TestRun run;
    if (run.try_simulate(water + "Ca 1 Calcite 0\nCl 1 charge\n") == 0) {
      // moles_in_solution gives mol, while speciate writes its argument as mmol/kgw; with one
      // kilogram of water the factor is 1e3.
      const double calcium = 1e3 * run.moles_in_solution(1, "Ca");
      const std::optional<Plain> plain = speciate(calcium);
      // The calcium that the solver found must also be solvable as a plain total, and calcite must
      // then come out saturated.
      ASSERT_TRUE(plain);
      EXPECT_NEAR(plain->si, 0, 1e-8);
      // The charge balance is held to a share of the ionic strength.
      const double mu = run.entities.solution.bsearch(1)->mu;
      EXPECT_NEAR(run.moles_in_solution(1, "Cl"), plain->chloride, 1e-7 * mu);
      ++answered;
      continue;
    }
    // A refusal: no calcium up to 0.3 mol/kgw saturates calcite with a positive chloride.
    double lo = std::log(1e-3);  // mmol
    double hi = std::log(300.0);
    // Fifty halvings shrink the logarithmic range of about 12.6 to about 1e-14.
    for (int step = 0; step < 50; ++step) {
      const double mid = 0.5 * (lo + hi);
      const std::optional<Plain> plain = speciate(std::exp(mid));
      (!plain || plain->si < 0 ? lo : hi) = mid;
    }
    const std::optional<Plain> plain = speciate(std::exp(0.5 * (lo + hi)));
    // The refusal stands if the bisection ends on a failed speciation or away from saturation. A
    // saturated, solvable water here would prove that the solver missed an answer.
    EXPECT_FALSE(plain && std::abs(plain->si) < 1e-6) << run.out.errors();
  }
  // At least half of the 80 waters must be solved, or a solver that refused nearly everything
  // would pass.
  EXPECT_GE(answered, 40);
}

TEST(Newton, SaysWhyAWaterCannotBeBalancedOrHoldItsPe) {
  // In the first water 3 mmol of chloride outweigh 1 mmol of sodium, so sulfate would have to be
  // negative. In the second 4 meq of calcium outweigh 1 of chloride, so sodium would. Water is
  // stable at 25 degrees for pe + pH between about 0 and 20.8; the last two cases have 32 and -8.
  const std::pair<const char*, const char*> cases[] = {
      {"pH 7\nNa 1\nCl 3\nS(6) 1 charge",
       "S(6) Charge balance cannot be met with S(6): the solution would need a negative amount"},
      {"pH 7\nCa 2\nCl 1\nNa 1 charge",
       "Na Charge balance cannot be met with Na: the solution would need a negative amount"},
      {"pH 7\npe 25\nNa 1\nCl 1", "The pe is outside the stability field of water"},
      {"pH 4\npe -12\nNa 1\nCl 1", "mol/kgw of H2."},
  };
  for (const auto& [water, reason] : cases) {
    TestRun run;
    EXPECT_NE(run.try_simulate(std::string("SOLUTION\n") + water), 0) << water;
    EXPECT_THAT(run.out.errors(), HasSubstr(reason)) << water;
  }
  // The counterpart: pe + pH is 19, within the field of water, and chloride can close the balance,
  // so no error may appear.
  TestRun run;
  run.simulate("SOLUTION\npH 7\npe 12\nNa 1\nCl 1 charge\nS(6) 0.1");
  EXPECT_THAT(run.out.errors(), ::testing::IsEmpty());
}

TEST(Newton, SettingsAndTracesChangeThePathButNotTheAnswer) {
  // Solves one problem that holds phases, a surface, a gas and a solid solution together, so that
  // a setting acts on many kinds of unknowns at once. The trace may go to the report or to the
  // log, hence the search through both.
  const auto solve = [](const std::string& knobs, const std::string& trace) {
    TestRun run;
    const auto values = evaluate(run, "KNOBS\n" + knobs + "\n" + HARD_WATER + R"(
      EQUILIBRIUM_PHASES
        Calcite 0 0
        Anhydrite 0 0.5
        Gypsum 0 0
      SURFACE
        Hfo_wOH 1e-3 600 1
        -equilibrate 1
        -donnan 1e-8
      GAS_PHASE
        CO2(g) 0.2
        O2(g) 0.8
      SOLID_SOLUTIONS
        Sulfate
        -comp Celestite 0.01
        -comp Anhydrite 0.001)",
                                 {"-LA(\"H+\")", "TOT(\"water\")", "EQUI(\"Gypsum\")"});
    EXPECT_THAT(run.out.report() + run.out.text(OutputKind::log), HasSubstr(trace));
    return values;
  };
  // The yardstick for the runs below. If all 0.5 mol of anhydrite turns to gypsum, it binds 1 mol
  // or 0.018 kg of water and leaves about 0.982 kg.
  const auto plain = solve("", "");
  // Half a mole of anhydrite takes up a mole of water.
  EXPECT_NEAR(plain[1], 1 - 2 * plain[2] * 0.018015, 1e-4);
  for (const auto& [knobs, trace] : std::initializer_list<std::pair<const char*, const char*>>{
           {"-delay_mass_water\n-logfile", "Changing water switch to FALSE"},
           {"-step_size 5\n-pe_step_size 2\n-iterations 300", ""},
           {"-diagonal_scale", ""},
           {"-scale_pure_phases 0.01", ""},
           {"-numerical_derivatives", ""},
           {"-debug_model", "solution vector:"},
           {"-debug_set", "Beginning set iteration 1."},
           {"-debug_diffuse_layer", "Donnan all on Hfo (0)"}}) {
    // The pH, the mass of water and the gypsum must each agree within 1e-6.
    EXPECT_THAT(solve(knobs, trace), ::testing::Pointwise(::testing::DoubleNear(1e-6), plain))
        << knobs;
  }
}

TEST(Newton, PhasesKeepToTheirOptions) {
  // Returns the moles of calcite left, its saturation index and the dissolved calcium in mol; the
  // last is molality times the mass of water.
  const auto calcite = [](const std::string& water, const std::string& phases) {
    return evaluate(water + "EQUILIBRIUM_PHASES\n" + phases,
                    {"EQUI(\"Calcite\")", "SI(\"Calcite\")", "TOT(\"Ca\") * TOT(\"water\")"});
  };
  const std::string acid = "SOLUTION\npH 3\nCl 1 charge\n";

  // The water is supersaturated, but dissolve_only forbids growth: the amount stays exactly 0.1
  // and the index stays high.
  auto [moles, si, calcium] = calcite(HARD_WATER, "Calcite 0 0.1 dissolve_only");
  EXPECT_EQ(moles, 0.1);
  EXPECT_GT(si, 1);

  // tuple_cat turns the returned array into a tuple that std::tie can be assigned from. Here
  // dissolving is allowed, and 0.1 mol is more than the acid can take up, so saturation is
  // reached.
  std::tie(moles, si, calcium) = std::tuple_cat(calcite(acid, "Calcite 0 0.1 dissolve_only"));
  EXPECT_NEAR(si, 0, 1e-8);

  // Now the acid uses up the calcite before saturation: nothing is left, and its 1e-4 mol are all
  // found as dissolved calcium.
  std::tie(moles, si, calcium) = std::tuple_cat(calcite(acid, "Calcite 0 1e-4"));
  EXPECT_EQ(moles, 0);
  EXPECT_NEAR(calcium, 1e-4, 1e-12);

  // The mirror case: an undersaturated acid water may not dissolve a phase marked
  // precipitate_only.
  std::tie(moles, si, calcium) =
      std::tuple_cat(calcite(acid + "Ca 1\nC 1\n", "Calcite 0 0.1 precipitate_only"));
  EXPECT_EQ(moles, 0.1);
  EXPECT_LT(si, -1);

  // Precipitation is allowed, and calcium is conserved: 0.1 mol in the solid and 0.005 in the
  // water make 0.105.
  std::tie(moles, si, calcium) =
      std::tuple_cat(calcite(HARD_WATER, "Calcite 0 0.1 precipitate_only"));
  EXPECT_NEAR(si, 0, 1e-8);
  EXPECT_NEAR(moles + calcium, 0.105, 1e-9);

  // The target index is 0.5 instead of 0, and the equation must hold as an equality.
  std::tie(moles, si, calcium) =
      std::tuple_cat(calcite(HARD_WATER, "Calcite 0.5 0.1\n-force_equality"));
  EXPECT_NEAR(si, 0.5, 1e-8);

  // Another reagent brings the water to saturation, and no calcium moves.
  std::tie(moles, si, calcium) = std::tuple_cat(calcite(HARD_WATER, "Calcite 0 CO2 1"));
  EXPECT_NEAR(si, 0, 1e-7);
  EXPECT_NEAR(calcium, 5e-3, 1e-10);
}

// StepLimits pins a cap of 100 mol on what a phase may precipitate in one step, so turning 1000
// mol of aragonite into calcite takes ten steps or more. The sum checks that no calcium is lost on
// the way.
TEST(Newton, TheLessSolublePolymorphReplacesTheOtherInLimitedSteps) {
  const auto [aragonite, calcite, calcium] =
      evaluate("SOLUTION\nEQUILIBRIUM_PHASES\nAragonite 0 1000\nCalcite 0 0",
               {"EQUI(\"Aragonite\")", "EQUI(\"Calcite\")", "TOT(\"Ca\") * TOT(\"water\")"});
  EXPECT_EQ(aragonite, 0);
  EXPECT_NEAR(calcite + calcium, 1000, 1e-8);
}

// Ferric iron fills the column of the pe without buffering it, so the column is not scaled up.
TEST(Newton, CrossesTheGapBetweenTwoRedoxBuffers) {
  // Oxidizing sulfide to sulfate takes two O2 per sulfur. The 1e-5 mol of sulfide use 2e-5 of the
  // 5e-5 mol added and leave 3e-5, so the pe has to jump from the sulfide buffer to that of
  // oxygen.
  TestRun run;
  const auto [oxygen, sulfate] = evaluate(run, R"(
    SOLUTION
      pH 10
      pe -6
      Na 3
      Cl 3 charge
      Fe(3) 0.001
      S(-2) 0.01
    REACTION
      O2 1
      0.05 mmol)",
                                          {"MOL(\"O2\")", "TOT(\"S(6)\")"});
  EXPECT_NEAR(sulfate, 1e-5, 1e-10);
  EXPECT_NEAR(oxygen, 3e-5, 1e-9);
  EXPECT_EQ(run.out.warnings(), "");
}

TEST(Newton, DifferenceQuotientsServeAnUnbufferedPeAndASolidThatHasYetToForm) {
  TestRun run;
  const auto [sum] = evaluate(run, R"(
    KNOBS
      -numerical_derivatives
    SOLUTION
      pH 9
      Na 400
      Cl 400 charge
      Fe(3) 1e-4
      Ca 2
      Sr 0.1
      C(4) 2
    SOLID_SOLUTIONS
      Carbonate
      -comp Aragonite 0
      -comp Strontianite 0)",
                              {"SR(\"Aragonite\") + SR(\"Strontianite\")"});
  // In an ideal solid solution at equilibrium the saturation ratios equal the mole fractions, so
  // they add up to 1. Both members start at zero, so this holds only if the solid has formed.
  EXPECT_NEAR(sum, 1, 1e-7);
  EXPECT_EQ(run.out.warnings(), "");
}

TEST(Newton, StopsWhenMineralsTakeAllTheWater) {
  const ScratchFolder folder;
  TestRun run;
  // Turning 1 mol of anhydrite into gypsum needs 2 mol of water, 0.036 kg, and there is 0.001 kg.
  EXPECT_NE(run.try_simulate("KNOBS\n-iterations 400\nSOLUTION\n-water 1e-3\n"
                             "EQUILIBRIUM_PHASES\nAnhydrite 0 1\nGypsum 0 0"),
            0);
  EXPECT_THAT(run.out.warnings(), HasSubstr("Mass of water is less than 1e-10 kilogram."));
}

TEST(Newton, AnEndlessIterationCanBeInterrupted) {
  TestRun run;
  struct Stop {};
  run.hooks.poll_interrupt = [&] {
    // Throws only after the first iteration, so that the exception comes from within the solver's
    // loop and has to pass out through try_simulate. The problem is the one with impossible
    // alkalinity, which does not converge.
    if (run.model.iterations > 0) throw Stop{};
  };
  EXPECT_THROW(run.try_simulate("KNOBS\n-iterations 100000\nSOLUTION\npH 12\nNa 1\nAlkalinity 1"),
               Stop);
}

TEST(Newton, ABubbleFormsOnlyAboveTheTotalPressure) {
  const auto gas = [](const std::string& carbon) {
    return evaluate("SOLUTION\npH 3\nC(4) " + carbon + "\nGAS_PHASE\n-pressure 2\nCO2(g) 0",
                    {"GAS(\"CO2(g)\")", "SR(\"CO2(g)\")", "TOT(\"C\") * TOT(\"water\")"});
  };
  // About 0.034 mol/kgw of CO2 dissolves per atmosphere, so 2 atm hold near 68 mmol. At pH 3
  // nearly all carbon is CO2: 60 mmol stay dissolved, 100 mmol form a bubble.
  EXPECT_NEAR(gas("60")[0], 0, 1e-20);
  const auto [moles, pressure, dissolved] = gas("100");
  EXPECT_NEAR(pressure, 2, 1e-7);
  // Carbon is conserved: the bubble and the water share the 100 mmol.
  EXPECT_NEAR(moles + dissolved, 0.1, 1e-9);
}

TEST(Newton, AGasPhaseGoesWhenWhatDissolvesCannotRaiseItsPressure) {
  // Under oxygen at pH 12 dissolved nitrogen becomes nitrate, so no step raises the pressure of
  // nitrogen toward the total, and only taking the bubble away solves the problem.
  const auto [gas, saturation, nitrogen, oxygen] = evaluate(
      R"(SOLUTION 1
  units mol/kgw
  pH 11.96
  Na 0.06324
EQUILIBRIUM_PHASES 1
  O2(g) -4 1
GAS_PHASE 1
  -fixed_pressure
  -volume 0.0145
  N2(g) 0.206
USE solution none
END
USE SOLUTION 1
USE EQUILIBRIUM_PHASES 1
USE GAS_PHASE 1
)",
      {"GAS(\"N2(g)\")", "SR(\"N2(g)\")", "TOT(\"N\") * TOT(\"water\")", "SI(\"O2(g)\")"});
  // The ideal gas law gives 1.22e-4 mol of N2. Each molecule holds two nitrogen atoms, so 2.44e-4
  // mol must end up dissolved once the bubble is gone.
  const double bubble = 0.206 * 0.0145 / (R_LITER_ATM * 298.15);  // mol of N2
  EXPECT_NEAR(gas, 0, 1e-20);
  EXPECT_LT(saturation, 1);
  EXPECT_NEAR(nitrogen, 2 * bubble, 1e-9 * bubble);
  EXPECT_NEAR(oxygen, -4, 1e-8);
}

TEST(Newton, ASolidSolutionFormsBeforeEitherEndMemberIsSaturated) {
  // Each end member has a saturation ratio of 10^-0.2 = 0.63. Neither would form alone, but the
  // two add up to 1.26, above the 1 at which an ideal solid solution appears.
  const std::string water =
      "SOLUTION\npH 8\nC(4) 2\nCa 1 Aragonite -0.2\nSr 1 Strontianite -0.2\n"
      "SOLID_SOLUTIONS\nCarbonate\n";
  const auto solid = [&](const std::string& members) {
    return evaluate(water + members, {"S_S(\"Aragonite\")", "S_S(\"Strontianite\")",
                                      "SR(\"Aragonite\")", "SR(\"Strontianite\")"});
  };
  const std::string binary = "-comp1 Aragonite 0\n-comp2 Strontianite 0\n-Gugg_nondim ";
  for (const double a0 : {0.0, 0.5, -1.0}) {
    const auto [n1, n2, sr1, sr2] = solid(binary + sformat("%g 0", a0));
    // The expected ratios follow from the regular solution model: activity is x * exp(a0 * (1 -
    // x)^2), which for a0 = 0 is the mole fraction itself.
    const double x1 = n1 / (n1 + n2);
    EXPECT_NEAR(sr1, x1 * std::exp(a0 * (1 - x1) * (1 - x1)), 1e-7) << a0;
    EXPECT_NEAR(sr2, (1 - x1) * std::exp(a0 * x1 * x1), 1e-7) << a0;
  }
  // At equal fractions each activity would be exp(1.5 / 4) / 2 = 0.73, more than the water offers.
  EXPECT_LT(solid(binary + "1.5 0")[0], 1e-12);
}

TEST(Newton, ANonidealSolidFormsFromItsSecondEndMemberAlone) {
  const auto [si] = evaluate(R"(
    SOLUTION
      pH 9
      Sr 0.05
      C(4) 0.5
    SOLID_SOLUTIONS
      Carbonate
      -comp1 Aragonite 0
      -comp2 Strontianite 0
      -Gugg_nondim 0.5 0)",
                             {"SI(\"Strontianite\")"});
  // With no calcium in the water the solid is pure strontianite. At a fraction of 1 the term a0 *
  // (1 - x)^2 vanishes, so the index is 0 as for the plain mineral.
  EXPECT_NEAR(si, 0, 1e-7);
}

// Oxygen turns the nitrogen of the bubble into nitric acid, which dissolves the carbonates. While
// a dissolving solid solution is a mere speck, it would hold the water at its own saturation.
TEST(Newton, ASolidSolutionDissolvesAwayWhileAcidForms) {
  struct Case {
    double tc;
    double log_oxygen;
    double calcium;  // mol of aragonite
    double strontium;
    const char* mixing;
  };
  for (const Case& c : {Case{5, -1, 1e-3, 3e-4, "-Gugg_nondim 0.6 0"}, Case{5, -1, 1e-3, 3e-4, ""},
                        Case{5, -1, 1e-2, 1e-5, "-Gugg_nondim 0.6 0"}, Case{5, -1, 1e-2, 3e-4, ""},
                        Case{5, -2, 1e-3, 3e-4, ""}, Case{20, -3, 1e-2, 3e-4, ""}}) {
    const std::string problem = sformat(
        "SOLUTION\ntemp %g\npH 7.5\nNa 10\nCl 10 charge\nEQUILIBRIUM_PHASES\nO2(g) %g 1\n"
        "GAS_PHASE\n-fixed_pressure\n-volume 1\n-temperature %g\nN2(g) 0.78\nCO2(g) 0.0003\n"
        "SOLID_SOLUTIONS\nCarbonate\n-comp1 Aragonite %g\n-comp2 Strontianite %g\n%s",
        c.tc, c.log_oxygen, c.tc, c.calcium, c.strontium, c.mixing);
    SCOPED_TRACE(problem);
    TestRun run;
    const auto [solid, calcium, strontium, oxygen, saturation] =
        evaluate(run, problem,
                 {"S_S(\"Aragonite\") + S_S(\"Strontianite\")", "TOT(\"Ca\") * TOT(\"water\")",
                  "TOT(\"Sr\") * TOT(\"water\")", "SI(\"O2(g)\")",
                  "SR(\"Aragonite\") + SR(\"Strontianite\")"});
    EXPECT_THAT(run.out.warnings(), Not(HasSubstr("Trying")));
    // The starting water holds no calcium or strontium, so once the solid is gone the dissolved
    // totals must equal the amounts put into it.
    EXPECT_LT(solid, 1e-12);
    EXPECT_NEAR(calcium, c.calcium, 1e-9 * c.calcium);
    EXPECT_NEAR(strontium, c.strontium, 1e-9 * c.strontium);
    EXPECT_NEAR(oxygen, c.log_oxygen, 1e-8);
    // Mixing that costs energy (a0 > 0) makes the solid less stable than an ideal one.
    EXPECT_LT(saturation, 1);
  }
}

// Where the analytic derivatives of the mole fractions lead the steps astray, the retries end with
// difference quotients.
TEST(Newton, ASolidSolutionThatMustDissolveWhollyGivesTheAnswerOfItsEndMembersAdded) {
  const std::string water = R"(
    SOLUTION 1
      units mol/kgw
      temp 62.1
      pH 9.17
      pe 0.38
      -water 0.713
      K 2.625e-05
      Mg 0.000118
      Ca 0.0003144
      Zn 4.159e-06
      S(-2) 4.335e-05
      S(6) 3.283e-05
      N(5) 2.339e-06
      Fe(2) 9.729e-06
      Fe(3) 9.02e-07
      Na 0.01059
      Cl 0.01003
    EQUILIBRIUM_PHASES 1
      Calcite 0 0.00101
      Anhydrite 0 0.0171
      Celestite 0 1.68
    GAS_PHASE 1
      -fixed_volume
      -volume 0.234
      -temperature 62.1
      CO2(g) 0.0016
      N2(g) 0.193
    END
    USE solution 1
    USE equilibrium_phases 1
    USE gas_phase 1
  )";
  // The pH comes first in the result and the moles of four elements follow, which is why the
  // comparison below treats index 0 apart: the pH by an absolute tolerance, the moles by a
  // relative one.
  const auto solve = [&water](const std::string& carbonates) {
    TestRun run;
    run.simulate(water + carbonates + "SAVE solution 2\nEND\n");
    EXPECT_THAT(run.out.warnings(), Not(HasSubstr("failed on all")));
    std::vector<double> values{run.entities.solution.bsearch(2)->ph};
    for (const char* element : {"Ca", "Sr", "C", "S"}) {
      values.push_back(run.moles_in_solution(2, element));
    }
    return values;
  };
  // Both runs add the same matter: 0.000347 mol of CaCO3 and 0.000127 of SrCO3, here as a solid
  // solution and below as reagents. If the solid dissolves completely, the form in which it was
  // added cannot matter.
  const auto dissolved = solve(
      "REACTION\nHCl 55e-9\n1\nSOLID_SOLUTIONS\nCarbonate\n-comp Aragonite 0.000347\n"
      "-comp Strontianite 0.000127\n");
  const auto added = solve("REACTION\nHCl 55e-9\nCaCO3 0.000347\nSrCO3 0.000127\n1\n");
  EXPECT_NEAR(dissolved[0], added[0], 1e-9);
  for (std::size_t i = 1; i < added.size(); ++i) {
    EXPECT_NEAR(dissolved[i], added[i], 1e-8 * added[i]) << i;
  }
}

// In an ideal solid solution the activity of an end member is its mole fraction.
TEST(Newton, AJustSaturatedIdealSolidSolutionHasTheFractionsOfTheSaturationRatios) {
  TestRun run;
  run.simulate(R"(
    SOLUTION 1
      units mol/kgw
      temp 32.4
      pH 8.2
      pe -2.31
      Mg 9.721e-05
      Zn 3.579e-06
      N 0.0002418
      Na 0.1086
      Cl 0.1084 charge
    EQUILIBRIUM_PHASES 1
      Quartz 0 0
      Dolomite 0 7.31e-06
      Anhydrite 0 5.31e-05
      CO2(g) -3.62 1
    SOLID_SOLUTIONS 1
      Carbonate
      -comp Aragonite 0.000218
      -comp Strontianite 0.000205
    REACTION
      CaCl2 4958e-9
      1
    SAVE solid_solutions 2
    END)");
  const SS& s_s = run.entities.s_s_assemblage.bsearch(2)->s_s.front();
  const double total = s_s.comps[0].moles + s_s.comps[1].moles;
  // Some solid must be left, both because its equilibrium is what is tested and because the total
  // is a divisor.
  ASSERT_GT(total, 0);
  for (const SSComp& comp : s_s.comps) {
    const double si = saturation_index(run.msg, comp.phase, "");
    EXPECT_NEAR(std::pow(10, si), comp.moles / total, 1e-7) << comp.name.str();
  }
}

TEST(Newton, InsideAMiscibilityGapTheActivitiesAreThoseAtItsLimits) {
  const auto [sr1, sr2] = evaluate(R"(
    SOLUTION
    SOLID_SOLUTIONS
      Carbonate
      -comp1 Aragonite 0.1
      -comp2 Strontianite 0.1
      -miscibility_gap 0.1 0.9)",
                                   {"SR(\"Aragonite\")", "SR(\"Strontianite\")"});
  // At the limits 0.1 and 0.9 the activities of one member are equal: 0.1 * exp(0.81 * a0) = 0.9 *
  // exp(0.01 * a0), so a0 = ln 9 / 0.8 = 2.75. The solid has equal amounts of both members, well
  // inside the gap, and each activity is 0.9 * exp(0.0275) = 0.925.
  const double a0 = std::log(9) / 0.8;  // of a regular solution with that gap
  EXPECT_NEAR(sr1, 0.9 * std::exp(a0 * 0.01), 1e-4);
  EXPECT_NEAR(sr2, sr1, 1e-4);
}

TEST(Newton, SitesComeAndGoWithTheirPhase) {
  for (const char* layer : {"", "-no_edl", "-donnan 1e-9", "-diffuse_layer 1e-9"}) {
    // The reagents, in mmol, make about as much oxide as there was, dissolve part of it, or bring
    // 0.1 mol of acid against the 3e-3 mol that 1e-3 mol of oxide consumes.
    for (const char* reagent : {"FeCl3 1 NaOH 3", "HCl 1", "HCl 100"}) {
      SCOPED_TRACE(std::string(layer) + " " + reagent);
      const auto [oxide, sites] = evaluate(
          sformat("SOLUTION 1\npH 5\npe 12\nNa 20\nCl 20 charge\nO(0) 0.4\n"
                  "EQUILIBRIUM_PHASES 1\nFerrihydrite 0 1e-3\n"
                  "SURFACE 1\nHfo_wOH Ferrihydrite equilibrium_phase 0.2 5e4\n"
                  "-equilibrate 1\n%s\nREACTION\n%s\n1 mmol",
                  layer, reagent),
          {"EQUI(\"Ferrihydrite\")", "MOL(\"Hfo_wOH\") + MOL(\"Hfo_wOH2+\") + MOL(\"Hfo_wO-\")"});
      // There are 0.2 weak sites per mole of oxide, whatever amount is left. The three species
      // summed are the protonation states of one site.
      EXPECT_NEAR(sites, 0.2 * oxide, 1e-8);
    }
  }
}

// The balance of a trace asks for less than the linear step resolves unless its row is enlarged.
TEST(Newton, ATraceUnderAPhaseThatCarriesSitesIsBalanced) {
  for (const char* layer : {"-donnan 1e-8", "-donnan debye_lengths 2", "", "-no_edl"}) {
    for (const double tc : {4.6, 5.0, 25.0}) {
      const std::string problem = sformat(R"(
        SOLUTION 1
          units mmol/kgw
          temp %g
          pH 8.64
          pe 4.36
          Ca 0.426
          Zn 0.225
          Fe(3) 0.001
          Cl 146.7
          Na 1 charge
        EQUILIBRIUM_PHASES 1
          Ferrihydrite 0 0.0005821
        SURFACE 1
          Hfo_wOH Ferrihydrite equilibrium_phase 0.2 5.34e4
          Hfo_sOH Ferrihydrite equilibrium_phase 0.005
          %s
          -equilibrate 1
        END
        USE solution 1
        USE surface 1
        USE equilibrium_phases 1
        SAVE solution 2
        SAVE equilibrium_phases 2
        SAVE surface 2
        END)",
                                          tc, layer);
      SCOPED_TRACE(problem);
      TestRun run;
      // Entities numbered 2 exist only if the problem ran to its SAVE lines, and they are
      // dereferenced below.
      ASSERT_EQ(run.try_simulate(problem), 0) << run.out.errors();
      const PurePhase& oxide = run.entities.pp_assemblage.bsearch(2)->pure_phases.front();
      EXPECT_NEAR(saturation_index(run.msg, oxide.phase, ""), 0, 1e-8);
      const double iron = cell_inventory(run.entities, 1)["Fe"];
      // Iron is nearly all in the oxide, 5.8e-4 mol against 1e-6 in the water. The margin of 1e-10
      // is therefore about 6e-14 mol, tight enough to show an error in the balance of the trace.
      EXPECT_NEAR(cell_inventory(run.entities, 2)["Fe"], iron, 1e-10 * iron);
    }
  }
}

TEST(StepLimits, ShortenTheMineralsAndTheActivitiesApart) {
  TestRun run;
  bool checked = false;
  run.hooks.calculate_values = [&] {
    if (!run.progress.reacting()) return;
    Model& model = run.model;
    const Unknown* phase = model.pure_phase_unknown;
    // Loads the given steps with all others at zero, lets limit_step shorten them and returns what
    // is left of each. It overwrites the delta of the running model.
    const auto limited = [&](std::map<const Unknown*, double> steps) {
      std::ranges::fill(model.delta, 0.0);
      for (const auto& [x, step] : steps) model.delta[x->number] = step;
      limit_step(run);
      for (auto& [x, step] : steps) step = model.delta[x->number];
      return steps;
    };
    // A phase cannot dissolve more than it holds, so twice its moles is cut to its moles. The pH
    // step of 1 stays whole, although the phase was halved.
    auto steps = limited({{phase, 2 * phase->moles}, {model.ph_unknown, 1}});
    EXPECT_DOUBLE_EQ(steps[phase], phase->moles);
    EXPECT_EQ(steps[model.ph_unknown], 1);

    // The phase is cut by its own factor, 0.1. The other two share the factor 2.6 * ln 10 / 100 =
    // 0.0599, so 50 becomes 2.99, or 1.3 * ln 10, and the direction of their joint step is kept.
    steps = limited({{phase, -1000}, {model.ph_unknown, -100}, {&model.x[0], 50}});
    EXPECT_DOUBLE_EQ(steps[phase], -100);
    EXPECT_DOUBLE_EQ(steps[model.ph_unknown], -2.6 * std::log(10));
    EXPECT_DOUBLE_EQ(steps[&model.x[0]], 1.3 * std::log(10));

    const Unknown* water = model.mass_oxygen_unknown;
    // Growth and shrinkage have different caps: 5 becomes ln 1.3 = 0.262 and -5 becomes -ln 1.2 =
    // -0.182.
    EXPECT_DOUBLE_EQ(limited({{water, 5}})[water], std::log(1.3));
    EXPECT_DOUBLE_EQ(limited({{water, -5}})[water], -std::log(1.2));
    // A step that is not a number is replaced by zero, and the warning checked at the end of the
    // test reports it.
    EXPECT_EQ(limited({{water, NAN}})[water], 0);
    checked = true;
  };
  run.simulate(HARD_WATER + "EQUILIBRIUM_PHASES\nCalcite 0 1");
  EXPECT_TRUE(checked);
  EXPECT_THAT(run.out.warnings(), HasSubstr("1 delta equal NaN"));
}

}  // namespace
}  // namespace lumivo::testing
