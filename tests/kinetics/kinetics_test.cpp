/*
 * Runs small kinetics models from input text to finished state and checks the integrators against
 * closed-form integrals, mass balances or one another. The helpers join fragments into a rate
 * program and a batch block, TestRun simulates the text, and the checks then read its entities,
 * selected output, values stored by Basic PUT, and messages. Fragments are order-sensitive: option
 * lines have to land inside the KINETICS block, and text added after a batch starts a new keyword
 * block. Tests that hold for both integrators take the choice as a parameter, which is itself a
 * fragment of options.
 */
#include <cmath>
#include <string>

#include "support/test_run.h"

namespace lumivo {
namespace {

using ::testing::DoubleNear;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pointwise;
using testing::TestRun;

// These fragments are pasted into larger inputs, so each ends in a newline; without it the next
// option would run on into the same line.
const std::string RUNGE_KUTTA = "-cvode false\n";
const std::string STIFF = "-cvode true\n-cvode_steps 5000\n";
// So few steps per integrator call that the long runs using it need at least one restart, which
// the tests confirm from the messages.
const std::string STIFF_WITH_RESTARTS = "-cvode true\n-cvode_steps 30\n";
const std::string SALT_WATER = "-units mol/kgw\nNa 0.001\nCl 0.001\n";
const std::string PRECISE_OUTPUT = "SELECTED_OUTPUT\n-reset false\n-high_precision true\n";

/// A rate program, named Solid, of lines without their last: `amount` is what it saves.
std::string rate(const std::string& amount, const std::string& lines = "") {
  // The final statement is numbered 100, so extra lines need smaller numbers to run before it, and
  // each must bring its own newline.
  return "RATES\nSolid\n-start\n" + lines + "100 SAVE " + amount + "\n-end\n";
}

/// Salt water with a solid of that rate, which holds a mole of Tracer unless the options differ.
std::string batch(const std::string& program, const std::string& options) {
  // The options come straight after the reactant, while its KINETICS block is still open, and
  // later than the default -m0 and -tol, so they can replace these. The reacted solution is saved
  // as number 2, where the tests look for dissolved amounts.
  return program + "SOLUTION 1\n" + SALT_WATER + "KINETICS 1\nSolid\n-m0 1\n-tol 1e-11\n" +
         options + "SAVE solution 2\n";
}
const std::string TRACER = "-formula Tracer 1\n";

// The block is dereferenced unchecked, so n_user must exist in the run. The reference points into
// the run's own entities: use it while the run lives.
const KineticsComp& solid(TestRun& run, int n_user = 1) {
  return run.entities.kinetics.bsearch(n_user)->comps.at(0);
}

class BothIntegrators : public ::testing::TestWithParam<std::string> {};
// The names follow the order of the values: index 0 is Runge-Kutta, any other is stiff.
INSTANTIATE_TEST_SUITE_P(Kinetics, BothIntegrators, ::testing::Values(RUNGE_KUTTA, STIFF),
                         [](const auto& info) { return info.index ? "Stiff" : "RungeKutta"; });

// Dolomite dissolves and drives calcite out, beside a gas phase and a solid solution.
TEST(Kinetics, IntegratorsAgreeBesideEquilibriumPhasesAndConserveMass) {
  std::vector<std::vector<double>> results;
  for (const std::string& method : {RUNGE_KUTTA, STIFF, STIFF_WITH_RESTARTS}) {
    TestRun run;
    run.simulate(rate("2e-7 * (M / M0) * (1 - SR(\"Dolomite\")) * TIME") + R"(
      SOLUTION 1
        -units mol/kgw
        Na 0.001
        Cl 0.001
      EQUILIBRIUM_PHASES 1
        Gypsum 0 0.1
      SOLID_SOLUTIONS 1
        Carbonate
        -comp Calcite 0.01
        -comp Strontianite 0.0001
      GAS_PHASE 1
        -fixed_volume
        -volume 1
        CO2(g) 0.3
      KINETICS 1
        Solid
        -formula Dolomite 1
        -m0 0.004
        -tol 1e-10
        -steps 20000
      )" + method +
                 PRECISE_OUTPUT + R"(
        -totals Ca Mg
        -equilibrium_phases Gypsum
        -solid_solutions Calcite
        -gases CO2(g)
      SAVE solution 2
      )");
    const auto last = [&](const char* column) { return run.selected(column).back(); };
    // One mole of dolomite carries one Ca and one Mg. No other phase here holds Mg, so dissolved
    // Mg measures the reaction directly.
    const double dissolved = 0.004 - solid(run).m;
    EXPECT_GT(dissolved, 0.001);
    EXPECT_NEAR(solid(run).moles, dissolved, 1e-15);
    EXPECT_NEAR(run.moles_in_solution(2, "Mg"), dissolved, 1e-10);
    // Calcium starts as 0.1 mol in gypsum and 0.01 mol in calcite, hence 0.11, and gains one mole
    // per mole of dolomite dissolved. The sum holds however the calcium is shared among solution
    // and solids.
    EXPECT_NEAR(run.moles_in_solution(2, "Ca") + last("Gypsum") + last("s_Calcite"),
                0.11 + dissolved, 1e-9);
    EXPECT_NEAR(last("d_Gypsum"), last("Gypsum") - 0.1, 1e-12);
    EXPECT_EQ(contains(run.out.text(OutputKind::standard_error), "Stiff integration incomplete"),
              method == STIFF_WITH_RESTARTS);
    results.push_back({dissolved, last("Gypsum"), last("s_Calcite"), last("g_CO2(g)")});
  }
  // Entry 0 is the Runge-Kutta run, the reference for both stiff runs; the one with restarts is
  // allowed a wider difference.
  EXPECT_THAT(results[1], Pointwise(DoubleNear(2e-8), results[0]));
  EXPECT_THAT(results[2], Pointwise(DoubleNear(1e-7), results[0]));
}

TEST_P(BothIntegrators, RateWithoutAFiniteResultIsFatal) {
  // In turn: a program that ends without SAVE, a product that overflows to infinity, a jump to a
  // line that does not exist, and no rate program at all.
  const std::pair<std::string, const char*> cases[] = {
      {"RATES\nSolid\n-start\n10 x = 1\n-end\n", "Fatal Basic error in rate Solid."},
      {rate("1e300 * 1e300"), "Fatal Basic error in rate Solid."},
      {rate("1", "10 GOTO 55\n"), "Fatal Basic error in rate Solid."},
      {"", "Rate not found for Solid"},
  };
  for (const auto& [program, message] : cases) {
    TestRun run("tracers.txt");
    EXPECT_GT(run.try_simulate(batch(program, TRACER + "-steps 10\n" + GetParam())), 0);
    EXPECT_THAT(run.out.errors(), HasSubstr(message));
  }
}

TEST(Kinetics, AStepThatWouldTakeMillionsOfIntegrationStepsStopsTheRun) {
  // 1e-4 mol in a time step, at most 1e-12 mol in each integration step.
  TestRun run("tracers.txt", false);
  // The whole step reacts 1e-6 * 100 = 1e-4 mol, so pieces of 1e-12 mol would need 1e8 integration
  // steps, far beyond the limit of 100000.
  EXPECT_GT(run.try_simulate(batch(rate("1e-6 * TIME"),
                                   TRACER + RUNGE_KUTTA + "-steps 100\n-step_divide 1e-12\n")),
            0);
  EXPECT_THAT(run.out.errors(),
              HasSubstr("Too many integration steps in one time step, more than 100000."));
}

TEST_P(BothIntegrators, RateThatDrawsOnAnExhaustedElementStopsTheRun) {
  for (const std::string element : {"Na", "Tracer"}) {  // runs out, and was never there
    TestRun run("tracers.txt", false);
    // Sodium is drawn at 1e-4 mol/s from 0.001 mol, so it runs out after about 10 s of the 100.
    // For Tracer, which starts at zero, even 1e-12 mol/s is too much.
    const std::string speed = element == "Na" ? "1e-4" : "1e-12";
    // The parameter goes first because the stiff one already sets -cvode_steps 5000; the 20 given
    // later has to replace it.
    const std::string options =
        GetParam() + "-formula " + element + " -1\n-steps 100\n-bad_step_max 40\n-cvode_steps 20\n";
    EXPECT_GT(run.try_simulate(batch(rate(speed + " * TIME"), options)), 0);
    EXPECT_THAT(run.out.errors(), HasSubstr(GetParam() == STIFF ? "Repeated restart of integration."
                                                                : "Bad RK steps > 40."));
  }
}

TEST_P(BothIntegrators, ReactionThatOverdrawsTheSolutionIsFatal) {
  TestRun run("tracers.txt");
  const std::string options = TRACER + "-steps 10\n-bad_step_max 3\n" + GetParam();
  // The rate itself is harmless: the added REACTION removes 0.5 mol of NaCl from a solution
  // holding 0.001, which no shorter time step can cure.
  EXPECT_GT(run.try_simulate(batch(rate("1e-9 * TIME"), options) + "REACTION 1\nNaCl -1\n0.5\n"),
            0);
  EXPECT_THAT(run.out.errors(),
              HasSubstr(GetParam() == STIFF ? "Repeated restart of integration."
                                            : "Negative concentration in system."));
}

TEST_P(BothIntegrators, ProgramNeverSeesANegativeAmount) {
  TestRun run("tracers.txt");
  // With this rate the square root of M falls by 5e-6 per second from 0.0316, so the solid is gone
  // after about 6300 s of the 20000. The rest of the run tests the behaviour at zero, where a
  // trial amount below it would hit the STOP before SAVE.
  run.simulate(batch(rate("1e-5 * SQRT(M) * TIME", "10 IF M < 0 THEN STOP\n"),
                     TRACER + "-m 0.001\n-steps 20000\n" + GetParam()));
  EXPECT_NEAR(solid(run).m, 0, 1e-10);
  EXPECT_NEAR(run.moles_in_solution(2, "Tracer"), 0.001, 1e-10);
}

TEST_P(BothIntegrators, SitesFollowTheReactantTheyLiveOn) {
  struct Case {
    const char* amount;
    double start;
    double end;
  };
  // Over 700 s: decay by exp(-0.7); 2e-6 * 700 = 1.4e-3 mol, more than is there, so gone at 500 s;
  // a square-root law that ends at about 632 s; then growth from nothing by 7e-5 mol and by a mere
  // 7e-17 mol.
  const Case cases[] = {{"1e-3 * M * TIME", 0.001, 0.001 * std::exp(-0.7)},
                        {"2e-6 * (M > 0) * TIME", 0.001, 0},
                        {"1e-4 * SQRT(M) * TIME", 0.001, 0},
                        {"-1e-7 * TIME", 0, 7e-5},
                        {"-1e-19 * TIME", 0, 7e-17}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.amount);
    TestRun run;
    run.simulate(rate(each.amount) + "SOLUTION 1\n" + SALT_WATER + R"(
        Si 0.001
      EXCHANGE 1
        NaX solid kinetic_reactant 0.2
        -equilibrate 1
      SURFACE 1
        Hfo_wOH SOLID kinetic_reactant 0.05 5e4
        -equilibrate 1
      USER_PRINT
        10 PUT(SYS("X"), 1): PUT(SYS("Hfo_w"), 2)
      KINETICS 1
        Solid
        -formula SiO2 1 NaCl 0.2 H2O 0.1
        -tol 1e-11
        -steps 700
        -runge_kutta 1
      )" + sformat("-m %g\n", each.start) +
                 GetParam());
    EXPECT_NEAR(solid(run).m, each.end, 1e-9);
    // Sites are defined per mole of reactant, 0.2 for the exchanger and 0.05 for the surface, so
    // both must shrink, vanish or grow with the solid.
    EXPECT_NEAR(run.save_values.at({1}), 0.2 * each.end, 1e-9);
    EXPECT_NEAR(run.save_values.at({2}), 0.05 * each.end, 1e-9);
  }
}

TEST_P(BothIntegrators, CalculatedValuesBelongToTheEndOfTheStep) {
  TestRun run("tracers.txt");
  run.simulate(batch(rate("1e-3 * M * TIME"), TRACER + "-m 0.001\n-steps 500\n" + GetParam()) + R"(
    CALCULATE_VALUES
      Left
      10 SAVE KIN("Solid")
      -end
      Clock
      10 SAVE TOTAL_TIME
      -end
    )" + PRECISE_OUTPUT +
               "-calculate_values Left Clock\n");
  // Decay over 500 s gives the factor exp(-0.5); an amount or clock left from an intermediate
  // stage would miss these values.
  EXPECT_NEAR(run.selected("V_Left").back(), 0.001 * std::exp(-0.5), 1e-9);
  EXPECT_EQ(run.selected("V_Clock").back(), 500);
}

TEST_P(BothIntegrators, BlockWithoutReactantsChangesNothing) {
  TestRun run("tracers.txt");
  run.simulate("SOLUTION 1\n" + SALT_WATER + "SAVE solution 2\nKINETICS 1\n" + GetParam());
  EXPECT_NEAR(run.moles_in_solution(2, "Na"), 0.001, 1e-10);
}

// A shift of several mixing runs shares the REACTION among them, and every run has its mix.
TEST_P(BothIntegrators, ColumnTakesItsReactionOnceAndStillDisperses) {
  const auto column = [](const std::string& kinetics, const std::string& diffusion) {
    TestRun run("tracers.txt");
    run.simulate(rate("1e-12 * TIME") + "SOLUTION 0\n" + SALT_WATER +
                 "Tracer 0.001\nSOLUTION 1-4\n" + SALT_WATER +
                 "END\nREACTION 2\nParent 1\n0.001\n" + kinetics + R"(
      USE solution none
      END
      TRANSPORT
        -cells 4
        -shifts 2
        -time_step 1000
        -lengths 0.1
        -dispersivities 0.1
      )" + diffusion);
    // Tracer and Parent alternate, cell by cell, so both columns being compared must be read in
    // this same order.
    std::vector<double> moles;
    for (int cell = 1; cell <= 4; ++cell) {
      moles.push_back(run.moles_in_solution(cell, "Tracer"));
      moles.push_back(run.moles_in_solution(cell, "Parent"));
    }
    return moles;
  };
  // Cell 1 has no kinetics, so the column mixes both kinds of cell. The solid releases Product,
  // which is not among the compared amounts: these should match the column without kinetics.
  const std::string kinetics = "KINETICS 2-4\nSolid\n-formula Product 1\n-m0 1\n" + GetParam();
  for (const char* diffusion : {"", "-multi_d true 1e-9 0.3 0 1\n"}) {
    EXPECT_THAT(column(kinetics, diffusion), Pointwise(DoubleNear(1e-9), column("", diffusion)));
  }
}

TEST_P(BothIntegrators, CellsOfAColumnNeedNotHoldTheSameKinds) {
  TestRun run("tracers.txt");
  run.simulate(rate("1e-7 * TIME") + "SOLUTION 0-3\n" + SALT_WATER + R"(
    END
    EQUILIBRIUM_PHASES 2
      Quartz 0 0.5
    KINETICS 1-3
      Solid
      -formula Tracer 1
      -m0 1
    )" + GetParam() +
               R"(
    USE solution none
    END
    )" + PRECISE_OUTPUT +
               R"(
      -equilibrium_phases Quartz
    TRANSPORT
      -cells 3
      -shifts 1
      -time_step 100
      -diffusion_coefficient 0
      -punch_cells 2
    )");
  const double quartz = run.entities.pp_assemblage.bsearch(2)->pure_phases[0].moles;
  EXPECT_NEAR(quartz, 0.5 - 2e-4, 1e-7);  // saturates two fillings of the cell
  EXPECT_NEAR(run.selected("d_Quartz").back(), -1e-4, 1e-7);
  // One time step of 100 s at 1e-7 mol/s takes 1e-5 mol from each cell's solid, with or without
  // quartz beside it.
  for (int cell = 1; cell <= 3; ++cell) EXPECT_NEAR(solid(run, cell).m, 1 - 1e-5, 1e-12);
}

TEST(RungeKutta, FirstOrderShortcutNoticesARateThatFollowsTheClock) {
  // Integrating the rate over 100 s gives base * 100 + 5e-6 mol, or 1.5e-5 and 5e-6. With base 0
  // the rate is zero when the clock is, so a first evaluation alone would suggest that nothing
  // reacts. The order of 3 afterwards shows that the requested first order was given up.
  for (const double base : {1e-7, 0.0}) {
    TestRun run("tracers.txt");
    const std::string program = rate(sformat("(%g + 1e-9 * TOTAL_TIME) * TIME", base));
    run.simulate(batch(program, TRACER + "-steps 100\n-runge_kutta 1\n"));
    EXPECT_NEAR(run.moles_in_solution(2, "Tracer"), base * 100 + 1e-9 * 100 * 100 / 2, 1e-12);
    EXPECT_EQ(run.entities.kinetics.bsearch(1)->rk, 3);
  }
}

TEST(RungeKutta, ConstantRateTakesTheShortcutThatItsOptionsAllow) {
  struct Case {
    const char* options;
    int evaluations;
    int order_after;
  };
  // With -step_divide 5 a step of 20 s is followed by one of 80 s, each of seven evaluations.
  for (const Case& each :
       {Case{"-runge_kutta 1\n", 2, 1}, Case{"-runge_kutta 2\n", 3, 1}, Case{"", 4, 1},
        Case{"-runge_kutta 4\n", 7, 6}, Case{"-step_divide 5\n", 14, 3}}) {
    TestRun run("tracers.txt");
    // The program counts its own evaluations in slot 1, which reveals how many stages were used
    // even though every variant gives the same 1e-4 mol.
    run.simulate(batch(rate("1e-6 * TIME", "10 PUT(GET(1) + 1, 1)\n"),
                       TRACER + "-steps 100\n" + each.options));
    EXPECT_NEAR(run.moles_in_solution(2, "Tracer"), 1e-4, 1e-12) << each.options;
    EXPECT_EQ(run.save_values.at({1}), each.evaluations) << each.options;
    EXPECT_EQ(run.entities.kinetics.bsearch(1)->rk, each.order_after) << each.options;
  }
}

TEST(RungeKutta, StepDivideBelowOneLimitsWhatAStepReacts) {
  TestRun run("tracers.txt");
  // Slot 1 keeps M from the previous evaluation, and a drop of more than 0.01 mol between two
  // evaluations stops the program. The first evaluation passes because the slot is still 0. The
  // full 0.1 mol must still react, in at least ten pieces.
  run.simulate(batch(rate("1e-3 * TIME", "10 IF GET(1) - M > 0.01 THEN STOP\n20 PUT(M, 1)\n"),
                     TRACER + "-steps 100\n-step_divide 0.01\n"));
  EXPECT_NEAR(solid(run).m, 0.9, 1e-12);
}

TEST(RungeKutta, StageThatOverdrawsAnElementIsRetriedShorter) {
  TestRun run("tracers.txt");
  // Molality times water mass is moles of Na, so this is first-order removal. A single stage over
  // 60 s would take 0.1 * 60 = 6 times the sodium present; only shorter steps can follow the decay
  // to exp(-6).
  run.simulate(
      batch(rate("0.1 * TOT(\"Na\") * TOT(\"water\") * TIME"), "-formula NaCl -1\n-steps 60\n"));
  EXPECT_THAT(run.out.warnings(), HasSubstr("Negative moles in solution"));
  EXPECT_NEAR(run.moles_in_solution(2, "Na"), 0.001 * std::exp(-6), 1e-10);
}

TEST(StiffKinetics, ClockRunsOnThroughRestarts) {
  TestRun run("tracers.txt");
  // Halving the last time tolerates an integrator stepping back a little, but a clock that began
  // again from zero after a restart would stop the program.
  const std::string lines = "10 IF TOTAL_TIME < GET(1) / 2 THEN STOP\n20 PUT(TOTAL_TIME, 1)\n";
  run.simulate(batch(rate("1e-3 * M * TIME", lines),
                     TRACER + "-m 0.001\n-steps 2000\n" + STIFF_WITH_RESTARTS));
  // Two calls prove that a restart took place, without which the clock check would show nothing.
  EXPECT_THAT(run.out.text(OutputKind::standard_error), HasSubstr("Integrator calls: 2,"));
  EXPECT_THAT(run.out.warnings(), Not(HasSubstr("stiff_integrate")));
  EXPECT_GT(run.save_values.at({1}), 1900);
  EXPECT_NEAR(solid(run).m, 0.001 * std::exp(-2), 1e-8);
}

}  // namespace
}  // namespace lumivo
