/*
 * Feeds small input texts to whole runs and compares what they punch, store or report with values
 * worked out by hand, from log K and rewritten reactions to refused definitions and entities
 * copied over a range. Several texts hold more than one simulation, parted by END, so that what
 * was tidied for one must still hold in the next. Differences of activities such as LA("KCl") -
 * LA("K+") - LA("Cl-") read back the log K at which tidying arrived. Refused input is judged by
 * its error count and by a fragment of the message.
 */
#include <cmath>

#include "prep/log_k.h"
#include "punched.h"
#include "support/files.h"

namespace lumivo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Plummer & Busenberg (1982) tabulate -8.411 at 10 C, -8.480 at 25 C and -8.760 at 60 C.
TEST(LogK, OfCalciteIsThePublishedOne) {
  const TestRun run;
  const Logk& calcite = run.db.phase_bsearch("Calcite")->rxn.logk;
  EXPECT_NEAR(k_calc(calcite, 283.15), -8.411, 1e-3);
  EXPECT_NEAR(k_calc(calcite, 298.15), -8.480, 1e-3);
  EXPECT_NEAR(k_calc(calcite, 333.15), -8.760, 2e-3);
}

TEST(LogK, AddsNamedExpressionsOnceWhateverTheirOrderAndCase) {
  // Outer names INNER before Inner is defined and in other letters, so names can be resolved only
  // once the whole block is read, and without regard to case. The NAMED_EXPRESSIONS block after
  // END has the database tidied again, which must not add the expressions a second time.
  const auto log_k =
      punched(R"(
    NAMED_EXPRESSIONS
      Outer
        -log_k 1
        -add_logk INNER 2
      Inner
        -log_k 0.25
        -delta_h 10
      Analytic
        -log_k 99
        -analytical_expression 1 0.01 100 2 1e4 1e-6
    SOLUTION_SPECIES
      K+ + Cl- = KCl
        -log_k -3
        -add_logk outer 0.5
        -add_constant 0.125
    PHASES
      Salt
        KCl = K+ + Cl-
        -log_k 0.5
        -add_logk Analytic -1
    END
    NAMED_EXPRESSIONS
      Other
        -log_k 1
    SOLUTION 1
      temp 76.85
      K 1
      Cl 1
  )",
              {R"(LA("KCl") - LA("K+") - LA("Cl-"))", R"(LA("K+") + LA("Cl-") - SI("Salt"))"});
  const double t = 350;
  const double heating = 10 / (R_KJ * std::log(10)) * (1 / T_REFERENCE - 1 / t);
  // Without the enthalpy term this is -3 + 0.5 * (1 + 2 * 0.25) + 0.125 = -2.125. Inner's enthalpy
  // counts 0.5 * 2 = 1 time, as factors multiply along the chain.
  EXPECT_NEAR(log_k[0], -3 + 0.5 * (1 + 2 * (0.25 + heating)) + 0.125, 1e-9);
  // The -log_k 99 of Analytic is absent here because its analytical expression takes precedence.
  // SI is the log of the activity product less log K, so the punched difference is the log K of
  // Salt itself.
  EXPECT_NEAR(log_k[1],
              0.5 - (1 + 0.01 * t + 100 / t + 2 * std::log10(t) + 1e4 / (t * t) + 1e-6 * t * t),
              1e-9);
}

// A6 T^2 with A6 = 1.5e303 is 1.33e308 at 298.15 K, below the largest double (1.80e308), and
// overflows at 353.15 K (1.87e308). 1e308 kcal is more kilojoules than a double holds.
TEST(LogK, ThatIsNotFiniteAtTheTemperatureIsRefusedByName) {
  const std::string phase = "PHASES\nHugeite\nCaCl2 = Ca+2 + 2Cl-\n-analytic 0 0 0 0 0 1.5e303\n";
  const std::string water = "SOLUTION 1\nCa 1\nCl 2\n";
  TestRun run;
  run.simulate(phase + water + "END\n");
  // The phase is still defined from the first simulation, which passed at the default 25 C, so the
  // temperature alone brings about this error.
  EXPECT_EQ(run.try_simulate(water + "-temp 80\nEND\n"), 1);
  EXPECT_THAT(run.out.errors(),
              HasSubstr("Log K of phase Hugeite is not a finite number at 80 C."));

  TestRun species_run;
  // The -log_k of 0.4 is finite and would do at 25 C, so it is the enthalpy that has the species
  // refused, even at the default temperature.
  EXPECT_EQ(species_run.try_simulate("SOLUTION_SPECIES\nCa+2 + Cl- = CaCl+\n-log_k 0.4\n"
                                     "-delta_h 1e308 kcal\n" +
                                     water + "END\n"),
            1);
  EXPECT_THAT(species_run.out.errors(),
              HasSubstr("Log K of species CaCl+ is not a finite number at 25 C."));
}

TEST(Rewriting, APhaseMayBeWrittenInOtherPhases) {
  const auto si =
      punched(R"(
    PHASES
      Lime
        CaO + CO2(g) = Calcite(s)
        -log_k 22.8
      Double
        Ca2O2 = 2Lime(s)
        -log_k -1
    SOLUTION 1
      Ca 1
      C 2
  )",
              {R"(SI("Lime"))", R"x(SI("Calcite") - SI("CO2(g)") - 22.8)x", R"(SI("Double"))"});
  // Calcite and CO2(g) stand for their own dissolution reactions, so SI("Lime") is their
  // difference less the 22.8 of the reaction that links them.
  EXPECT_NEAR(si[0], si[1], 1e-9);
  // Double has twice the activity product of Lime and a log K of -1 + 2 * log K(Lime), so its
  // index is 2 * SI("Lime") + 1.
  EXPECT_NEAR(si[2], 2 * si[0] + 1, 1e-9);
}

TEST(Rewriting, AMoleBalanceCountsAtomsHoweverOftenItIsTidied) {
  const std::string complex = R"(
    SOLUTION_SPECIES
      K+ + N2 = KN2+
        -log_k 3
        -mole_balance KN(0)2
    END
  )";
  // The second text puts database keywords into further simulations, so the same species are
  // tidied repeatedly. KN(0)2 must still count two N in KN2+; a count that grew with each tidying
  // would upset the total of 0.001 mol.
  for (const std::string again : {"", "RATES\nEND\nRATES\n"}) {
    const auto found = punched(complex + again + "SOLUTION 1\nK 1\nN(0) 1\n",
                               {R"(2 * (MOL("N2") + MOL("KN2+")))", R"(TOT("N"))"});
    EXPECT_THAT(found, ElementsAre(near(0.001), near(0.001)));
  }
}

TEST(Rewriting, ARedefinitionReachesTheModelOfTheSimulationBefore) {
  const auto found = punched(R"(
    SOLUTION 1
    EQUILIBRIUM_PHASES 1
      Quartz
    END
    PHASES
      Quartz
        SiO2 + 2H2O = H4SiO4
        -log_k -3
    USE solution 1
    USE equilibrium_phases 1
  )",
                             {R"(LA("H4SiO4") - 2 * LA("H2O"))"});
  // At equilibrium with Quartz, whose target index is 0 by default, the activity product equals
  // log K. The solution and the assemblage are those of the first simulation, so -3 shows that the
  // new constant got into a model that could otherwise have been kept.
  EXPECT_NEAR(found[0], -3, 1e-8);
}

TEST(Rewriting, AGasWhoseElementHasLeftTheModelHasNoPressure) {
  const auto found = punched(R"(
    SOLUTION 1
      N(0) 1
    GAS_PHASE 1
      -fixed_volume
      CO2(g) 0.1
      N2(g) 0
    END
    SOLUTION 2
    USE gas_phase 1
  )",
                             {R"x(GAS("N2(g)"))x", R"x(GAS("CO2(g)") + TOT("C") * TOT("water"))x"});
  // Solution 2 brings no nitrogen and the gas holds none, so N2(g) must read exactly 0. The 0.1
  // atm of CO2 in 1 L is 0.1 / 24.466 = 0.00409 mol, shared between gas and water; TOT("C") is per
  // kilogram, hence the factor TOT("water").
  EXPECT_THAT(found, ElementsAre(0, near(0.1 / (0.0820597 * 298.15))));
}

TEST(Definitions, FaultyOnesAreRefused) {
  // On its own this text lacks a master species for Tl and is refused for that. With the primary
  // master added below, it becomes the sound base to which further cases append one faulty line
  // each.
  const std::string thallium = "SOLUTION_SPECIES\nTl+ = Tl+\nTl+ = Tl+3 + 2e-\n";
  const std::string masters = thallium + "SOLUTION_MASTER_SPECIES\nTl Tl+ 0 Tl 204.38\n";
  // Three cases are cycles: NaBr and BrNa defined by each other, Salt written in itself, and the
  // expressions A and B. Rewriting must give up on them with a message instead of going round for
  // ever.
  expect_refused({
      {"SOLUTION_SPECIES\nNa+ + Cl- = NaCl2-", "Equation for species NaCl2- does not balance."},
      {"SOLUTION_SPECIES\nNaBr + Cl- = NaBrCl-",
       "Reaction for species has not been defined, NaBr."},
      {"SOLUTION_SPECIES\nNaBr = BrNa\nBrNa = NaBr",
       "Could not reduce equation to secondary master"},
      {"SOLUTION_SPECIES\nK+ + Cl- = KCl\n-add_logk None", "named temperature expression, none"},
      {"SOLUTION_SPECIES\nK+ + Cl- = KCl\n-mole_balance KCl(7)",
       "No master species for element Cl(7)"},
      {"SOLUTION_SPECIES\nH2O + H+ = H3O+", "Can not define both H+ and H3O+"},
      {thallium, "No master species for element Tl."},
      {masters + "Tl(3) Tl+3 0 Tl", "Tl+ is the primary master species for element Tl."},
      {masters + "TlCl Tl+ 0 Tl 1", "should include only one element, TlCl."},
      {masters + "Tl(1) Tl+ 0 Qq", "Calculating gfw for master species, Tl(1), formula Qq."},
      {"PHASES\nSalt\nKCl = K+ + 2Cl-", "Equation for phase Salt does not balance."},
      {"PHASES\nSalt\nKCl = Other(s)", "Phase not found, Other(s)."},
      {"PHASES\nSalt\nKCl = Salt(s)", "Could not remove all solids and gases from equation, Salt."},
      {"NAMED_EXPRESSIONS\nA\n-add_logk B\nB\n-add_logk A", "Circular definition of named_logk?"},
      {"GAS_PHASE\nNothing 1", "Gas not found in PHASES data base, Nothing."},
      {"GAS_PHASE 3\n-equilibrium 1\nO2(g) 1", "Gas phase 3: can not use '-equilibrium' option"},
      {"EQUILIBRIUM_PHASES\nNothing", "Phase not found in data base, Nothing."},
      {"EQUILIBRIUM_PHASES\nCalcite 0 QqCl 1",
       "Element \"Qq\" in alternative phase for \"Calcite\""},
      {"SOLUTION\n-isotope 13Qq 1", "In isotope calculation: element not defined: Qq."},
      {"SOLUTION\n-isotope 34S 1\n-isotope 34S(6) 2", "redefinition of isotope ratio for S(6)."},
      {"ISOTOPE_RATIOS\nRatio 13C", "For ISOTOPE_RATIOS Ratio, did not find corresponding"},
      {"ISOTOPE_ALPHAS\nAlpha None", "did not find corresponding NAMED_EXPRESSION definition"},
      {"INVERSE_MODELING\n-solutions 1 2\n-phases\nNothing", "Could not find phase, Nothing."},
      {"INVERSE_MODELING\n-solutions 1 2\n-balances\nQq", "No master species for element, Qq."},
  });
}

/// A run whose database is only the given text.
struct BareRun : Run {
  explicit BareRun(const std::string& database) : Run(false) {
    StreamLineSource source(characters_of(database));
    // Faults in the database are counted here and not thrown out of the constructor, so a test can
    // inspect a run whose database was refused.
    errors = stage([&] { read_database(source); });
  }

  // Members are initialised before the constructor's body runs, so messages from reading the
  // database are already captured, and the 0 below cannot overwrite the count stored there.
  Capture out{msg};
  int errors = 0;
};

TEST(Database, MayWriteTheHydrogenIonAsHydronium) {
  BareRun run(R"(
    SOLUTION_MASTER_SPECIES
      E e- 0 0 0
      H H3O+ -1 H 1.008
      H(1) H3O+ -1 H
      H(0) H2 0 H
      O H2O 0 O 16
      O(-2) H2O 0 O
      O(0) O2 0 O
      Cl Cl- 0 Cl 35.45
    SOLUTION_SPECIES
      e- = e-
      H3O+ = H3O+
      H2O = H2O
      Cl- = Cl-
      2H2O = OH- + H3O+
        -log_k -14
      2H3O+ + 2e- = H2 + 2H2O
        -log_k -3.1
      6H2O = O2 + 4H3O+ + 4e-
        -log_k -86
  )");
  ASSERT_EQ(run.errors, 0) << run.out.errors();
  StreamLineSource problem(characters_of("SOLUTION 1\nREACTION 1\nHCl\n1 mmol\n"));
  ASSERT_EQ(run.stage([&] { run.run_simulations(problem); }), 0) << run.out.errors();
  // One mmol of HCl gives 0.001 mol of H3O+. The water's own share is negligible: with log K -14,
  // OH- is only about 1e-11 mol at this acidity.
  EXPECT_THAT(run.db.s_search("H3O+")->moles, near(0.001, 1e-5));
}

TEST(Database, NeedsTheSpeciesOfWater) {
  const std::string masters = "SOLUTION_MASTER_SPECIES\nH H+ -1 H 1\nO H2O 0 O 16\n";
  // Has the primary masters and species of H and O, but neither the valence states H(1) and O(-2)
  // nor the electron or O2.
  const std::string water = masters + "SOLUTION_SPECIES\nH+ = H+\nH2O = H2O\n";
  const Refusal cases[] = {
      {"", "H2O not defined."},
      {water, "H2O, secondary master species for O(-2), not defined."},
      {water, "H3O+, secondary master species for H(1), not defined."},
      {water, "e- not defined in solution_species."},
      {water, "O2(aq) not defined in solution_species."},
  };
  for (const auto& [database, message] : cases) {
    BareRun run(database);
    EXPECT_GT(run.errors, 0);
    // Four of the cases use the same database and look for different messages, so checking has to
    // go on after the first fault and report the others too.
    EXPECT_THAT(run.out.errors(), HasSubstr(message));
  }
}

TEST(Entities, AreCopiedOverTheirRangeOnceComplete) {
  TestRun run;
  run.simulate(R"(
    GAS_PHASE 2-4
      -fixed_volume
      -volume 2
      O2(g) 0.5
    EQUILIBRIUM_PHASES 2-4
      Calcite 0 gypsum 1
    SOLID_SOLUTIONS 2-4
      Mixed
      -comp Calcite 1
      -comp Siderite 3
    REACTION_TEMPERATURE 2-4
      40
  )");
  Entities& entities = run.entities;
  // The highest number of the range is examined because it holds derived values only if copying
  // came after they were worked out. Here 0.5 atm in 2 L gives n = PV / RT = 1 / 24.466 = 0.0409
  // mol.
  EXPECT_THAT(entities.gas_phase.bsearch(4)->comps[0].moles, near(1 / (0.0820597 * 298.15)));
  EXPECT_EQ(entities.pp_assemblage.bsearch(4)->pure_phases[0].add_formula, "CaSO4:2H2O");
  // Siderite has 3 of the 4 mol in the solid solution; 0.75 is exact in binary, so equality can be
  // asked for.
  EXPECT_EQ(entities.s_s_assemblage.bsearch(4)->s_s[0].comps[1].fraction_x, 0.75);
  EXPECT_EQ(entities.temperature.size(), 3);
}

TEST(Entities, SolutionsWithoutANumberFollowTheHighestInUse) {
  TestRun run;
  run.simulate("SOLUTION 1\nSOLUTION 3-5\nEND\nSOLUTION_SPREAD\nNa\tCl\n1\t1\n2\t2\n");
  // The highest number in use is 5, so the two rows become 6 and 7; the unused number 2 is not
  // filled in.
  EXPECT_THAT(run.moles_in_solution(6, "Na"), near(0.001));
  EXPECT_THAT(run.moles_in_solution(7, "Na"), near(0.002));
}

TEST(Entities, TheIsotopeRatioOfAnElementIsThatOfEachValenceState) {
  TestRun run;
  run.simulate("SOLUTION 1\nS(6) 1\n-isotope 34S 9.5 0.2\n");
  const std::vector<Isotope>& isotopes = run.entities.solution.bsearch(1)->isotopes;
  // The isotope is given for S without a valence and is spread over both states, although the
  // solution defines only S(6).
  ASSERT_EQ(isotopes.size(), 2);
  EXPECT_EQ(isotopes[0].isotope_name, "34S(-2)");
  EXPECT_EQ(isotopes[1].isotope_name, "34S(6)");
  for (const Isotope& isotope : isotopes) EXPECT_EQ(isotope.ratio, 9.5);
}

TEST(Entities, AnInverseProblemBalancesValenceStatesEachWithItsUncertainties) {
  TestRun run;
  run.simulate(R"(
    SOLUTION 1-3
      pH 7 charge
    INVERSE_MODELING 1
      -solutions 1 2 3
      -uncertainty 0.02 0.05
      -phases
        Halite
      -balances
        Fe(3) 0.3
        Fe 0.1 0.2
  )");
  std::map<std::string, std::vector<double>> balances;
  for (const InverseElt& balance : run.entities.inverse.begin()->elts) {
    balances[balance.master->element->name.str()] = balance.uncertainties;
  }
  EXPECT_FALSE(balances.contains("Fe"));
  // Every balance holds one uncertainty for each of the three solutions, the last value given
  // being repeated. Na gets the defaults 0.02 0.05, Fe(2) takes those of Fe, and Fe(3) keeps its
  // own 0.3 although Fe is listed after it.
  EXPECT_THAT(balances["Na"], ElementsAre(0.02, 0.05, 0.05));
  EXPECT_THAT(balances["Fe(2)"], ElementsAre(0.1, 0.2, 0.2));
  EXPECT_THAT(balances["Fe(3)"], ElementsAre(0.3, 0.3, 0.3));
}

// A definition of many species takes a while to read and to tidy; both must heed an interrupt.
TEST(TidySpecies, ReadingAndTidyingManySpeciesPollForAnInterrupt) {
  std::string problem = "SOLUTION_MASTER_SPECIES\nQq Qq+ 0 Qq 1\nSOLUTION_SPECIES\nQq+ = Qq+\n";
  constexpr int SPECIES = 20000;
  // Each species is a multiple of Qq+, which keeps atoms and charge balanced: n = 3 gives 3Qq+ =
  // Qq3+3.
  for (int n = 2; n < SPECIES; ++n) problem += sformat("%dQq+ = Qq%d+%d\n-log_k -1\n", n, n, n);
  TestRun run;
  const int read = run.db.revision;
  std::vector<int> revisions;
  // The revision tells the phases apart: polls made while the text is read still see the starting
  // value, and those made while tidying see it one higher.
  run.hooks.poll_interrupt = [&] { revisions.push_back(run.db.revision); };
  EXPECT_EQ(run.try_simulate(problem), 0);
  EXPECT_GT(std::ranges::count(revisions, read), 1);
  EXPECT_GT(std::ranges::count(revisions, read + 1), 1);

  struct Stop {};
  TestRun stopped;
  stopped.hooks.poll_interrupt = [] { throw Stop{}; };
  // What the hook throws must leave the simulation unchanged in type, not be turned into an input
  // error that try_simulate counts.
  EXPECT_THROW(stopped.try_simulate(problem), Stop);
}

}  // namespace
}  // namespace lumivo::testing
