#include <cmath>

#include "transport/inventory.h"
#include "transport/mcd_run.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;

/// Short enough for a single run, in which D t / L^2 is 0.1 for D = 1e-9 m2/s.
const std::string ONE_RUN =
    "TRANSPORT\n -cells 2\n -lengths 0.01\n -shifts 1 0\n -time_step 1e4\n -bcond closed closed\n";

TEST(Multicomponent, ANeutralSpeciesFollowsFicksLawAtItsTemperature) {
  // Stokes-Einstein, with the viscosities 1.002 and 0.890 mPa s.
  for (const auto& [tc, factor] : {std::pair{25.0, 1.0}, {20.0, 293.15 / 298.15 * 0.890 / 1.002}}) {
    TestRun run("tracers.txt");
    run.simulate(sformat("SOLUTION 1\n temp %g\n Tracer 1\nSOLUTION 2\n temp %g\n", tc, tc) +
                 ONE_RUN + " -multi_d true 1e-9 0.25 0 2\n");
    const double expected = 1e-3 * 0.1 * 0.25 * 0.25 * factor;
    EXPECT_NEAR(run.moles_in_solution(2, "Tracer"), expected, 1e-3 * expected);
  }
}

TEST(Multicomponent, AConstantBoundaryIsHalfACellAwayAndStaysAsItIs) {
  TestRun run("tracers.txt");
  run.simulate("SOLUTION 0\n Tracer 1\nSOLUTION 1-2\n" + ONE_RUN +
               " -bcond constant closed\n -multi_d true 1e-9 0.1 0 1\n");
  EXPECT_NEAR(run.moles_in_solution(1, "Tracer"), 2e-5, 1e-9);
  EXPECT_NEAR(run.moles_in_solution(0, "Tracer"), 1e-3, 1e-12);
}

TEST(Multicomponent, ACellBelowThePorosityLimitIsSealed) {
  TestRun run("tracers.txt");
  run.simulate("SOLUTION 1\n Tracer 1\nSOLUTION 2\nUSER_PRINT\n 10 CHANGE_POR(0.01, 2)\n" +
               ONE_RUN + " -multi_d true 1e-9 0.3 0.05 1\n");
  EXPECT_EQ(run.moles_in_solution(2, "Tracer"), 0);
}

TEST(Multicomponent, SubstepsDoNotSlowAFirstOrderZone) {
  for (const std::string substeps : {"1", "5"}) {
    TestRun run("tracers.txt");
    run.simulate(
        "SOLUTION 1\n Tracer 1\nSOLUTION 3\nTRANSPORT\n -cells 1\n -shifts 1 0\n"
        " -stagnant 1 1e-5 0.2 0.2\n -multi_d true\n -time_step 1e4 " +
        substeps + "\n");
    EXPECT_NEAR(run.moles_in_solution(3, "Tracer"), 0.5e-3 * (1 - std::exp(-1.0)), 1e-7);
  }
}

TEST(Multicomponent, CationsCrossClosedPoresThroughTheInterlayers) {
  // A trace of potassium diffuses with its own coefficient, 1.957e-9 m2/s, over the tortuosity.
  TestRun run("tracers.txt");
  run.simulate(
      "SOLUTION 1\n Na 1\n K 1e-4\n Tracer 1\n Cl 1 charge\nSOLUTION 2\n Na 1\n Cl 1\n"
      "EXCHANGE 1\n X 1\n -equil 1\nEXCHANGE 2\n X 1\n -equil 2\nEND\n");
  const double sorbed = moles_in_cell(run, 1, "K") - run.moles_in_solution(1, "K");
  run.simulate(ONE_RUN + " -multi_d true 1e-9 0.01 0.05 1\n -interlayer_d true 0.2 0 4\n");
  const double expected = sorbed * 0.1957 / 4;
  EXPECT_NEAR(moles_in_cell(run, 2, "K"), expected, 1e-3 * expected);
  EXPECT_EQ(run.moles_in_solution(2, "Tracer"), 0);
}

TEST(Multicomponent, ProtonsOnAnExchangerDiffuseAsCations) {
  TestRun run("tracers.txt");
  run.simulate(
      "EXCHANGE_SPECIES\n H+ + X- = HX\n -log_k 1\n"
      "SOLUTION 1\n pH 4\n Na 10\n Cl 10 charge\nSOLUTION 2\n pH 5\n Na 10\n Cl 10 charge\n"
      "EXCHANGE 1\n X 0.1\n -equil 1\nEXCHANGE 2\n X 0.1\n -equil 2\nEND\n");
  Inventory before = inventory_of(run, {2});
  run.simulate(ONE_RUN + " -multi_d true 1e-9 0.01 0.05 1\n -interlayer_d true 0.2 0 40\n");
  Inventory after = inventory_of(run, {2});
  const double sodium_lost = before["Na"] - after["Na"];
  EXPECT_GT(sodium_lost, 1e-5);
  EXPECT_NEAR(after["H"] - before["H"], sodium_lost, 1e-3 * sodium_lost);
}

TEST(Multicomponent, DiffuseLayerWaterConductsByItsViscosity) {
  // 3000 m2 under a layer of 1e-7 m hold 0.3 kg of water.
  for (const double viscosity : {1.0, 3.0}) {
    TestRun run;
    const std::string water = " Na 100\n Cl 100 charge\n";
    std::string problem = "SOLUTION 1\n Si 0.2\n" + water + "SOLUTION 2\n Si 0.1\n" + water;
    for (const int cell : {1, 2}) {
      problem += sformat("SURFACE %d\n Hfo_w 1e-4 600 5\n -donnan 1e-7 viscosity %g\n -equil %d\n",
                         cell, viscosity, cell);
    }
    run.simulate(problem + "END\n");
    const double before = moles_in_cell(run, 2, "Si");
    run.simulate("SOLUTION_SPECIES\n H4SiO4 = H4SiO4\n -dw 1e-9\n" + ONE_RUN +
                 " -multi_d true 1e-9 0.1 0 1\n");
    const double expected = 1e-4 * 0.1 * 0.1 * (1 + 0.3 / viscosity);
    EXPECT_NEAR(moles_in_cell(run, 2, "Si") - before, expected, 0.01 * expected);
  }
}

TEST(Multicomponent, AWithdrawalGoesThroughTheValenceStatesAndStopsAtZero) {
  TestRun run;
  run.simulate("SOLUTION 1\n Fe(2) 0.01\n Fe(3) 0.02\n Ca 0.01\n Mg 0.01\n");
  Solution& solution = *run.entities.solution.bsearch(1);
  const auto withdraw = [&](const std::string& name, double moles, Role role) {
    run.out.clear();
    withdraw_element(run, solution, *run.db.elements.search(name), moles, role);
    return run.moles_in_solution(1, name);
  };
  EXPECT_NEAR(withdraw("Fe", 2.5e-5, Role::donor), 5e-6, 1e-12);
  EXPECT_EQ(withdraw("Mg", run.moles_in_solution(1, "Mg") + 5e-13, Role::donor), 0);
  EXPECT_EQ(run.out.warnings(), "");
  EXPECT_EQ(withdraw("Ca", 2e-5, Role::donor), 0);
  EXPECT_THAT(run.out.warnings(), HasSubstr("added 1.0e-05 moles Ca in cell 1.\n"));
  EXPECT_EQ(withdraw("K", 2e-5, Role::receiver), 0);
  EXPECT_THAT(run.out.warnings(), HasSubstr("added 2.0000e-05 moles K in cell 1\n"));
  EXPECT_EQ(withdraw("Na", -3e-5, Role::receiver), 3e-5);
}

}  // namespace
}  // namespace lumivo::testing
