/*
 * Checks the Pitzer and SIT activity models, first through their coefficients and then through the
 * solver that uses them. Most tests run a short input on a chosen database and compare the species
 * and model state left behind with a formula worked out by hand, so they must read that state
 * before the next simulate call. Others need no formula: they test thermodynamic consistency, mass
 * balance, or equality between two runs. Helpers supply the input for a single water, the
 * Debye-Hückel term and invented solutes whose parameters are under the test's control.
 */
#include <cmath>

#include "solver/brine_models.h"
#include "solver/queries.h"
#include "support/test_run.h"
#include "util/numbers.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The osmotic Debye-Hückel slope at 25 Celsius. Some tests compare to 1e-6, so the solver must
// arrive at this very value there, and expectations built on it do not hold for warmer waters.
constexpr double A_PHI = 0.392;

// Three inert neutral solutes and a trivalent cation.
const std::string MORE_SOLUTES = R"(
SOLUTION_MASTER_SPECIES
  Aa Aa 0 60 60; Bb Bb 0 60 60; Cc Cc 0 60 60; La La+3 0 139 139
SOLUTION_SPECIES
  Aa = Aa; -log_k 0; Bb = Bb; -log_k 0; Cc = Cc; -log_k 0; La+3 = La+3; -log_k 0
)";

std::string solution(const std::string& molalities) {
  // The closing END makes the water be calculated at once, so several of these can be chained in
  // one input. They share the number 1, so a later one takes the place of the one before.
  return "\nSOLUTION 1; -units mol/kgw; " + molalities + "\nEND\n";
}

// Species hold the base 10 logarithm of their coefficient, while the formulas here use natural
// logarithms. The value is that of the last water calculated.
double ln_gamma(TestRun& run, const char* species) { return run.db.s_search(species)->lg * LOG_10; }

double debye_huckel(double mu) {
  // This is the term for a single charge. Callers multiply it by the square of an ion's charge, or
  // for a salt by the product of both charges, such as 4 for Sr+2 and 6 for La+3 with SO4-2.
  const double s = std::sqrt(mu);
  return -A_PHI * (s / (1 + 1.2 * s) + 2 / 1.2 * std::log(1 + 1.2 * s));
}

/// What b1 or b2 is multiplied by in the mean coefficient of a single salt.
double b_gamma_factor(double x) { return 2 * (1 - (1 + x - x * x / 2) * std::exp(-x)) / (x * x); }

/// Raises each molality in turn: sum(m d ln gamma) must equal d((phi - 1) sum(m)).
void expect_gibbs_duhem(TestRun& run, void (*activity_model)(System&)) {
  std::vector<Species*> solutes;
  for (Species* species : run.model.s_x) {
    // The field lm is a base 10 logarithm, so this keeps solutes above 1 mmol per kg.
    if (species->is_solute() && species->lm > -3) solutes.push_back(species);
  }
  // Guards against a mixture that speciates into too few solutes to exercise the mixing terms.
  ASSERT_GE(solutes.size(), 4U);
  for (Species* varied : solutes) {
    const double step = 1e-5;
    double gamma_side = 0;
    double osmotic_side = 0;
    // One pass above and one below the starting molality make a central difference, in which
    // errors of the first order in the step cancel.
    for (const double side : {1, -1}) {
      varied->lm += side * step;
      activity_model(run);
      for (const Species* solute : solutes) {
        // The osmotic sum is taken while the molality is still moved, because the sum over all
        // solutes is itself part of what changes.
        osmotic_side += side * (run.model.COSMOT - 1) * under(solute->lm);
      }
      varied->lm -= side * step;
      for (const Species* solute : solutes) {
        // By now the molality is back at its start, but the coefficients are still those of the
        // moved state because the model has not run again. The identity needs just that: unmoved
        // weights on moved coefficients. Restoring the molality after this loop would spoil the
        // check.
        gamma_side += side * under(solute->lm) * solute->pitzer_lg * LOG_10;
      }
    }
    // The two sides lie 2 * step apart, so both quotients are twice the derivative; the comparison
    // holds because they share that factor.
    EXPECT_NEAR(gamma_side / step, osmotic_side / step, 1e-5) << varied->name.view();
  }
}

TEST(Pitzer, AMixtureWithEveryKindOfTermSatisfiesGibbsDuhem) {
  TestRun run("brines.txt");
  // Cations of charge 1, 2 and 3 meet two anions and two neutral solutes, so like and unlike
  // charges mix and each neutral parameter given here has its species present.
  run.simulate(
      MORE_SOLUTES + R"(PITZER; -macinnes false
    -lamda; Aa Na+ 0.1; Aa Aa -0.02; Bb SO4-2 0.07
    -zeta; Aa Na+ Cl- -0.01
    -eta; Bb Na+ K+ 0.02
    -mu; Aa Aa Aa 0.003; Aa Aa Na+ -0.004; Aa Bb Cl- 0.005
    -b2; La+3 SO4-2 -100)" +
      solution("-temp 40; Na 2; K 0.4; Mg 0.6; Ca 0.1; La 0.1; Cl 3.1; S 0.5; Aa 1; Bb 0.5"));
  expect_gibbs_duhem(run, pitzer);
}

// Divalent metals that no water holds, whose names place them and their complexes among the ions
// of the water, both cations and anions.
std::string unused_metals() {
  std::string masters = "SOLUTION_MASTER_SPECIES\n";
  std::string species = "SOLUTION_SPECIES\n";
  for (const char* m : {"Ka", "Kz", "Ma", "Mz", "Na", "Nz", "Sa", "Cz"}) {
    const std::string metal = std::string(m) + "q";
    masters += sformat("%s %s+2 0 %s 50\n", metal, metal, metal);
    // Each metal adds species of charge +2, +1, -1 and 0, so the unused entries fall among
    // cations, anions and neutral species alike.
    species += sformat("%s+2 = %s+2; -log_k 0\n", metal, metal);
    species += sformat("%s+2 + Cl- = %sCl+; -log_k 0.3\n", metal, metal);
    species += sformat("%s+2 + 3Cl- = %sCl3-; -log_k -0.4\n", metal, metal);
    species += sformat("%s+2 + SO4-2 = %sSO4; -log_k 2.1\n", metal, metal);
  }
  return masters + species;
}

TEST(Brine, SpeciesThatNoWaterHoldsChangeNoCoefficient) {
  // A speciation, a reaction, and a mix of a saved water that brings its coefficients along.
  const auto problem = [](bool phases) {
    return sformat(R"(
      SOLUTION 1; -units mol/kgw; -temp 40; Na 2; K 0.4; Mg 0.6; Ca 0.02; Cl 3.6 charge; S 0.02
      %s
      SAVE solution 2
      END
      SOLUTION 3; -units mol/kgw; Na 1; Cl 1
      MIX 1; 2 0.5; 3 0.5
      %s
      END)",
                   phases ? "EQUILIBRIUM_PHASES 1; Gypsum 0 0.1" : "REACTION 1; NaCl; 0.1",
                   phases ? "EQUILIBRIUM_PHASES 1; Gypsum 0 0.1; Halite 0 0" : "");
  };
  for (const char* database : {"brines.txt", "sit.txt"}) {
    SCOPED_TRACE(database);
    // With brines.txt the steps involve minerals; with sit.txt a NaCl reaction stands in their
    // place.
    const bool phases = std::string(database) == "brines.txt";
    TestRun plain(database);
    TestRun larger(database);
    plain.simulate(problem(phases));
    larger.simulate(unused_metals() + problem(phases));
    for (const char* species : {"Na+", "K+", "Mg+2", "Ca+2", "Cl-", "SO4-2", "CaSO4", "MgOH+"}) {
      if (!plain.db.s_search(species)) continue;
      // Equality is exact on purpose: absent species may not even alter the order in which terms
      // are added, for that could change the last digits.
      EXPECT_EQ(plain.db.s_search(species)->lg, larger.db.s_search(species)->lg) << species;
      EXPECT_EQ(plain.db.s_search(species)->lm, larger.db.s_search(species)->lm) << species;
    }
    EXPECT_EQ(plain.model.ph_x, larger.model.ph_x);
  }
}

TEST(Sit, AMixtureSatisfiesGibbsDuhem) {
  TestRun run("sit.txt");
  run.simulate(solution("-temp 60; Na 1; K 0.4; Mg 0.3; Cl 1.4; S 0.3"));
  // The helper reads COSMOT and pitzer_lg whichever model it is given, so sit has to fill the same
  // fields as pitzer.
  expect_gibbs_duhem(run, sit);
}

// The charge balance is held to a share of the ionic strength of the molalities being solved, not
// of the one at which the coefficients were last evaluated, which for a dissolving mineral lags far
// behind.
TEST(Pitzer, ConvergesUnderATightToleranceFromAnyWater) {
  for (const char* database : {"brines.txt", "sit.txt"}) {
    // The first water has next to no ionic strength, while halite takes it to about 6 molal, so
    // the coefficients change greatly on the way to equilibrium.
    for (const char* water : {"", "Na 100\nCl 100", "K 1\nCl 1"}) {
      for (const char* mineral : {"Gypsum", "Halite", "Sylvite"}) {
        SCOPED_TRACE(sformat("%s, %s, %s", database, water, mineral));
        TestRun run(database);
        if (!run.db.phase_bsearch(mineral)) continue;
        run.simulate(
            sformat("KNOBS\n-convergence_tolerance 1e-12\nSOLUTION 1\n%s\nEND\nUSE solution 1\n"
                    "EQUILIBRIUM_PHASES 1\n%s 0 10",
                    water, mineral));
        EXPECT_THAT(run.out.warnings(), Not(HasSubstr("Maximum iterations")));
        // Ten moles are more than a kilogram of water dissolves of any of the three minerals, so
        // some is left and the index must end at zero.
        EXPECT_NEAR(saturation_index(run.msg, run.db.phase_bsearch(mineral), mineral), 0, 1e-10);
      }
    }
  }
}

TEST(Pitzer, GivesTheMeasuredCoefficientsOfSingleSalts) {
  // Robinson and Stokes (1959), Electrolyte Solutions, appendix 8.10.
  const struct {
    const char* salt;
    const char* cation;
    int chlorides;
    double gamma;
    double phi;
  } cases[] = {
      {"Na 1; Cl 1", "Na+", 1, 0.657, 0.936},
      {"Na 5; Cl 5", "Na+", 1, 0.874, 1.192},
      {"K 3; Cl 3", "K+", 1, 0.569, 0.937},
      {"Ca 1; Cl 2", "Ca+2", 2, 0.500, 1.046},
  };
  for (const auto& c : cases) {
    TestRun run("brines.txt");
    run.simulate(solution(c.salt));
    // The mean coefficient of a salt can be measured, unlike that of one ion, and does not depend
    // on the scale chosen for single ions. For CaCl2 it is the exponential of (ln Ca + 2 ln Cl) /
    // 3.
    const double sum = ln_gamma(run, c.cation) + c.chlorides * ln_gamma(run, "Cl-");
    EXPECT_NEAR(std::exp(sum / (1 + c.chlorides)), c.gamma, 0.005) << c.salt;
    EXPECT_NEAR(run.model.COSMOT, c.phi, 0.004) << c.salt;
  }
}

TEST(BrineParameters, FollowTheTemperatureWithASixthTermUnderPitzerOnly) {
  const double t = 348.15, tr = 298.15;
  // At 75 Celsius the five terms come to about 0.0507, against 0.01 at 25 where all but the first
  // vanish. The sixth takes off another 0.018, far more than the tolerance, so leaving it out or
  // applying it under SIT would show.
  const double five_terms = 0.01 + 20 * (1 / t - 1 / tr) + 0.3 * std::log(t / tr) +
                            4e-4 * (t - tr) - 5e-7 * (t * t - tr * tr);
  const std::string parameter = "; Aa Bb 0.01 20 0.3 4e-4 -5e-7 6000";
  // The first water is at 25 Celsius and the second at 75, so parameters already evaluated have to
  // be evaluated again.
  const std::string waters = solution("Aa 1; Bb 1") + solution("-temp 75; Aa 1; Bb 1");

  TestRun pitzer_run("brines.txt");
  pitzer_run.simulate(MORE_SOLUTES + "PITZER; -lamda" + parameter + waters);
  // Pitzer counts a pair of neutral solutes twice and works in natural logarithms. SIT counts it
  // once and in base 10, hence the factor LOG_10 below. Bb is 1 molal in both.
  EXPECT_NEAR(ln_gamma(pitzer_run, "Aa"), 2 * (five_terms + 6000 * (1 / (t * t) - 1 / (tr * tr))),
              1e-6);
  TestRun sit_run("sit.txt");
  sit_run.simulate(MORE_SOLUTES + "SIT; -epsilon" + parameter + waters);
  EXPECT_NEAR(ln_gamma(sit_run, "Aa"), five_terms * LOG_10, 1e-6);
}

TEST(Pitzer, NeutralTermsCountEveryOrderOfTheirSpecies) {
  // The factor is the number of orders in which the species can be written. With Aa Bb Aa,
  // differentiating 3 mu a a b by a gives 6 * 0.01 * 2 * 3 = 0.36; with Bb Bb Aa it is 3 * 0.01 *
  // 3 * 3 = 0.27. A zeta term counts once, and a parameter whose partner is not in the water adds
  // nothing.
  const struct {
    const char* parameter;
    double ln_gamma_aa;  // with 2 molal Aa, 3 molal Bb and 0.5 molal Cc
  } cases[] = {
      {"-lamda; Aa Aa 0.01", 2 * 0.01 * 2},     {"-lamda; Aa Bb 0.01", 2 * 0.01 * 3},
      {"-mu; Aa Aa Aa 0.01", 3 * 0.01 * 2 * 2}, {"-mu; Aa Bb Aa 0.01", 6 * 0.01 * 2 * 3},
      {"-mu; Bb Bb Aa 0.01", 3 * 0.01 * 3 * 3}, {"-mu; Aa Bb Cc 0.01", 6 * 0.01 * 3 * 0.5},
      {"-zeta; Aa Bb Cc 0.01", 0.01 * 3 * 0.5}, {"-lamda; Aa La+3 5", 0},
  };
  for (const auto& c : cases) {
    TestRun run("brines.txt");
    run.simulate(MORE_SOLUTES + "PITZER; " + c.parameter + solution("Aa 2; Bb 3; Cc 0.5"));
    EXPECT_NEAR(ln_gamma(run, "Aa"), c.ln_gamma_aa, 1e-6) << c.parameter;
  }
}

TEST(Pitzer, AlphaFollowsTheChargeTypeUnlessItIsGiven) {
  // 0.01 molal La2(SO4)3 has I = 0.15, and ln gamma(mean) = 6 f + 2.4 m B.
  const double s = std::sqrt(0.15);
  // The second case names the anion first and keeps the default alphas of 2 and 50; with the
  // cation first, the given ones apply. An alpha left out is 0, where b_gamma_factor would divide
  // zero by zero, so its limit of 2 is written out.
  const struct {
    const char* alphas;
    double b;
  } cases[] = {
      {"", 3 * b_gamma_factor(2 * s) - 40 * b_gamma_factor(50 * s)},
      {"-alphas; SO4-2 La+3 1 9", 3 * b_gamma_factor(2 * s) - 40 * b_gamma_factor(50 * s)},
      {"-alphas; La+3 SO4-2 1 9", 3 * b_gamma_factor(s) - 40 * b_gamma_factor(9 * s)},
      {"-alphas; La+3 SO4-2 1", 3 * b_gamma_factor(s) - 40 * 2},  // alpha 0 acts like b0
  };
  for (const auto& c : cases) {
    TestRun run("brines.txt");
    run.simulate(MORE_SOLUTES + "PITZER; -b1; La+3 SO4-2 3; -b2; La+3 SO4-2 -40\n" + c.alphas +
                 solution("La 0.02; S 0.03"));
    // One formula unit gives 2 La+3 and 3 SO4-2, hence the division by 5. The 2.4 below is 2 * 2 *
    // 3 / 5.
    const double mean = (2 * ln_gamma(run, "La+3") + 3 * ln_gamma(run, "SO4-2")) / 5;
    EXPECT_NEAR(mean, 6 * debye_huckel(0.15) + 2.4 * 0.01 * c.b, 1e-4) << c.alphas;
  }
}

TEST(Pitzer, OnTheMacInnesScaleChlorideHasTheCoefficientOfKCl) {
  // The MacInnes scale takes KCl at the same ionic strength. Mg 1 and Cl 2 give (4 + 2) / 2 = 3,
  // so this is the mean coefficient of 3 molal KCl; its third parameter is negative, hence the
  // minus sign.
  const double kcl = debye_huckel(3) +
                     3 * (2 * 0.04835 + 0.2122 * b_gamma_factor(2 * std::sqrt(3))) -
                     1.5 * 9 * 0.00084;
  TestRun run("brines.txt");
  run.simulate(solution("Mg 1; Cl 2"));
  EXPECT_NEAR(ln_gamma(run, "Cl-"), kcl, 1e-5);

  // The scale is the same without any chloride as with a trace of it.
  run.simulate(solution("Na 2; S 1; Cl 1e-9"));
  const double with_trace = ln_gamma(run, "Na+");
  run.simulate(solution("Na 2; S 1"));
  EXPECT_NEAR(ln_gamma(run, "Na+"), with_trace, 1e-6);

  // With the scale off, the formulas treat both ions of a pure 1-1 salt alike, so their
  // coefficients coincide.
  run.simulate("PITZER; -m f" + solution("Na 1; Cl 1"));
  EXPECT_NEAR(ln_gamma(run, "Na+"), ln_gamma(run, "Cl-"), 1e-6);
}

TEST(Pitzer, WithoutParametersOrMixingTermsOnlyDebyeHuckelIsLeft) {
  TestRun run;
  // Ionic strength is (0.5 + 4 * 0.5 + 1.5) / 2 = 2 and the molalities add up to 2.5; the
  // expressions below use both. Without the option, K+ and Sr+2 would still add a mixing term for
  // their unlike charges.
  run.simulate("PITZER; -use_etheta false" + solution("K 0.5; Sr 0.5; Br 1.5"));
  EXPECT_THAT(run.out.warnings(), HasSubstr("No KCl interaction parameters"));
  EXPECT_NEAR(ln_gamma(run, "Sr+2"), 4 * debye_huckel(2), 1e-5);
  const double phi = 1 - 2 * A_PHI * std::pow(2, 1.5) / ((1 + 1.2 * std::sqrt(2)) * 2.5);
  EXPECT_NEAR(run.model.COSMOT, phi, 1e-6);
  // The logarithm of water activity is minus phi times the sum of molalities over the moles of
  // water in a kilogram. With phi near 0.671 the activity is about 0.970.
  EXPECT_NEAR(run.model.ah2o_x, std::exp(-phi * 2.5 / WATER_MOLES_PER_KG), 2e-7);
}

TEST(Pitzer, ALaterBlockReplacesAParameterAtTheSameTemperature) {
  TestRun run("brines.txt");
  run.simulate(solution("Na 1; Cl 1"));
  const double before = run.model.COSMOT;
  // Of the two full lines the later counts, and those lacking a value or a species change nothing.
  // At 1 molal, phi rises by as much as b0, here from 0.0765 to 0.1765. The temperature has not
  // changed since the first water, so the new value must be taken up regardless.
  run.simulate("PITZER; -b0; Na+ Cl- 9; Na+ Cl- 0.1765 word 5; Na+ Cl-; Na+ 7" +
               solution("Na 1; Cl 1"));
  EXPECT_NEAR(run.model.COSMOT - before, 0.1, 1e-6);
}

TEST(Sit, ABlockByItselfTakesEffect) {
  TestRun run("sit.txt");
  run.simulate(solution("K 2; Cl 2"));
  run.simulate("SIT; -epsilon; K+ Cl- 7; K+ Cl- 0.02; -epsilon1; K+ Cl- 0.01" +
               solution("K 2; Cl 2"));
  const double s = std::sqrt(2);
  // The interaction part is (0.02 + 0.01 * 2) * 2 = 0.08: epsilon1 is multiplied by the ionic
  // strength, and the sum by the chloride molality, both of which are 2.
  EXPECT_NEAR(run.db.s_search("K+")->lg,
              -3 * A_PHI / LOG_10 * s / (1 + 1.5 * s) + (0.02 + 0.01 * 2) * 2, 1e-6);
}

TEST(BrineInput, MistakesAreReported) {
  // A parameter line needs an option before it that says which kind it is. In the second case
  // -redox ends the -b0 list, so the line after it belongs to nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"PITZER; Na+ Cl- 1", "Unknown input in PITZER keyword."},
      {"PITZER; -b0; -redox false; Na+ Cl- 1", "Unknown input in PITZER keyword."},
      {"SIT; -b0", "Unknown input in SIT keyword."},
      {"PITZER; -b0; Na+ Br- 1", "not defined in SOLUTION_SPECIES, Br-"},
      {"PITZER; -p; Na+ K+ Br- 1", "not defined in SOLUTION_SPECIES, Br-"},
      {"SIT; SOLUTION 1", "Cannot use PITZER and SIT data blocks in same run"},
      {"SOLUTION 1; -temp -280", "In subroutine DFIND"},
  };
  for (const auto& [input, message] : cases) {
    TestRun run("brines.txt");
    EXPECT_GT(run.try_simulate(input), 0) << input;
    EXPECT_THAT(run.out.errors(), HasSubstr(message));
  }
}

TEST(BrineSolver, ABrineEvaporatesThroughGypsumToHalite) {
  TestRun run("brines.txt");
  run.simulate(R"(
    SOLUTION 1; -units mol/kgw; Na 0.48; K 0.01; Mg 0.055; Ca 0.011; Cl 0.564; S 0.029
    EQUILIBRIUM_PHASES; Gypsum 0 0; Halite 0 0
    REACTION; H2O -1; 20 35 45 48 50 52 53 54 moles
    SELECTED_OUTPUT; -high_precision; -water; -totals Na Ca
      -equilibrium_phases Gypsum Halite; -saturation_indices Gypsum Halite)");
  const auto gypsum = run.selected("Gypsum"), halite = run.selected("Halite");
  const auto water = run.selected("mass_H2O"), na = run.selected("Na"), ca = run.selected("Ca");
  // One row for the initial water and one for each of the eight steps; the loop leaves out the
  // first.
  ASSERT_EQ(gypsum.size(), 9U);
  // The steps straddle both thresholds: 35 moles removed leave about 0.37 kg of water and 45 leave
  // 0.19, then 50 leave 0.10 and 52 leave 0.06. At every step, what is dissolved plus what has
  // precipitated must equal the amount at the start.
  for (std::size_t i = 1; i < gypsum.size(); ++i) {
    EXPECT_NEAR(na[i] * water[i] + halite[i], 0.48, 1e-7);
    EXPECT_NEAR(ca[i] * water[i] + gypsum[i], 0.011, 1e-9);
    // Sea water gives gypsum at about 4 times its concentration, and halite at about 11 times.
    EXPECT_EQ(gypsum[i] > 0, water[i] < 1 / 4.0) << i;
    EXPECT_EQ(halite[i] > 0, water[i] < 1 / 11.0) << i;
  }
  EXPECT_NEAR(run.selected("si_Gypsum").back(), 0, 1e-4);
  EXPECT_NEAR(run.selected("si_Halite").back(), 0, 1e-4);
  EXPECT_EQ(run.out.warnings(), "");
}

TEST(BrineSolver, AnUndersaturatedPhaseDissolvesEntirely) {
  TestRun run("brines.txt");
  // The amounts run from 3 moles down to 1e-14, and all must go into solution without a warning.
  run.simulate(R"(KNOBS; -delay_mass_water
    SOLUTION 1; EQUILIBRIUM_PHASES; Halite 0 3; Sylvite 0 1e-14; Gypsum 0 0.01; SAVE solution 2)");
  EXPECT_NEAR(run.moles_in_solution(2, "Na"), 3, 1e-7);
  EXPECT_NEAR(run.moles_in_solution(2, "Ca"), 0.01, 1e-9);
  EXPECT_EQ(run.out.warnings(), "");
  EXPECT_FALSE(run.knobs.mass_water_switch);
}

TEST(BrineSolver, AFailureLeavesTheWaterSwitchAsItWas) {
  TestRun run("brines.txt");
  // A single iteration cannot solve this brine, so the run ends through its failure path.
  EXPECT_GT(run.try_simulate("KNOBS; -delay_mass_water; -iterations 1" + solution("Mg 3; Cl 6")),
            0);
  EXPECT_THAT(run.out.warnings(), HasSubstr("iterations exceeded, 1"));
  EXPECT_FALSE(run.knobs.mass_water_switch);
}

TEST(BrineSolver, TheActivityOfWaterConvergesFromBelow) {
  // Only the osmotic sum changes with the neutral solute, whose own coefficient stays 1.
  TestRun run("brines.txt");
  // Taking 4 of the 5 moles of Aa away raises the water activity from about 0.914 to 0.982, so the
  // solver starts below the answer.
  run.simulate(MORE_SOLUTES + solution("Aa 5") + "USE solution 1; REACTION; Aa -1; 4");
  EXPECT_NEAR(run.model.ah2o_x, std::exp(-1 / WATER_MOLES_PER_KG), 1e-5);
}

TEST(BrineSolver, RedoxIsSolvedUnderSitAndOnRequestUnderPitzer) {
  for (const char* block : {"SIT", "PITZER; -redox"}) {
    TestRun run;
    run.simulate(std::string(block) + "\nSOLUTION 1; -units mol/kgw; Na 1; Cl 1\n" +
                 "EQUILIBRIUM_PHASES; O2(g) -0.7");
    // The gas dissolves with log K -2.89 and is held at -0.7, which fixes the activity of O2 at
    // 10^-3.59.
    EXPECT_NEAR(run.db.s_o2->lm + run.db.s_o2->lg, -2.89 - 0.7, 1e-6) << block;
    // Four electrons and four protons go with each O2, so pH + pe is a quarter of log K plus log
    // activity, or 20.6. Water activity is left out, which the wider tolerance allows for.
    EXPECT_NEAR(run.model.ph_x + run.model.solution_pe_x, (85.99 - 3.59) / 4, 0.02) << block;
  }
}

TEST(BrineSolver, ExchangeAndSurfaceSpeciesKeepTheirMassAction) {
  for (const bool with_gammas : {true, false}) {
    TestRun run;
    run.simulate(std::string("SIT; -epsilon; Na+ Cl- 0.1; K+ Cl- -0.1\n") +
                 "SOLUTION 1; -units mol/kgw; Na 1; K 0.1; Cl 1.1\n" +
                 "SURFACE 1; Hfo_w 0.001 600 1; -equilibrate 1; -no_edl\n" +
                 "EXCHANGE 1; X 0.01; -equilibrate 1; -pitzer_exchange_gammas " +
                 (with_gammas ? "true" : "false"));
    const auto moles = [&](const char* name) { return run.db.s_search(name)->moles; };
    // SIT makes the coefficients of K+ and Na+ differ by a factor 10^((-0.1 - 0.1) * 1.1), about
    // 0.60. When the exchange species take over the coefficients of their ions, the factor cancels
    // from KX / NaX.
    const double gamma_ratio = with_gammas ? 1 : std::pow(10, -0.2 * 1.1);
    EXPECT_NEAR(moles("KX") / moles("NaX"), std::pow(10, 0.7) * 0.1 * gamma_ratio, 1e-5);
    // With -no_edl no potential enters, so the ratio of the two surface species depends on log K
    // and pH alone.
    EXPECT_NEAR(std::log10(moles("Hfo_wOH2+") / moles("Hfo_wOH")), 7.29 - run.model.ph_x, 1e-6);
  }
}

}  // namespace
}  // namespace lumivo::testing
