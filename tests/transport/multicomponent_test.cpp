/*
 * Runs small multicomponent-diffusion problems through the whole program and compares the moles
 * that reach a neighbouring cell or stagnant zone with closed formulas. Many cases append their
 * own -multi_d line to one shared two-cell input, and an option given again after it, such as
 * -bcond or -time_step, replaces the earlier value. Where the outcome is a difference, a first
 * simulation equilibrates the sorbents, an inventory is taken, and a second simulation on the same
 * TestRun does the transport. The last test leaves transport aside and calls withdraw_element
 * directly.
 */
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
    // The exponent 2 that ends the -multi_d line makes the porosity count twice: 0.1 * 0.25 * 0.25
    // of 1e-3 mol is 6.25e-6 mol at 25 C. At 20 C the factor is 0.873, which leaves 5.46e-6 mol.
    const double expected = 1e-3 * 0.1 * 0.25 * 0.25 * factor;
    EXPECT_NEAR(run.moles_in_solution(2, "Tracer"), expected, 1e-3 * expected);
  }
}

TEST(Multicomponent, AConstantBoundaryIsHalfACellAwayAndStaysAsItIs) {
  TestRun run("tracers.txt");
  run.simulate("SOLUTION 0\n Tracer 1\nSOLUTION 1-2\n" + ONE_RUN +
               " -bcond constant closed\n -multi_d true 1e-9 0.1 0 1\n");
  // Half the distance doubles the flux: 2 * 0.1 * 0.1 of 1e-3 mol is 2e-5 mol.
  EXPECT_NEAR(run.moles_in_solution(1, "Tracer"), 2e-5, 1e-9);
  // The boundary cell supplies that amount without being charged for it.
  EXPECT_NEAR(run.moles_in_solution(0, "Tracer"), 1e-3, 1e-12);
}

// CHANGE_POR lowers cell 2 to a porosity of 0.01, below the limit of 0.05 in the -multi_d line,
// while cell 1 keeps 0.3. One closed side is enough to stop the exchange, and turning interlayer
// diffusion on does not reopen the pores for a neutral tracer.
TEST(Multicomponent, ACellBelowThePorosityLimitIsSealed) {
  for (const std::string interlayers : {"false", "true"}) {
    TestRun run("tracers.txt");
    run.simulate(
        "SOLUTION 1\n Tracer 1\n Na 1\n Cl 1\nSOLUTION 2\n Na 1\n Cl 1\n"
        "USER_PRINT\n 10 CHANGE_POR(0.01, 2)\n" +
        ONE_RUN + " -multi_d true 1e-9 0.3 0.05 1\n -interlayer_d " + interlayers + "\n");
    // The comparison is exact because a sealed interface must move nothing, not merely little.
    EXPECT_EQ(run.moles_in_solution(2, "Tracer"), 0) << interlayers;
  }
}

TEST(Multicomponent, AFirstOrderZoneKeepsItsRateWhateverTheSubstepsAndTheWater) {
  for (const auto& [substeps, kg] : {std::pair{1, 1.0}, {5, 1.0}, {1, 0.2}}) {
    TestRun run("tracers.txt");
    run.simulate(
        sformat("SOLUTION 1\n Tracer 1\n -water %g\nSOLUTION 3\n -water %g\n"
                "TRANSPORT\n -cells 1\n -shifts 1 0\n -stagnant 1 1e-5 0.2 0.2\n -multi_d true\n"
                " -time_step 1e4 %d\n",
                kg, kg, substeps));
    // The exponent is rate * time / (mobile share * immobile porosity) = 1e-5 * 1e4 / (0.5 * 0.2)
    // = 1, so 3.16e-4 mol per kg of water cross. Dividing by kg turns moles into a molality, which
    // must not depend on the water mass.
    EXPECT_NEAR(run.moles_in_solution(3, "Tracer") / kg, 0.5e-3 * (1 - std::exp(-1.0)), 1e-7)
        << substeps << " substeps, " << kg << " kg";
  }
}

TEST(Multicomponent, AnIonEntersACellWithoutItByItsMolalityAsItEntersOneWithATrace) {
  // Bromide, 2.01e-9 m2/s, at 1 mmol/kgw beside none: D por t / L^2 of its molality moves over.
  const double expected = 2.01e-9 * 0.3 * 600 / 1e-4 * 1e-3;
  // The trace of 1e-15 is far too small to change the result, so both runs must agree with the
  // same 3.62e-6 mol per kg. An element that is absent from the receiving cell thus may not take a
  // different path to a different flux.
  for (const std::string trace : {"", " Br 1e-15\n"}) {
    TestRun run;
    run.simulate(
        "SOLUTION 1\n units mmol/kgw\n Na 100\n Cl 99\n Br 1\n"
        "SOLUTION 2\n units mmol/kgw\n Na 100\n Cl 100\n" +
        trace +
        "TRANSPORT\n -cells 2\n -lengths 2*0.01\n -flow_direction diffusion_only\n"
        " -bcond closed closed\n -shifts 1\n -time_step 600\n"
        " -multi_d true 1e-9 0.3 0 1\n");
    const double kg = run.entities.solution.bsearch(2)->mass_water;
    EXPECT_NEAR(run.moles_in_solution(2, "Br") / kg, expected, 2e-3 * expected) << trace;
  }
}

TEST(Multicomponent, AnIonEntersAnEmptyFirstOrderZoneAtTheZonesRate) {
  // An anion of the default coefficient, beside chloride of nearly the same.
  const std::string ion =
      "SOLUTION_MASTER_SPECIES\n Q Q- 0 100 100\nSOLUTION_SPECIES\n Q- = Q-\n -log_k 0\n";
  TestRun run("tracers.txt");
  run.simulate(ion +
               "SOLUTION 1\n units mmol/kgw\n Na 20\n Cl 19\n Q 1\n"
               "SOLUTION 3\n units mmol/kgw\n Na 20\n Cl 20\n"
               "TRANSPORT\n -cells 1\n -shifts 1 0\n -stagnant 1 1e-5 0.2 0.2\n"
               " -multi_d true 2.032e-9\n -time_step 1e4\n");
  // The zone has the same geometry and time as in the tracer test above, so the exponent is again
  // 1 and 3.16e-4 of the 1e-3 mol cross. Q has no coefficient of its own and takes the 2.032e-9 of
  // the -multi_d line.
  const double expected = 0.5e-3 * (1 - std::exp(-1.0));
  EXPECT_NEAR(run.moles_in_solution(3, "Q"), expected, 2e-3 * expected);
}

TEST(Multicomponent, CationsCrossClosedPoresThroughTheInterlayers) {
  // A trace of potassium diffuses with its own coefficient, 1.957e-9 m2/s, over the tortuosity.
  TestRun run("tracers.txt");
  run.simulate(
      "SOLUTION 1\n Na 1\n K 1e-4\n Tracer 1\n Cl 1 charge\nSOLUTION 2\n Na 1\n Cl 1\n"
      "EXCHANGE 1\n X 1\n -equil 1\nEXCHANGE 2\n X 1\n -equil 2\nEND\n");
  // What the cell holds beyond its solution is on the exchanger, and that is the part which can
  // move through the interlayers.
  const double sorbed = moles_in_cell(run, 1, "K") - run.moles_in_solution(1, "K");
  run.simulate(ONE_RUN + " -multi_d true 1e-9 0.01 0.05 1\n -interlayer_d true 0.2 0 4\n");
  // The porosity of 0.01 is below the limit of 0.05, so the pore path is shut. For potassium D t /
  // L^2 is 1.957e-9 * 1e4 / 1e-4 = 0.1957, divided by the tortuosity of 4 at the end of the
  // -interlayer_d line.
  const double expected = sorbed * 0.1957 / 4;
  EXPECT_NEAR(moles_in_cell(run, 2, "K"), expected, 1e-3 * expected);
  // The neutral tracer cannot enter the interlayers, which shows that no potassium came by way of
  // the pores.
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
  // The pores are closed again, so the exchanger is the sole path. Its number of sites is fixed:
  // each proton that arrives must be matched by a sodium ion that leaves.
  const double sodium_lost = before["Na"] - after["Na"];
  // Without this lower bound, a run in which nothing moved would pass the comparison below as 0
  // against 0.
  EXPECT_GT(sodium_lost, 1e-5);
  EXPECT_NEAR(after["H"] - before["H"], sodium_lost, 1e-3 * sodium_lost);
}

/// Two cells with a positive oxide, whose 3000 m2 hold 0.3 kg of water under a layer of 1e-7 m.
/// Answers how much of a trace element crosses, relative to what free water alone would carry.
double diffusion_with_layers(const std::string& element, double dw, const std::string& options) {
  std::string problem = R"(
SURFACE_MASTER_SPECIES
  Silt_a Silt_aOH
SURFACE_SPECIES
  Silt_aOH = Silt_aOH
  Hfo_wOH + H+ = Hfo_wOH2+
    -log_k 7.29
    -cd_music 1 0 0
)";
  // Dividing by the cell number gives 0.02 mmol in cell 1 and 0.01 mmol in cell 2, a difference of
  // 1e-5 mol that the divisor of the result uses.
  for (const int cell : {1, 2}) {
    problem += sformat(
        "SOLUTION %d\n pH 5\n %s %g\n Na 100\n Cl 100 charge\n"
        "SURFACE %d\n Hfo_w 1e-4 600 5\n -equil %d\n -donnan 1e-7 %s\n",
        cell, element, 0.02 / cell, cell, cell, options);
  }
  TestRun run;
  run.simulate(problem + "END\n");
  // The inventory is taken after the surfaces have equilibrated, so it already includes what the
  // diffuse layer holds.
  const double before = moles_in_cell(run, 2, element);
  run.simulate(ONE_RUN + " -time_step 1e3\n -multi_d true 1e-9 0.1 0 1\n");
  // The divisor is Fick's law for the free water: difference, porosity, coefficient, 1e3 s, over
  // the squared length of 0.01 m.
  return (moles_in_cell(run, 2, element) - before) / (1e-5 * 0.1 * dw * 1e3 / 1e-4);
}

// A result of 1.3 is the free water plus the 0.3 kg in the layer. A layer three times as viscous
// adds only 0.3 / 3, hence 1.1. The oxide is positive, so with -only_counter_ions the layer admits
// bromide but not potassium, which stays at 1. The colloid is too little to change the ratio.
TEST(Multicomponent, DiffuseLayerWaterConductsTheIonsThatItAdmitsByItsViscosity) {
  constexpr double DEFAULT_DW = 1e-9, POTASSIUM = 1.96e-9, BROMIDE = 2.01e-9;
  const std::string counter_ions = "\n -only_counter_ions";
  const std::string three_planes = "\n -cd_music\n -capacitances 1 5" + counter_ions;
  const std::string colloid = "\n Silt_a 1e-9 600 1e-6 dw 1e-10";
  const std::tuple<std::string, double, std::string, double> cases[] = {
      {"Si", DEFAULT_DW, "", 1.3},       {"Si", DEFAULT_DW, "viscosity 3", 1.1},
      {"Si", DEFAULT_DW, colloid, 1.3},  {"Br", BROMIDE, counter_ions, 1.3},
      {"K", POTASSIUM, counter_ions, 1}, {"Br", BROMIDE, three_planes, 1.3},
      {"K", POTASSIUM, three_planes, 1},
  };
  for (const auto& [element, dw, options, expected] : cases) {
    EXPECT_NEAR(diffusion_with_layers(element, dw, options), expected, 0.01) << element << options;
  }
}

TEST(Multicomponent, WarnsOnceOfTheSorbentsThatItPassesOver) {
  TestRun run;
  run.simulate(R"(
EXCHANGE_MASTER_SPECIES
  Y Y-
EXCHANGE_SPECIES
  Y- = Y-
  Na+ + Y- = NaY
SURFACE_MASTER_SPECIES
  Silt_a Silt_aOH
SURFACE_SPECIES
  Silt_aOH = Silt_aOH
SOLUTION 1-2
  Na 10
  Cl 10
EXCHANGE 1-2
  NaX 0.01
  NaY 0.01
SURFACE 1-2
  Silt_a 1e-4 600 1
  Hfo_w 1e-4 600 1
  -donnan 1e-9
  -equil 1
END
)" + ONE_RUN + " -shifts 2\n -multi_d true\n -interlayer_d true\n");
  const std::string warnings = run.out.warnings();
  for (const char* text : {"MCD found more than 1 exchanger, uses X for interlayer diffusion.",
                           "with a DDL,\n\t uses the 1st in alphabetical order: Hfo."}) {
    EXPECT_THAT(warnings, HasSubstr(text));
    // Two shifts meet the same sorbents, so equal first and last positions prove that the warning
    // was not repeated.
    EXPECT_EQ(warnings.find(text), warnings.rfind(text));
  }
}

TEST(Multicomponent, AWithdrawalGoesThroughTheValenceStatesAndStopsAtZero) {
  TestRun run;
  run.simulate("SOLUTION 1\n Fe(2) 0.01\n Fe(3) 0.02\n Ca 0.01\n Mg 0.01\n");
  Solution& solution = *run.entities.solution.bsearch(1);
  const auto withdraw = [&](const std::string& name, double moles, Role role) {
    // Clearing the output first ties any warning to the one call under test.
    run.out.clear();
    withdraw_element(run, solution, *run.db.elements.search(name), moles, role);
    return run.moles_in_solution(1, name);
  };
  // The solution holds 1e-5 mol of Fe(2) and 2e-5 mol of Fe(3). Taking 2.5e-5 exceeds either state
  // alone and must leave 5e-6 in total.
  EXPECT_NEAR(withdraw("Fe", 2.5e-5, Role::donor), 5e-6, 1e-12);
  // An overdraft of 5e-13 mol counts as rounding: the total becomes exactly zero and no warning is
  // given.
  EXPECT_EQ(withdraw("Mg", run.moles_in_solution(1, "Mg") + 5e-13, Role::donor), 0);
  EXPECT_EQ(run.out.warnings(), "");
  // Only 1e-5 mol of Ca is there, so the missing 1e-5 is reported and the total stops at zero. For
  // K, which is absent, the whole 2e-5 is missing.
  EXPECT_EQ(withdraw("Ca", 2e-5, Role::donor), 0);
  EXPECT_THAT(run.out.warnings(), HasSubstr("added 1.0e-05 moles Ca in cell 1.\n"));
  EXPECT_EQ(withdraw("K", 2e-5, Role::receiver), 0);
  EXPECT_THAT(run.out.warnings(), HasSubstr("added 2.0000e-05 moles K in cell 1\n"));
  // A negative withdrawal is a deposit, and it also works for an element that the solution did not
  // hold.
  EXPECT_EQ(withdraw("Na", -3e-5, Role::receiver), 3e-5);
}

}  // namespace
}  // namespace lumivo::testing
