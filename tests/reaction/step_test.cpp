/*
 * Drives batch reaction steps, initial calculations and the retries of a failed solution through
 * input text, then checks the selected output, the stored entities and the messages. Most tests
 * put WATERS before their own blocks, so solution 1 is a cool NaCl water and solution 2 a warm KBr
 * water. The two later tests that set the state themselves call set_and_run_wrapper or
 * set_initial_moles directly, because these depend on run.progress.state. Tests that expect
 * failure use try_simulate, which gives back an error count.
 */
#include "reaction/cell.h"
#include "solver/queries.h"
#include "support/test_run.h"

namespace lumivo::testing {
namespace {

using ::testing::ContainsRegex;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pointwise;

const std::string WATERS = R"(
SOLUTION 1
  temp 10
  Na 2
  Cl 2
SOLUTION 2
  temp 30
  K 1
  Br 1
END
)";

TEST(ReactionStep, FollowsTheListsOfAmountsAndTemperatures) {
  struct Case {
    const char* blocks;
    const char* column;
    std::vector<double> expected;
  };
  // The longest list sets the number of steps, and a shorter one repeats its last entry. With 4
  // mmol in 2 steps and three temperatures, K is 2, 4 and again 4 mmol. With INCREMENTAL_REACTIONS
  // each amount is added to the one before, and the repeated 0.003 makes 0.001, 0.004 and 0.007.
  // In "KBr 2" the coefficient doubles the 1 and 3 umol. A mix weights the temperature by its
  // positive fractions: (3 * 10 + 1 * 30) / 4 is 15, and (10 + 0.5 * 30) / 1.5 is 50 / 3, with the
  // -0.25 left out.
  const Case cases[] = {
      {"REACTION\nKBr\n4 mmol in 2 steps\nREACTION_TEMPERATURE\n5 6 7", "K", {2e-3, 4e-3, 4e-3}},
      {"REACTION\nKBr 2\n1 3 umol", "K", {2e-6, 6e-6}},
      {"INCREMENTAL_REACTIONS\nREACTION\nKBr\n0.001 0.003\nREACTION_TEMPERATURE\n5 6 7",
       "K",
       {1e-3, 4e-3, 7e-3}},
      {"REACTION\nHalite\n1 2 3 4 mmol\nREACTION_TEMPERATURE\n25 75 in 3 steps",
       "temp",
       {25, 50, 75, 75}},
      {"REACTION\nHalite\n1 2 3 mmol\nREACTION_TEMPERATURE\n5 15", "temp", {5, 15, 15}},
      {"MIX\n1 3\n2 1", "temp", {15}},
      {"MIX\n1 1\n2 0.5\n2 -0.25", "temp", {50.0 / 3}},
  };
  for (const auto& [blocks, column, expected] : cases) {
    TestRun run;
    run.simulate(WATERS + "SELECTED_OUTPUT\n-high_precision\n-temperature\n-totals K\n" +
                 "USE solution 1\n" + blocks + "\nEND\n");
    // The tolerance is a millionth of the first value, so it suits the micromole case as well as
    // the temperatures. Pointwise also fails when the number of rows differs from the number of
    // expected steps.
    EXPECT_THAT(run.selected(column), Pointwise(DoubleNear(1e-6 * expected[0]), expected))
        << blocks;
  }
}

TEST(ReactionStep, ReportsWhatCannotReact) {
  // In the first case only solution 2 holds Br, so a fraction of -0.1 leaves a negative amount of
  // it. The other cases name a solution, gas phase or element that is not defined.
  const std::pair<const char*, const char*> cases[] = {
      {"MIX\n1 1\n2 -0.1", "Negative moles in solution for Br"},
      {"MIX\n1 1\n7 1", "Solution 7 not found."},
      {"USE solution 1\nUSE gas_phase 4", "Gas_phase 4 not found."},
      {"USE solution 1\nREACTION\nQq 1", "Element or phase not defined in database, Qq."},
      {"EXCHANGE\nX 1\n-equilibrate 8", "Solution not found for initial exchange calculation"},
      {"SURFACE\nHfo_w 1 1 1\n-equilibrate 8", "Solution not found for initial surface"},
      {"GAS_PHASE\n-fixed_volume\nO2(g)\n-equilibrate 8", "Solution 8 not found."},
  };
  for (const auto& [blocks, message] : cases) {
    TestRun run;
    EXPECT_GT(run.try_simulate(WATERS + blocks + "\nEND\n"), 0) << blocks;
    EXPECT_THAT(run.out.errors() + run.out.warnings(), HasSubstr(message));
  }
}

TEST(ReactionStep, WarnsOfAnEmptyPhaseOnlyWhenNothingSuppliesItsElement) {
  TestRun run;
  // Anhydrite and Celestite both start with no moles. Gypsum has 1 mol and supplies the Ca and S
  // of Anhydrite, but no source holds the Sr of Celestite. The whole warning text is compared, so
  // a warning about Anhydrite would fail the test too.
  run.simulate(WATERS + R"(
USE solution 1
EQUILIBRIUM_PHASES
  Anhydrite 0 0
  Celestite 0 0
  Gypsum 0 1
END
)");
  EXPECT_EQ(run.out.warnings(),
            "Element Sr is contained in Celestite (which has 0.0 mass),\t\n"
            "but is not in solution or other phases.\n");
}

// What a phase gives up is what the water gains, also when it is all of a trace that an absent
// element of another phase makes it dissolve.
TEST(ReactionStep, ATraceThatDissolvesCompletelyIsCounted) {
  // These traces are small enough to be lost in an absolute tolerance, so the comparisons below
  // are relative to the amount. Siderite brings in the absent element, since the water has no Fe.
  for (const double moles : {5e-11, 1e-10, 1e-13, 3e-10}) {
    SCOPED_TRACE(moles);
    TestRun run;
    run.simulate(sformat(R"(
      SOLUTION 1
        Na 2
        S(6) 1
      END
      USE solution 1
      EQUILIBRIUM_PHASES 1
        Siderite 0 0
        Anhydrite 0 %g
      SELECTED_OUTPUT
        -equilibrium_phases Anhydrite
        -totals Ca)",
                         moles));
    const double calcium = run.selected("Ca").back();  // mol/kgw, in 1 kg
    EXPECT_NEAR(calcium, moles, 1e-6 * moles);
    EXPECT_NEAR(run.selected("d_Anhydrite").back(), -calcium, 1e-6 * moles);
    // The printed table must show the same loss as the selected output, with the sign of a phase
    // that dissolves.
    EXPECT_THAT(run.out.report(), HasSubstr(sformat("%14.6e", -calcium)));
  }
}

// Tz, sorted after Ta, takes over Ta- as its species, and [z6Cl] takes over [36Cl]-. An activity
// that a calculation gives such a species through the other master is cleared with the masters
// that calculations work with, and the next water is as it is given.
TEST(ReactionStep, MastersOfTwoElementsMayShareASpecies) {
  const std::string database = R"(
SOLUTION_MASTER_SPECIES
  Ta Ta- 0 1 1
  Tz Ta- 0 1 1
  [36Cl] [36Cl]- 0 35.453 35.453
  [z6Cl] [36Cl]- 0 35.453 35.453
SOLUTION_SPECIES
  Ta- = Ta-
    -log_k 0
  [36Cl]- = [36Cl]-
    -log_k 0
PHASES
  NaTa
    NaTa = Na+ + Ta-
    -log_k -2
ISOTOPES
  Cl
    -isotope [36Cl] pct 0.0001
)";
  const char* first_calculations[] = {
      // The empty phase's absent element: in its sums and suppressed after the step.
      "SOLUTION 1\n  Na 1\n  Cl 1\nEQUILIBRIUM_PHASES 1\n  NaTa 0 0",
      // A minor isotope split from its element's total.
      "SOLUTION 1\n  Na 1\n  Cl 1\n  [36Cl] 5",
  };
  for (const char* first : first_calculations) {
    TestRun run;
    run.simulate(database + first + R"(
END
SOLUTION 2
  -units mol/kgw
  Na 0.003
  Cl 0.003
SELECTED_OUTPUT
  -high_precision true
  -totals Na
END
)");
    // SELECTED_OUTPUT is defined together with solution 2, so there is a single row. An activity
    // left over from the first calculation would show as a shift of Na from the given 0.003
    // mol/kgw.
    EXPECT_THAT(run.selected("Na"), ElementsAre(DoubleNear(0.003, 1e-15))) << first;
    EXPECT_TRUE(run.db.idle_masters_are_clear()) << first;
  }
}

// The database's H(0) is defined again, after hydrogen was worked with, and shares its species with
// hydrogen itself: the new master must join its element, for that species' activity is set.
TEST(ReactionStep, TakesInAValenceStateDefinedAgainAfterItsElement) {
  TestRun run;
  run.simulate(R"(
SOLUTION_MASTER_SPECIES
  H(0) H+ 0 1 1
SOLUTION 1
  Na 12
  Cl 12
REACTION 1
  NaCl 0.001
END
)");
  EXPECT_TRUE(run.db.idle_masters_are_clear());
}

TEST(Save, FillsItsRangeWithTheLastStepAndSkipsAKindThatTookNoPart) {
  TestRun run;
  // The reaction adds KBr to solution 1 in steps of 1, 2 and 3 mmol, and the state after the last
  // step goes to solutions 5, 6 and 7. The exchangers are defined but not used by that reaction,
  // and there is no surface.
  run.simulate(WATERS + R"(
EXCHANGE 5
  NaX 0.1
EXCHANGE 6
  KX 0.2
END
USE solution 1
REACTION
  KBr
  3 mmol in 3 steps
SAVE solution 5-7
SAVE exchange 5-6
SAVE surface 5-6
END
)");
  for (const int n : {5, 6, 7}) EXPECT_NEAR(run.moles_in_solution(n, "K"), 3e-3, 1e-11);
  // Solution 1 lies outside the saved range, so it keeps its composition without K.
  EXPECT_EQ(run.moles_in_solution(1, "K"), 0);
  // Had the exchanger range been filled, number 6 would no longer hold KX as it was defined.
  EXPECT_EQ(run.entities.exchange.bsearch(6)->comps[0].formula, "KX");
  EXPECT_EQ(run.out.errors(), "");
}

TEST(InitialCalculations, FillTheirRanges) {
  TestRun run;
  // Each block is checked at the last number of its range, so a calculation stored only under the
  // first number would fail. The exchanger and the gas phase equilibrate with solutions 4 and 5,
  // which are themselves copies from the range 3-5.
  run.simulate(R"(
SOLUTION 3-5
  pH 5 charge
  Na 1
  C(4) 1 CO2(g) -2
EXCHANGE 1-2
  X 0.1
  -equilibrate 4
GAS_PHASE 6-7
  -fixed_volume
  -volume 2
  -equilibrate 5
  CO2(g)
  N2(g)
USE solution none
END
)");
  EXPECT_NEAR(run.moles_in_solution(5, "Na"), 1e-3, 1e-11);
  EXPECT_NEAR(elt_list_coef(run.entities.exchange.bsearch(2)->comps[0].totals, "Na"), 0.1, 1e-9);
  const GasPhase& gas = *run.entities.gas_phase.bsearch(7);
  // Solution 5 was brought to a log CO2 pressure of -2, hence 0.01 atm. It holds no nitrogen, so
  // CO2 makes up the total, and the ideal gas law gives 0.01 * 2 / (0.0820597 * 298.15), about
  // 8.17e-4 mol.
  EXPECT_NEAR(gas.total_p, 0.01, 1e-9);
  EXPECT_NEAR(gas.comps[0].moles, 0.01 * 2 / (0.0820597 * 298.15), 1e-10);
  EXPECT_EQ(gas.comps[1].moles, 0);
}

TEST(InitialCalculations, IsotopesOfAReducedElementAddUpToItsTotal) {
  TestRun run;
  run.simulate(R"(
SOLUTION_MASTER_SPECIES
  [34S] [34S]O4-2 0 34 34
SOLUTION_SPECIES
  [34S]O4-2 = [34S]O4-2
    -log_k 0
ISOTOPES
  S
    -isotope [34S] permil 0.045
SOLUTION 1
  pe -3.8
  S 4
  [34S] 0
END
)");
  // The 4 mmol are the sum of both isotopes. With a ratio of 0.045 the major one is 4 / 1.045 =
  // 3.828 mmol and the minor one 0.172 mmol. The low pe puts sulfur in its reduced state, and the
  // split must still add up.
  EXPECT_NEAR(run.moles_in_solution(1, "S"), 4e-3 / 1.045, 1e-8);
  EXPECT_NEAR(run.moles_in_solution(1, "[34S]"), 4e-3 * 0.045 / 1.045, 1e-8);
}

TEST(RetryLadder, TriesEverySettingThenDumpsAndReportsTheSystem) {
  TestRun run;
  // One iteration is too few for the problem that follows. WATERS ends its own simulation, so the
  // solutions are solved before the limit applies, and clearing the output then leaves the
  // messages of the failing run alone.
  run.simulate(WATERS + "PRINT\n-reset false\nKNOBS\n-iterations 1\nEND\n");
  run.out.clear();
  EXPECT_GT(run.try_simulate(R"(
MIX 3
  1 0.5
  2 0.5
EQUILIBRIUM_PHASES 4
  Calcite
REACTION 5
  HCl
  0.1
END
)"),
            0);

  // The pattern fixes the order in which the settings are tried, because each part must follow the
  // one before.
  EXPECT_THAT(run.out.warnings(),
              ContainsRegex("smaller step size, pe step size 10, 5.*reduced tolerance 1e-16.*"
                            "increased tolerance 1e-14.*diagonal scaling \\..*"
                            "scaling and reduced tolerance 1e-16.*columns 1e-10.*"
                            "columns and diagonal scale 1e-10.*increased scaling 1e-09.*"
                            "first 5 iterations.*Adding inequality.*numerical derivatives"));
  EXPECT_THAT(run.out.errors(), HasSubstr("failed on all combinations of convergence parameters"));
  EXPECT_THAT(run.out.text(OutputKind::dump),
              ContainsRegex("^REACTION +5.*END\n.*SOLUTION +1.*SOLUTION +2.*MIX +3.*"
                            "EQUILIBRIUM_PHASES +4.*END\n$"));
  // The failed system is reported even though PRINT had turned the blocks off, and the user's
  // print and solver settings must be back in place afterwards.
  EXPECT_THAT(run.out.report(), HasSubstr("Phase assemblage"));
  EXPECT_FALSE(run.pr.totals);
  EXPECT_EQ(run.knobs.itmax, 1);
  EXPECT_EQ(run.knobs.ineq_tol, Knobs().ineq_tol);
  EXPECT_FALSE(run.knobs.negative_concentrations);
  EXPECT_FALSE(run.knobs.numerical_deriv);
}

TEST(RetryLadder, DumpsAProblemThatPosesTheFailedSystemAgain) {
  const std::string rates = "RATES\nSalt\n-start\n10 SAVE 1e-6 * TIME\n-end\nEND\n";
  // The problem draws on several kinds of reactant, so the dump must carry each of them, with its
  // amounts and the temperature, for the rerun to agree.
  const std::string problem = R"(
USE solution 1
USE exchange 2
SOLID_SOLUTIONS 4
  Carbonate
  -comp Aragonite 0.01
  -comp Strontianite 0.001
REACTION 5
  HCl
  1 2 mmol
KINETICS 6
  Salt
  -formula MgCl2
  -steps 100
REACTION_TEMPERATURE 7
  40
INCREMENTAL_REACTIONS
END
)";
  const std::string start = rates + WATERS + "EXCHANGE 2\nX 0.01\n-equilibrate 2\nEND\n";
  TestRun failing;
  failing.simulate(start);
  EXPECT_GT(failing.try_simulate("KNOBS\n-iterations 1\n" + problem), 0);
  const std::string dumped = failing.out.text(OutputKind::dump);
  SCOPED_TRACE(dumped);

  TestRun original;
  original.simulate(start + problem);
  TestRun again;
  // The rates are put in front because the rerun needs the Salt rate that KINETICS refers to. The
  // dump itself supplies the waters and the exchanger.
  again.simulate(rates + dumped);
  EXPECT_EQ(again.model.tc_x, 40);
  EXPECT_NEAR(again.model.ph_x, original.model.ph_x, 1e-4);
  for (const char* element : {"Na", "K", "Mg", "Sr", "Cl"}) {
    const double expected = total(original, element);
    EXPECT_NEAR(total(again, element), expected, 1e-4 * expected) << element;
  }
}

TEST(RetryLadder, RetardsTheHeatOfACellOnceHoweverManyAttemptsItTakes) {
  TestRun run;
  run.simulate(WATERS + "EQUILIBRIUM_PHASES 2\nCalcite\nEND\n");
  run.progress.state = State::transport;
  run.progress.transport_step = 1;
  run.column.count_cells = 2;
  run.column.cell_data.assign(2, {.temp = 10});
  const CellStep step{.cell = 2, .n_save = 2};
  // This first call finds out how many iterations the cell needs with the default limit. The cell
  // data are then set back to 10 degrees, since the call changes them.
  set_and_run_wrapper(run, step);

  run.column.cell_data[1].temp = 10;
  // Two iterations fewer than were needed make the first attempt fail, while a later setting of
  // the ladder can still succeed.
  run.knobs.itmax = run.model.iterations - 2;
  ASSERT_EQ(set_and_run_wrapper(run, step), StepResult::ok);
  EXPECT_THAT(run.out.warnings(), HasSubstr("Trying"));
  // The cell was at 10 and its water at 30, so one retarded step ends halfway, at 20. Taking a
  // second such step from 20 towards 30 would give 25.
  EXPECT_DOUBLE_EQ(run.model.tc_x, 20);
  EXPECT_DOUBLE_EQ(run.column.cell_data[1].temp, 20);
}

TEST(InitialMoles, GiveOnlyTransportCellsATraceExchanger) {
  TestRun run;
  run.simulate(WATERS);
  run.column.interlayer_Dflag = true;
  // The flag for interlayer diffusion is set throughout, so the state alone decides whether an
  // exchanger is made.
  for (const State state : {State::reaction, State::advection}) {
    run.progress.state = state;
    set_initial_moles(run, 1);
    EXPECT_TRUE(run.entities.exchange.empty());
  }
  run.progress.state = State::transport;
  set_initial_moles(run, 1);
  // The state must come out as it went in, for the caller is still in the middle of its transport
  // calculation.
  EXPECT_EQ(run.progress.state, State::transport);
  EXPECT_NEAR(elt_list_coef(run.entities.exchange.bsearch(1)->comps[0].totals, "Na"), 2e-10, 1e-15);
}

}  // namespace
}  // namespace lumivo::testing
