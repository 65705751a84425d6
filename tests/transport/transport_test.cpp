/*
 * Exercises column transport and advection at two levels. The mixing tests fill a Column by hand
 * and ask plan_mixing how many runs a shift needs. The others simulate complete inputs and check
 * moles, temperatures, selected output or error text. Two helpers write the common input: one a
 * dilute NaCl solution for some cells, the other a steady kinetic source and a fixed reaction,
 * whose totals show whether a cell received its full time and its reaction exactly once per shift.
 * Several tests also check that no temporary mixes stay in the column after a run, even one that
 * fails or is interrupted.
 */
#include <cmath>

#include "reaction/last_calculation.h"
#include "transport/inventory.h"
#include "transport/mixing.h"

namespace lumivo::testing {
namespace {

using ::testing::DoubleNear;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pointwise;

// The second argument takes further input lines, each with its own line end.
std::string water(const std::string& cells, const std::string& more = "") {
  return "SOLUTION " + cells + "\n Na 1\n Cl 1\n" + more;
}

/// 1e-9 mol of Product a second, and 1 mmol of Tracer a shift.
std::string sources(const std::string& cells) {
  // The closing USE solution none keeps these definitions from also running as a batch reaction,
  // which would add a dose before the first shift.
  return "RATES\n Steady\n -start\n 10 SAVE 1e-9 * TIME\n -end\nKINETICS " + cells +
         "\n Steady\n -formula Product 1\nREACTION " + cells +
         "\n Tracer 1\n 1 mmol\nUSE solution none\n";
}

// A cell of 1 mmol of NaCl without flow loses 0.8 mmol a shift to its REACTION, and so holds less
// than nothing in the second shift.
TEST(Transport, ANegativeAmountNamesItsCellAndShift) {
  TestRun run;
  // The first shift leaves 0.2 mmol of the 1 mmol, and the second would leave -0.6 mmol. Without
  // flow and diffusion no neighbour can make up for the loss.
  run.simulate("SOLUTION 0-3\n Na 1\n Cl 1\nREACTION 2\n NaCl -1\n 0.0008 moles\nEND\n");
  EXPECT_GT(run.try_simulate("TRANSPORT\n -cells 3\n -shifts 3 0\n -time_step 1\n"
                             " -diffusion_coefficient 0\nEND\n"),
            0);
  EXPECT_THAT(run.out.errors(), HasSubstr("The amounts of cell 2 went negative in shift 2."));
  EXPECT_THAT(run.out.errors(), HasSubstr("Negative concentration in system."));
}

TEST(Mixing, RunsFollowTheLargestFactor) {
  using enum BoundaryCondition;
  struct Case {
    BoundaryCondition ends;
    FlowDirection flow;
    double factor;
    int nmix;
    double step_fraction;
  };
  for (const Case& c :
       {Case{constant, FlowDirection::forward, 0.3, 2, 1.0 / 3},
        Case{constant, FlowDirection::forward, 0.1, 2, 1.0 / 3},
        Case{constant, FlowDirection::none, 0.1, 1, 1},
        Case{flux, FlowDirection::back, 0.2, 1, 0.5}, Case{flux, FlowDirection::forward, 0, 0, 1},
        Case{closed, FlowDirection::none, 0.7, 3, 1.0 / 3}}) {
    SCOPED_TRACE(c.factor);
    Store store;
    Column& column = store.column;
    column.count_cells = 3;
    // Unit lengths and a unit time step make the mixing factor equal to the diffusion coefficient
    // set below.
    column.cell_data.assign(4, {.length = 1});
    column.bcon_first = column.bcon_last = c.ends;
    column.ishift = c.flow;
    column.timest = 1;
    column.diffc = c.factor;

    const Mixing mixing = plan_mixing(store.msg, column, 0);
    // The factor is spread over the runs. With no runs there is nothing to divide by, hence the
    // lower bound of 1.
    const double inner = c.factor / std::max(c.nmix, 1);
    // The water of a constant end is half a cell away, which doubles its factor; flux and closed
    // ends do not mix at all.
    const double end = c.ends == constant ? 2 * inner : 0;
    EXPECT_EQ(mixing.nmix, c.nmix);
    EXPECT_DOUBLE_EQ(mixing.step_fraction, c.step_fraction);
    // Three cells have four interfaces, in order from the first end to the last.
    EXPECT_THAT(mixing.factor, Pointwise(DoubleNear(1e-15), {end, inner, inner, end}));
  }
}

// The cost of a shift is cells * (stagnant layers + 1) * runs. Ten cells may take 999991 runs, but
// one stagnant layer doubles the cost to about 2e7 and the same number is refused. Four cells at
// 2.7e6 runs cost 1.08e7 and are refused as well.
TEST(Mixing, AShiftMayMixTenMillionCellsWhateverTheColumnsSize) {
  struct Case {
    int cells;
    int stagnant_layers;
    double runs;  // that diffusion from a constant end asks for
    bool allowed;
  };
  for (const Case& c :
       {Case{10, 0, 175'001, true}, Case{2000, 0, 90'001, false}, Case{10, 0, 999'991, true},
        Case{10, 1, 999'991, false}, Case{2000, 1, 2'491, true}, Case{4, 0, 2.7e6, false}}) {
    SCOPED_TRACE(c.cells * (c.stagnant_layers + 1) * c.runs);
    Store store;
    Column& column = store.column;
    column.count_cells = c.cells;
    column.stag_data.count_stag = c.stagnant_layers;
    column.cell_data.assign(column.last_number() + 1, {.length = 0.1});
    column.bcon_first = BoundaryCondition::constant;
    column.bcon_last = BoundaryCondition::closed;
    column.ishift = FlowDirection::none;
    // Subtracting one half puts 4.5 D t / dx^2 midway between two whole numbers, so rounding
    // cannot tip the floor to a neighbouring count.
    column.diffc = 1e-9;
    // Runs are 1 + floor(4.5 D t / dx^2) from a constant end.
    column.timest = (c.runs - 0.5) * 0.1 * 0.1 / (4.5 * column.diffc);
    if (c.allowed) {
      EXPECT_EQ(plan_mixing(store.msg, column, 0).nmix, c.runs);
    } else {
      EXPECT_THROW(plan_mixing(store.msg, column, 0), FatalError);
    }
  }
}

TEST(Transport, EveryShiftGivesEveryCellItsWholeTimeAndReaction) {
  // No mixing at all, several mixing runs, and those with a stagnant zone.
  for (const std::string options :
       {" -diffc 0\n", " -diffc 1e-3\n", " -diffc 1e-3\n -stagnant 1 1e-4 0.2 0.2\n"}) {
    SCOPED_TRACE(options);
    TestRun run("tracers.txt");
    run.simulate(water("1-5") + sources("1-5") +
                 "TRANSPORT\n -cells 2\n -shifts 3 0\n -time_step 1000\n -bcond closed closed\n" +
                 options);
    // Cells 4 and 5 are the stagnant ones, if any; they trade with the others between reactions.
    const double count = run.column.stag_data.count_stag > 0 ? 4 : 2;
    // Cell 3 is the outflow boundary and takes no part. Without a stagnant zone, cells 4 and 5 add
    // nothing to these sums.
    Inventory made = inventory_of(run, {1, 2, 4, 5});
    // Three shifts give 3 * 1 mmol of Tracer and 3 * 1000 s * 1e-9 mol/s of Product per cell. The
    // ends are closed and nothing flows, so the total is kept and the mean is exact whatever the
    // cells trade.
    EXPECT_NEAR(made["Tracer"] / count, 3e-3, 1e-10);
    EXPECT_NEAR(made["Product"] / count, 3e-6, 1e-12);
    EXPECT_DOUBLE_EQ(run.progress.initial_total_time, 3000);
  }
}

TEST(Transport, CorrectedDispersionGainsACellsShareForEachFluxEnd) {
  TestRun run("tracers.txt");
  run.simulate(water("0", " Tracer 1\n") + water("1-10") +
               "TRANSPORT\n -cells 10\n -disp 0.1\n -diffc 0\n -correct_disp true\n");
  // The shift brings 1e-3 mol into cell 1, and dispersion passes a share on to cell 2. With ten
  // cells, each of the two flux ends adds 1/10 to the factor of 0.1, which makes 0.12.
  EXPECT_NEAR(run.moles_in_solution(2, "Tracer"), 1.2 * 0.1 * 1e-3, 1e-12);
}

TEST(Transport, UnequalCellsShareTheFactorOfTheirInterface) {
  // D t over the distance of 2 m and the length of the second cell.
  TestRun run("tracers.txt");
  run.simulate(water("1", " Tracer 1\n") + water("2") +
               "TRANSPORT\n -lengths 1 3\n -shifts 1 0\n -time_step 600\n -diffc 1e-3\n");
  // The factor is 1e-3 * 600 / 2 / 3 = 0.1. Both cells must use this same value, or the tracer
  // would not add up to 1e-3 mol.
  EXPECT_NEAR(run.moles_in_solution(1, "Tracer"), 0.9e-3, 1e-12);
  EXPECT_NEAR(run.moles_in_solution(2, "Tracer"), 0.1e-3, 1e-12);
}

TEST(Transport, StagnantCellsBesideFlowingWaterGetTheirWholeReaction) {
  TestRun run("tracers.txt");
  // The dispersion asks for several mixing runs per shift. Cell 5 has no exchange with the column,
  // so any share of the time that these runs skipped or repeated would show in its totals of 2 * 1
  // mmol and 2 * 1000 s * 1e-9 mol/s.
  run.simulate(water("0-5") + sources("4-5") +
               "TRANSPORT\n -cells 2\n -shifts 2\n -time_step 1000\n -disp 0.9\n -stagnant 1\n");
  EXPECT_NEAR(run.moles_in_solution(5, "Tracer"), 2e-3, 1e-10);
  EXPECT_NEAR(run.moles_in_solution(5, "Product"), 2e-6, 1e-12);
}

TEST(Transport, TheInflowCellReactsThroughBothHalvesOfItsStep) {
  // The rate is proportional to the clock and to the cell number.
  TestRun run("tracers.txt");
  // Integrated over time the rate gives 1e-9 * cell * t^2, so the amount reveals both the clock
  // and the cell number that the rate saw. Only cell 1 has the kinetics.
  run.simulate(water("0-3") +
               "RATES\n Ramp\n -start\n 10 SAVE 2e-9 * CELL_NO * SIM_TIME * TIME\n -end\n"
               "KINETICS 1\n Ramp\n -formula Product 1\n -tol 1e-14\n -rk 6\nUSE solution none\n"
               "END\nSELECTED_OUTPUT\n -reset false\n -time\n"
               "TRANSPORT\n -cells 3\n -shifts 1\n -time_step 100\n -diffc 0\n");
  // This water reacted in cell 1 from 0 to 50 s and then moved on to cell 2, with 2.5e-6 mol.
  EXPECT_NEAR(run.moles_in_solution(2, "Product"), 1e-9 * 50 * 50, 1e-12);
  // The water that replaced it reacts from 50 to 100 s and gains 7.5e-6 mol. A clock restarted at
  // zero would give only 2.5e-6.
  EXPECT_NEAR(run.moles_in_solution(1, "Product"), 1e-9 * (100 * 100 - 50 * 50), 1e-12);
  // The column is written once before the first shift and once after it, three cells each time.
  EXPECT_THAT(run.selected("time"), ElementsAre(0, 0, 0, 100, 100, 100));
}

TEST(Transport, ReportsEachCellOncePerShiftAfterItsLastReaction) {
  // Cell 2 has no partner in the first layer, but one in the second.
  TestRun run("tracers.txt");
  run.simulate(water("0-2") + water("4") + water("7") +
               "END\nSELECTED_OUTPUT\n -reset false\n -solution\n"
               "TRANSPORT\n -cells 2\n -shifts 3\n -disp 0.5\n -stagnant 2\n -punch_frequency 3\n");
  // The first four entries are the state at the start, the last four that of the third shift, the
  // only one that the frequency selects. The flowing cells are listed in the order in which they
  // finish.
  EXPECT_THAT(run.selected("soln"), ElementsAre(1, 2, 4, 7, 2, 1, 4, 7));
  // The results kept for later use must belong to the cell that was calculated last.
  with_last_calculation(run, [&] { EXPECT_EQ(run.progress.cell_no, 7); });
}

TEST(Transport, AFirstOrderZoneIgnoresTheUsersMixesAndKeepsThem) {
  TestRun run("tracers.txt");
  // If the zone applied MIX 1, cell 1 would be filled from solution 9 and hold Parent.
  run.simulate(water("1", " Tracer 1\n") + water("3") + water("9", " Parent 1\n") +
               "MIX 1\n 9 1\nUSE mix none\n"
               "TRANSPORT\n -cells 1\n -shifts 1 0\n -time_step 1e4\n -stagnant 1 1e-5 0.2 0.2\n"
               "END\nUSE mix 1\nSAVE solution 20\n");
  EXPECT_NEAR(run.moles_in_solution(3, "Tracer"), 0.5e-3 * (1 - std::exp(-1.0)), 1e-10);
  EXPECT_EQ(run.moles_in_solution(1, "Parent"), 0);
  // The mix can still be used in the next simulation, so transport neither consumed nor overwrote
  // it.
  EXPECT_NEAR(run.moles_in_solution(20, "Parent"), 1e-3, 1e-10);
  // The mixes that transport makes for itself are gone when it ends.
  EXPECT_TRUE(run.column.dispersion_mix.empty());
  EXPECT_FALSE(run.column.stagnant_mix);
}

TEST(Transport, HeatFlowsIntoAStagnantZoneAtItsOwnRate) {
  // The solutes hardly exchange; the heat does a million times faster, over a retardation of 2.
  TestRun run("tracers.txt");
  run.simulate(water("1-2", " temp 40\n") + water("4-5", " temp 10\n") +
               "TRANSPORT\n -cells 2\n -shifts 4 0\n -time_step 5e3\n -bcond closed closed\n"
               " -diffc 1e-12\n -thermal_diffusion 2 1e-6\n -stagnant 1 1e-11 0.2 0.2\n");
  // Heat exchanges at the rate of the solutes times 1e-6 / 1e-12, over the retardation of 2: 1e-11
  // * 1e6 / 2 = 5e-6 per second. Over 4 * 5e3 s and divided by 0.5 * 0.2 the exponent is 1, so the
  // initial 15 degrees on either side of 25 C shrink to 5.52.
  const double half_difference = 15 * std::exp(-1.0);
  EXPECT_NEAR(run.entities.solution.bsearch(2)->tc, 25 + half_difference, 1e-4);
  EXPECT_NEAR(run.entities.solution.bsearch(5)->tc, 25 - half_difference, 1e-4);
}

TEST(Transport, TheLastTracesOfASpentMineralWashOutWithoutARetry) {
  TestRun run;
  run.simulate("PRINT\n -reset false\nSOLUTION 0\n pH 2.7\n Na 1\n Cl 3 charge\n" + water("1-2") +
               "EQUILIBRIUM_PHASES 1-2\n Calcite 0 0.002\n"
               "TRANSPORT\n -cells 2\n -shifts 60\n -lengths 1 1\n -disp 0.3 0.3\n");
  EXPECT_LT(run.moles_in_solution(2, "Ca"), 1e-20);
  // A solver that had to try again would say so in a warning, so the empty text matters as much as
  // the low calcium.
  EXPECT_EQ(run.out.warnings(), "");
}

TEST(Transport, LayersThinnerThanTheDoubleLayerWashOutWithoutGoingNegative) {
  // The fresh inflow widens the double layer far beyond the layers' 10 nm.
  TestRun run;
  run.simulate(
      "PRINT\n -reset false\nSOLUTION 0\n pH 7\n Na 1\n Cl 1 charge\n"
      "SOLUTION 1-3\n pH 5\n Na 50\n Cl 50 charge\n Zn 0.02\n"
      "SURFACE 1-3\n Hfo_wOH 2e-3 600 1\n Hfo_sOH 5e-5\n -equilibrate 1\n -diffuse_layer 1e-8\n"
      "END\n");
  // The zinc is counted after the surfaces have equilibrated, so the amount includes what is
  // sorbed and what the double layers hold.
  const double zinc = inventory_of(run, {1, 2, 3})["Zn"];
  run.simulate("TRANSPORT\n -cells 3\n -shifts 12\n -lengths 3*0.1\n -disp 3*0.01\n");
  EXPECT_EQ(run.out.warnings(), "");
  for (const int cell : {1, 2, 3}) {
    for (const SurfaceCharge& charge : run.entities.surface.bsearch(cell)->charge) {
      // Each element of each layer is checked by itself, since a sum over the cell could hide a
      // negative amount behind a larger positive one.
      for (const auto& [element, moles] : charge.diffuse_layer_totals) {
        EXPECT_GE(moles, 0) << element->name.str() << " in " << cell;
      }
    }
  }
  const double left = inventory_of(run, {1, 2, 3})["Zn"];
  EXPECT_GE(left, 0);
  // The upper bound shows that zinc really left, so the check for negative amounts was made on a
  // column that did wash out.
  EXPECT_LT(left, 0.5 * zinc);
}

TEST(Transport, InputThatCannotRunIsReportedInFull) {
  const std::string stop = "Program terminating due to input errors.";
  const std::string needed = " is needed for transport, but is not defined.";
  // Each input is paired with the messages that must all appear in one run, so that a user sees
  // every mistake at once. In the case with 9e+07 runs the factor is 3e6 / 0.1 = 3e7, and each
  // unit of it takes three runs; four cells may have 1e7 / 4 = 2500000. The case with -diffc 1e-12
  // shows that heat conduction counts toward the limit too.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {water("2") + "TRANSPORT\n -cells 3\n",
       {"Solution 0" + needed, "Solution 1" + needed, "Solution 3" + needed, stop}},
      {water("1-2") + "TRANSPORT\n -cells 2\n -direction back\n", {"Solution 3" + needed, stop}},
      {water("0-4") + "TRANSPORT\n -cells 2\n -stagnant 1 1e-5 0.3 0.1\n",
       {"Solution 5 not found.", "Could not find immobile cell solution in TRANSPORT."}},
      {water("0-2") + "TRANSPORT\n -cells 2\n -time_step 1e300\n", {"Too many mixing runs"}},
      {water("0-4") + "TRANSPORT\n -cells 4\n -lengths 4*0.1\n -dispersivities 4*3e6\n",
       {"Too many mixing runs, 9e+07, where 2500000 are allowed."}},
      {water("1-2", " temp 40\n") + water("0", " temp 10\n") +
           "TRANSPORT\n -cells 2\n -time_step 1e8\n -diffc 1e-12\n -thermal_diffusion 1 1\n",
       {"Too many mixing runs"}},
      {water("0-5") + "TRANSPORT\n -cells 2\n -lengths 1 0\n -stagnant 1 1e-5 0.3 0\n"
                      " -multi_d true 0\n -interlayer_d true 0.1 0 0\n",
       {"Cell-lengths must be", "Porosities of the mobile and immobile zone must be",
        "Default diffusion coefficient must be", "tortuosity factor must be greater than zero."}},
      {water("0-3") + "MIX 1\n 1 0.5\n 99 0.5\nUSE mix none\n"
                      "TRANSPORT\n -cells 1\n -stagnant 1\n -multi_d true\n",
       {"Solution 99 not found."}},
      {water("1") + sources("1") + "ADVECTION\n -cells 2\n",
       {"Solution 0 is needed for advection", "Solution 2 is needed for advection",
        "KINETIC reaction(s) defined, but time_step is not defined in ADVECTION keyword.", stop}},
  };
  for (const auto& [problem, messages] : cases) {
    SCOPED_TRACE(problem);
    TestRun run("tracers.txt");
    EXPECT_GT(run.try_simulate(problem), 0);
    for (const std::string& message : messages) EXPECT_THAT(run.out.errors(), HasSubstr(message));
    // A run that stops on an error must not leave its stagnant mixes to a later simulation.
    EXPECT_FALSE(run.column.stagnant_mix);
  }
}

TEST(Transport, AnInterruptEndsTheRunAndLeavesNoMixesBehind) {
  TestRun run("tracers.txt", false);
  // The hook throws from inside the third shift. With two thousand million shifts requested, the
  // test can end only if the loop polls the hook.
  run.hooks.poll_interrupt = [&run] {
    if (run.progress.transport_step == 3) throw Interrupted{};
  };
  EXPECT_THROW(run.simulate(water("0-2") + "TRANSPORT\n -cells 2\n -shifts 2000000000\n -disp 1\n"),
               Interrupted);
  // The mixes must be removed while the exception passes through, not just at the normal end of a
  // run.
  EXPECT_TRUE(run.column.dispersion_mix.empty());
}

TEST(Advection, MixesSeeTheSolutionsAsTheShiftLeftThem) {
  TestRun run("tracers.txt");
  run.simulate(
      water("0", " Tracer 1\n") + water("1-3") + sources("1") +
      "MIX 2\n 1 0.5\n 2 0.5\nUSE mix none\nEND\n"
      "SELECTED_OUTPUT\n -reset false\n -time\n"
      "ADVECTION\n -cells 3\n -shifts 1\n -time_step 500\n -initial_time 20\n -punch 2-3\n");
  // Cell 1 takes 1e-3 mol from the inflow and gets another 1e-3 mol from its own reaction.
  EXPECT_NEAR(run.moles_in_solution(1, "Tracer"), 2e-3, 1e-10);
  EXPECT_NEAR(run.moles_in_solution(1, "Product"), 5e-7, 1e-13);
  // The mix takes half of cell 1 as it was after the shift, with 1e-3 mol. Had it seen the result
  // of the reaction in cell 1, cell 2 would hold 1e-3 instead.
  EXPECT_NEAR(run.moles_in_solution(2, "Tracer"), 0.5e-3, 1e-10);
  EXPECT_EQ(run.moles_in_solution(3, "Tracer"), 0);
  // One shift of 500 s on top of the initial 20 s gives 520, written once for each of the two
  // punched cells.
  EXPECT_THAT(run.selected("time"), ::testing::AllOf(::testing::SizeIs(2), Each(520)));
  // One shift moves one of three cells, which is a third of a pore volume.
  EXPECT_THAT(run.out.report(), HasSubstr("time step 1, cumulative pore volumes 0.333333."));
}

TEST(Advection, WithoutCellsLeavesTheInflowAlone) {
  TestRun run("tracers.txt");
  // The later USE takes the place of the one that ends the sources. Even so, neither of the two
  // shifts may react the stored inflow.
  run.simulate(water("0") + sources("0") + "USE solution 0\nADVECTION\n -shifts 2\n");
  EXPECT_EQ(run.moles_in_solution(0, "Tracer"), 0);
}

}  // namespace
}  // namespace lumivo::testing
