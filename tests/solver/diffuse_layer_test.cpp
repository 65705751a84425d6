/*
 * Compares surfaces that carry a diffuse layer with double-layer theory. Most tests build an input
 * from a water, a surface and sometimes a reaction, and evaluate BASIC expressions such as the
 * potential, the charge and the contents of the layer. The layer is either integrated over
 * distance (-diffuse_layer) or given one mean potential (-donnan), and the formulas differ
 * accordingly. The last tests work on a run directly, to reach mass balances, numerical
 * derivatives and the ways a calculation fails.
 */
#include <cmath>

#include "solver/diffuse_layer.h"
#include "solver/punching.h"
#include "support/inventory.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;

// At 25 Celsius, as in Dzombak and Morel (1990).
constexpr double THERMAL_VOLTAGE = 0.025691;  // V
constexpr double GOUY_CHAPMAN = 0.1174;       // C/m2 per sqrt(mol/L)
constexpr double DEBYE_LENGTH = 0.3042e-9;    // m at an ionic strength of 1

// One gram at 600 m2 per gram, as in the input that oxide writes; the two must change together.
constexpr double AREA = 600;  // m2, of `oxide`

std::string water(double ph, const std::string& cations) {
  // Chloride is adjusted to balance the charge, which the integrated layer demands of its
  // solution.
  return sformat("SOLUTION 1\npH %g\n%s\nCl 10 charge\n", ph, cations);
}

std::string oxide(const std::string& options) {
  return "SURFACE 1\nHfo_wOH 2e-3 600 1\n-equilibrate 1\n" + options + "\n";
}

/// An invented oxide with three planes; its point of zero charge is at pH 8.
std::string three_plane_oxide(const std::string& options) {
  // The two surface species carry -0.5 and +0.5 and are linked by log K 8, so at pH 8 they are
  // equally abundant and the charge cancels.
  return R"(
SURFACE_MASTER_SPECIES
  Ox_a Ox_aOH-0.5
SURFACE_SPECIES
  Ox_aOH-0.5 = Ox_aOH-0.5
    -cd_music 0 0 0
  Ox_aOH-0.5 + H+ = Ox_aOH2+0.5
    -log_k 8
    -cd_music 1 0 0
SURFACE 1
  Ox_aOH-0.5 2e-3 100 2
  -capacitances 1 4
  -cd_music
  -equilibrate 1
)" + options +
         "\n";
}

const std::string ACID = "REACTION\nHCl 1\n0.02 mmol\n";

TEST(DiffuseLayer, IntegratedExcessesInASymmetricSaltAreThoseOfGouyAndChapman) {
  for (const double ph : {5.0, 7.5, 10.0}) {
    const auto [psi, mu, m_na, m_cl, na, cl, layer_water] =
        evaluate(water(ph, "Na 50") + oxide("-diffuse_layer 1e-8"),
                 {"EDL(\"psi\")", "MU", "MOL(\"Na+\")", "MOL(\"Cl-\")", "EDL(\"Na\")",
                  "EDL(\"Cl\")", "EDL(\"water\")"});
    // The layer holds area times thickness times 1000 kg per m3: 600 * 1e-8 * 1000 = 0.006 kg.
    EXPECT_NEAR(layer_water, AREA * 1e-8 * 1000, 1e-12);
    const double reach = 2 * AREA * DEBYE_LENGTH / std::sqrt(mu) * 1000;  // kg
    const double half = psi / (2 * THERMAL_VOLTAGE);
    // Dividing an amount in the layer by the molality outside gives the kilograms of free solution
    // that would hold as much. Less the layer's own water, that leaves the excess, which theory
    // sets at twice the Debye length times exp(-half) - 1 for a cation and exp(half) - 1 for an
    // anion.
    EXPECT_NEAR((na / m_na - layer_water) / (reach * std::expm1(-half)), 1, 2e-3) << ph;
    EXPECT_NEAR((cl / m_cl - layer_water) / (reach * std::expm1(half)), 1, 2e-3) << ph;
  }
}

TEST(DiffuseLayer, IntegratedLayerFollowsGrahameWhenNewChargesAppear) {
  for (const double ph : {5.0, 10.0}) {
    // The reaction brings Mg+2 into a water that had no ion of charge 2, so the integral needs a
    // term that was not there at the start.
    const auto [psi, sigma, h, na, mg, mg_oh, oh, cl] =
        evaluate(water(ph, "Na 10") + oxide("-diffuse_layer 1e-8") + "REACTION\nMgCl2 1\n1 4 mmol",
                 {"EDL(\"psi\")", "EDL(\"sigma\")", "MOL(\"H+\")", "MOL(\"Na+\")", "MOL(\"Mg+2\")",
                  "MOL(\"MgOH+\")", "MOL(\"OH-\")", "MOL(\"Cl-\")"});
    const double u = psi / THERMAL_VOLTAGE;
    const double sum =
        (h + na + mg_oh) * std::expm1(-u) + mg * std::expm1(-2 * u) + (oh + cl) * std::expm1(u);
    // Grahame's equation gives the square of the charge density, so its sign has to come from the
    // potential.
    EXPECT_NEAR(sigma / std::copysign(GOUY_CHAPMAN / 2 * std::sqrt(sum), psi), 1, 1e-3) << ph;
  }
}

TEST(DiffuseLayer, DonnanLayerHasOnePotentialAndNeutralisesItsSurface) {
  for (const double ph : {5.0, 10.0}) {
    // EDL counts elements, so the MgOH+ in the layer is taken off the magnesium first. That ion
    // has the charge of Na+ and is therefore enriched by the same factor.
    const auto [psi, sigma, mu, na, mg, cl] = evaluate(
        water(ph, "Na 10\nMg 0.01") + oxide("-donnan 2e-9") + ACID,
        {"EDL(\"psi\")", "EDL(\"sigma\")", "MU", "EDL(\"Na\") / EDL(\"water\") / MOL(\"Na+\")",
         "(EDL(\"Mg\") - EDL(\"Na\") / MOL(\"Na+\") * MOL(\"MgOH+\")) / EDL(\"water\") / "
         "MOL(\"Mg+2\")",
         "EDL(\"Cl\") / EDL(\"water\") / MOL(\"Cl-\")"});
    // Under a single potential each ion is enriched by a Boltzmann factor set by its charge. For
    // Na+ and Cl- the factors are inverse, and Mg+2 has the square of that of Na+.
    EXPECT_NEAR(na * cl, 1, 1e-7) << ph;
    EXPECT_NEAR(mg * cl * cl, 1, 1e-7) << ph;
    const double expected = GOUY_CHAPMAN * std::sqrt(mu) * std::sinh(psi / (2 * THERMAL_VOLTAGE));
    EXPECT_NEAR(sigma / expected, 1, 1e-3) << ph;
  }
}

TEST(DiffuseLayer, OnlyCounterIonsAloneBalanceASurfaceOfEitherSign) {
  const std::string options = "-donnan 1e-8\n-only_counter_ions";
  for (const std::string& surface : {oxide(options), three_plane_oxide(options)}) {
    for (const double ph : {6.0, 9.5}) {
      SCOPED_TRACE(surface + std::to_string(ph));
      const auto [charge, na, cl] = evaluate(water(ph, "Na 100") + surface + ACID,
                                             {"EDL(\"charge\")", "EDL(\"Na\")", "EDL(\"Cl\")"});
      EXPECT_EQ(charge > 0, ph < 8);
      // Chloride balances a positive surface and sodium a negative one; the minus sign makes the
      // ratio 1 in both cases.
      EXPECT_NEAR((charge > 0 ? cl : -na) / charge, 1, 1e-3);
      EXPECT_NEAR(charge > 0 ? na : cl, 0, 1e-12);
    }
  }
}

TEST(DiffuseLayer, IntegratedLayerOfOnlyCounterIonsLeavesTheOthersAsInSolution) {
  const auto [charge, na, cl] =
      evaluate(water(6, "Na 100") + oxide("-diffuse_layer 1e-8\n-only_counter_ions"),
               {"EDL(\"charge\")", "EDL(\"Na\") - EDL(\"water\") * MOL(\"Na+\")",
                "EDL(\"Cl\") - EDL(\"water\") * MOL(\"Cl-\")"});
  // Here the co-ion stays at the concentration of the free solution, while in the Donnan layer of
  // the test before it is absent altogether.
  EXPECT_NEAR(na, 0, 1e-12);
  EXPECT_NEAR(cl / charge, 1, 1e-4);
}

TEST(DiffuseLayer, LayerThinnerThanTheDoubleLayerKeepsOnlyATraceOfTheIonsItRepels) {
  // A fresh water's double layer reaches some 10 nm, so a layer of 2 nm has too little water for
  // the deficit of co-ions that the unbounded layer would have.
  for (const double ph : {4.0, 10.0}) {
    for (const char* options : {"-diffuse_layer 2e-9", "-diffuse_layer 5e-9"}) {
      SCOPED_TRACE(std::string(options) + " at pH " + std::to_string(ph));
      const auto [charge, water_held, na, zn, cl, m_na, m_cl] =
          evaluate(water(ph, "Na 1\nZn 0.01") + oxide(options),
                   {"EDL(\"charge\")", "EDL(\"water\")", "EDL(\"Na\")", "EDL(\"Zn\")",
                    "EDL(\"Cl\")", "MOL(\"Na+\")", "MOL(\"Cl-\")"});
      EXPECT_EQ(charge > 0, ph < 8);
      for (const double held : {na, zn, cl}) EXPECT_GE(held, 0);
      // Sodium is repelled by a positive surface and chloride by a negative one. Its amount is
      // turned into the free solution that would hold as much, to be compared with the water of
      // the layer.
      const double repelled = charge > 0 ? na / m_na : cl / m_cl;  // kg of its water
      EXPECT_LT(repelled, 1e-6 * water_held);
    }
  }
}

TEST(DiffuseLayer, ThicknessFollowsTheDebyeLengthUpToItsShareOfTheWater) {
  const auto shares = [](const std::string& options) {
    return evaluate(water(6, "Na 1") + oxide(options) + "REACTION\nNaCl 1\n3 mmol",
                    {"EDL(\"water\")", "TOT(\"water\")", "MU"});
  };
  // The layer lines a cylindrical pore.
  const auto [layer, free, mu] = shares("-donnan debye_lengths 3");
  // A cylinder's volume over its wall area is half its radius, hence the factor 2; the 1000 turns
  // kilograms into m3.
  const double radius = 2 * (layer + free) / 1000 / AREA;
  // The share of the radius that the layer leaves free. Its square is the free share of the
  // volume.
  const double core = 1 - 3 * DEBYE_LENGTH / std::sqrt(mu) / radius;
  EXPECT_NEAR(layer / (layer + free) / (1 - core * core), 1, 1e-3);

  // Three Debye lengths would take nearly 0.9 % of the water at this ionic strength, so the limit
  // of 0.2 % decides.
  const auto limited = shares("-donnan debye_lengths 3 limit 0.002");
  EXPECT_NEAR(limited[0] / (limited[0] + limited[1]), 0.002, 1e-8);
}

TEST(DiffuseLayer, EveryKindConservesMassAndAgreesWithNumericalDerivatives) {
  for (const std::string& surface :
       {oxide("-diffuse_layer 1e-8"), oxide("-donnan 1e-8"), oxide("-donnan debye_lengths 2"),
        oxide("-donnan 1e-8\n-only_counter_ions"), three_plane_oxide("-donnan 1e-8")}) {
    SCOPED_TRACE(surface);
    std::vector<double> ph;
    for (const std::string numerical : {"false", "true"}) {
      TestRun run;
      // USE solution none keeps the water, surface and calcite from reacting yet, so the inventory
      // below is the state before they meet.
      run.simulate(water(6, "Na 20\nO(0) 0.4") + surface +
                   "EQUILIBRIUM_PHASES 1\nCalcite 0 0.01\nUSE solution none\nEND\n");
      Inventory before = cell_inventory(run.entities, 1);
      run.simulate("KNOBS\n-numerical_derivatives " + numerical + R"(
        USE solution 1
        USE surface 1
        USE equilibrium_phases 1
        SAVE solution 2
        SAVE surface 2
        SAVE equilibrium_phases 2
        END)");
      for (const auto& [name, amount] : cell_inventory(run.entities, 2)) {
        EXPECT_NEAR(amount, before[name], 1e-9 * (1 + amount)) << name;
      }
      EXPECT_EQ(run.out.warnings(), "");
      ph.push_back(run.entities.solution.bsearch(2)->ph);
    }
    // The derivatives steer the iterations but do not define the answer, so both ways must end at
    // the same pH.
    EXPECT_NEAR(ph[0], ph[1], 1e-5);
  }
}

TEST(DiffuseLayer, ThreePlanesConvergeWhileThePeCrossesAGap) {
  for (const char* layer : {"", "-donnan 1e-9"}) {
    TestRun run;
    const auto [oxygen] = evaluate(run,
                                   water(9.5, "Na 300\npe -6\nFe(3) 0.001\nS(-2) 0.01") +
                                       three_plane_oxide(layer) + "REACTION\nO2 1\n0.05 mmol",
                                   {"MOL(\"O2\")"});
    // Of the 0.05 mmol O2 added, 0.01 mmol of sulfide uses two each to become sulfate, which
    // leaves 0.03 mmol. The pe must leap from sulfidic to oxic values on the way.
    EXPECT_NEAR(oxygen, 3e-5, 1e-7) << layer;
    EXPECT_EQ(run.out.warnings(), "") << layer;
  }
}

TEST(DiffuseLayer, IntegrationRefusesAChargedSolution) {
  TestRun run;
  // Chloride is not adjusted here, so sodium leaves an excess of positive charge.
  EXPECT_NE(run.try_simulate("SOLUTION 1\npH 5\nNa 5\nCl 1\n" + oxide("-diffuse_layer 1e-8")), 0);
  EXPECT_THAT(run.out.errors(), HasSubstr("Solutions must be charge balanced"));
}

TEST(DiffuseLayer, APotentialBeyondAVoltFailsTheSolutionInsteadOfTheIntegral) {
  TestRun run;
  run.simulate(water(7, "Na 10") + oxide("-diffuse_layer 1e-8\n-only_counter_ions"));
  Unknown& charge = *std::ranges::find(run.model.x, UnknownType::surface_charge, &Unknown::type);
  // The voltage in the warning scales with the temperature, so it is set outright.
  run.model.tk_x = 298.15;
  // F psi / 2RT = la ln 10, and RT/F is 25.69 mV at 25 Celsius.
  for (const double la : {-10.0, 10.0}) {
    // At la = 10 the potential is 2 * 10 * 2.3026 * 25.69 mV, or about 1.18 V.
    charge.master_species().la = la;
    EXPECT_EQ(calc_all_g(run), LayerSettling::out_of_reach) << la;
  }
  EXPECT_THAT(run.out.warnings(), HasSubstr("Hfo ran to 1.18 V"));
}

TEST(DiffuseLayer, GivingUpOnTheExcessesLeavesTheTracesOff) {
  TestRun run;
  run.simulate(water(6, "Na 10") + oxide("-diffuse_layer 1e-8") + "USE solution none\nEND\n");
  // Once the first solve has converged, the limit leaves one pass for the excesses.
  run.hooks.poll_interrupt = [&] {
    if (run.newton.g_iterations == 1) run.knobs.itmax = 1;
  };
  // The hook compares this counter with 1, so a count left by the first input could trigger it too
  // early.
  run.newton.g_iterations = 0;
  EXPECT_NE(run.try_simulate("USE solution 1\nUSE surface 1\n"), 0);
  EXPECT_THAT(run.out.errors(), HasSubstr("Did not converge on g (diffuse layer excess)"));
  EXPECT_THAT(run.out.report(), HasSubstr("Calc_all_g, X["));
  // The failure writes a trace to the report, and the switches for it must be off again
  // afterwards.
  EXPECT_FALSE(run.knobs.debug_model);
  EXPECT_FALSE(run.knobs.debug_diffuse_layer);
}

}  // namespace
}  // namespace lumivo::testing
