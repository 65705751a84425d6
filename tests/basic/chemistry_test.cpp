/*
 * Gives small problems to a whole run and compares what the BASIC functions report with numbers
 * that follow from the input or from a known law. Most tests go through `expect_answers`, whose
 * program PUTs the value of each expression into a numbered slot of `save_values`, where it is
 * read back. Tests in which the model changes between calculations read columns with
 * `run.selected`, or PUT under SIM_NO. An expression often joins several functions, so that one
 * number also covers unknown names and other cases that add 0. The last test calls
 * `system_total_solids` directly.
 */
#include <cmath>
#include <numbers>

#include "solver/system_total.h"
#include "support/test_run.h"

namespace lumivo::testing {
namespace {

using ::testing::DoubleNear;
using ::testing::HasSubstr;
using ::testing::Pointwise;

struct Answer {
  std::string expression;
  double expected;
  // Absolute, not relative to the expected value.
  double tolerance = 1e-9;
};

/// Evaluates expressions after the last calculation of a problem, which is given without its END.
void expect_answers(TestRun& run, const std::string& problem, const std::vector<Answer>& answers) {
  std::string program = "USER_PRINT\n-start\n";
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // Program lines count from 1 and slots from 0, so the first answer becomes "1 PUT(..., 0)".
    program += sformat("%d PUT(%s, %d)\n", i + 1, answers[i].expression, i);
  }
  run.simulate(problem + "\n" + program + "-end\nEND\n");
  int i = 0;
  for (const Answer& answer : answers) {
    EXPECT_NEAR(run.save_values.at({i++}), answer.expected, answer.tolerance) << answer.expression;
  }
}

// At this ionic strength `log_gamma` is about -0.0447, an activity coefficient of about 0.902. The
// 0.1 in it is the square root of 0.01.
TEST(BasicChemistry, SpeciesAndTotalsOfASolution) {
  // Davies (1962) at an ionic strength of 0.01, with A = 0.509.
  const double log_gamma = -0.509 * (0.1 / 1.1 - 0.3 * 0.01);
  TestRun run("tracers.txt");
  // Amounts in moles are twice the molalities, as there are 2 kg of water: SUM_SPECIES counts the
  // four O of H4SiO4, 2 * 4 * 1e-5. Quartz has a log K of -4 and the silica an activity near 1e-5,
  // so SI is -5 + 4 = -1. MOL tells 'na+' from 'Na+', while TOT takes 'na' for Na. Species that
  // are not found answer 1e-99, or -99.99 as a logarithm. A true comparison counts 1, so the cell
  // number 4 gives 5.
  expect_answers(run, R"(
SOLUTION 4 brackish
  -units mol/kgw
  -water 2
  pe 5
  Na 0.01
  Cl 0.01
  Si 1e-5)",
                 {
                     {"MOL('Na+')", 0.01},
                     {"LM 'Cl-'", -2, 1e-7},
                     {"LG('Na+')", log_gamma, 1e-4},
                     {"GAMMA('N' + 'a+')", std::pow(10, log_gamma), 1e-4},
                     {"ACT('H+')", 1e-7, 1e-15},
                     {"LA('e-')", -5},
                     {"MOL('H2O')", 55.51, 0.01},
                     {"LM('H2O')", std::log10(55.51), 1e-4},
                     {"ACT('H2O')", 1 - 0.017 * 0.02, 1e-6},
                     {"ACT('K+') + MOL('na+') + MOL('e-')", 3e-99, 1e-105},
                     {"LA('K+') + LM('e-') + GAMMA('e-')", 2 * -99.99},
                     {"TOT('na') + TOT('Nothing')", 0.01},
                     {"TOT('Water')", 2},
                     {"TOT('O')", 55.51, 0.01},
                     {"SI('QUARTZ')", -1, 2e-3},
                     {"SR('Quartz')", 0.1, 1e-3},
                     {"SI('Nothing')", -99},
                     {"MU", 0.01, 1e-6},
                     {"TK", 298.15},
                     {"SYS('elements')", 2 * 0.02001, 1e-8},
                     {"SUM_SPECIES('*SiO4', 'O')", 2 * 4e-5},
                     {"CELL_NO + (DESCRIPTION = 'brackish')", 5},
                 });
  // The whole text is compared, so TOT('Nothing') must have stayed silent where SI('Nothing')
  // warns.
  EXPECT_EQ(run.out.warnings(), "Mineral Nothing, not found.\n");
}

TEST(BasicChemistry, LogKAtTemperature) {
  // The van 't Hoff change of log K from 25 to 50 Celsius for each kJ/mol of enthalpy, about
  // 0.01355. The gas constant is in kJ/(mol K) to match.
  const double per_kj = (1 / 298.15 - 1 / 323.15) / (std::numbers::ln10 * 0.0083147);
  TestRun run("tracers.txt");
  // Opal takes Shift twice: -3 + 2 * 0.5 = -2 for log K, and 2 * 10 = 20 kJ of enthalpy. An
  // unknown name gives -999.99 from each of the three LK functions. The water holds no silica, so
  // SI of Quartz is -99.99 and SR adds nothing.
  expect_answers(run, R"(
NAMED_EXPRESSIONS
Shift
  -log_k 0.5
  -delta_h 10
PHASES
Opal
  SiO2 + 2H2O = H4SiO4
  -log_k -3
  -add_logk Shift 2
SOLUTION 1
  temp 50)",
                 {
                     {"LK_PHASE('quartz')", -4 + 22 * per_kj},
                     {"LK_NAMED('SHIFT')", 0.5 + 10 * per_kj},
                     {"LK_PHASE('Opal')", -2 + 20 * per_kj},
                     {"LK_SPECIES('KX')", 0.5},
                     {"LK_SPECIES('a') + LK_PHASE('a') + LK_NAMED('a')", 3 * -999.99},
                     {"SI('Quartz') + SR('Quartz')", -99.99},
                 });
}

TEST(BasicChemistry, ValenceStates) {
  TestRun run;
  // The two valences are given apart and add up to 0.004. SYS('fe') adds nothing, because SYS
  // heeds the case of an element where TOT does not.
  expect_answers(run, "SOLUTION 1\nunits mol/kgw\npH 2\nFe(2) 0.003\nFe(3) 0.001\nCl 0.02",
                 {
                     {"TOT('Fe')", 0.004},
                     {"TOT('Fe(3)')", 0.001},
                     {"SYS('Fe(3)')", 0.001},
                     {"SYS('Fe') + SYS('fe')", 0.004},
                     {"SYS('PHASES')", 0},
                 });
}

TEST(BasicChemistry, NamesFollowLaterDefinitionsAndModels) {
  TestRun run("tracers.txt");
  // The program is defined once and runs in both simulations. SIM_NO is the first index of the
  // slot, so the answers of the first simulation are still there to compare.
  run.simulate(R"(
USER_PRINT
-start
10 PUT(LK_PHASE("Opal"), SIM_NO, 1): PUT(SUM_SPECIES("K*"), SIM_NO, 2)
-end
SOLUTION 1
END
PHASES
Opal
  SiO2 + 2H2O = H4SiO4
  -log_k -3
SOLUTION 2
  K 2
END)");
  // In the first simulation Opal is not defined and no potassium is present. An answer kept from
  // then would fail the checks of the second, where K 2 is in the default millimoles and gives
  // 0.002.
  EXPECT_EQ(run.save_values.at({1, 1}), -999.99);
  EXPECT_EQ(run.save_values.at({1, 2}), 0);
  EXPECT_NEAR(run.save_values.at({2, 1}), -3, 1e-12);
  EXPECT_NEAR(run.save_values.at({2, 2}), 0.002, 1e-10);
}

TEST(BasicChemistry, EveryHolderCountsTowardTheSystemTotal) {
  TestRun run;
  // Calcium is 0.1 from gypsum and 0.2 from aragonite. Carbon is 0.2 + 0.05 from the solid
  // solution and about 0.01 from the gas, 0.26 in all. SYS lists its holders from index 1, largest
  // first, and leaves entry 0 empty. SYS('ex') counts CaX2 and SrX2 once though each holds two X,
  // so adding them once more gives the 0.02 of X. MOL and TOT are per kilogram of water and need
  // TOT('water') to become moles; SUM_SPECIES is in moles already.
  expect_answers(run, R"(
SOLUTION 1
  units mol/kgw
  Na 0.01
  Cl 0.01
END
USE solution 1
EQUILIBRIUM_PHASES 1
  Gypsum 0 0.1
EXCHANGE 1
  NaX 0.02
SOLID_SOLUTIONS 1
  Carbonate
  -comp Aragonite 0.2
  -comp Strontianite 0.05
GAS_PHASE 1
  -fixed_volume
  -volume 2.446610
  CO2(g) 0.1)",
                 {
                     {"SYS('Ca', n, name$, kind$, moles)", 0.3, 1e-8},
                     {"name$(1) + kind$(1) + name$(2) + kind$(2) = 'Aragonites_sGypsumequi'", 1},
                     {"moles(2) - EQUI('gypsum') + moles(0) + LEN(name$(0))", 0},
                     {"moles(n) > 0 AND moles(n) <= moles(n - 1)", 1},
                     {"SYS('C')", 0.26, 1e-7},
                     {"SYS('C(4)')", 0.26, 1e-7},
                     {"SYS('X')", 0.02},
                     {"SYS('ex') + MOL('CaX2') * TOT('water') + SUM_SPECIES('SrX2')", 0.02},
                     {"EQUI('Gypsum') + TOT('S') * TOT('water')", 0.1, 1e-8},
                     {"GAS('co2(g)') + SYS('s_s') + SUM_SPECIES('*', 'C')", 0.26, 1e-7},
                     {"S_S('strontianite') + SUM_SPECIES('Sr*')", 0.05},
                     {"SUM_S_S('carbonate', 'O') / SUM_S_S('Carbonate')", 3},
                     {"SUM_GAS('CO2', 'O') / SYS('gas') + SUM_GAS('CO2(g)')", 2},
                     {"MISC1('Carbonate') + MISC2('Nothing') + KIN('Nothing')", 1},
                 });
  // The unknown names given to MISC2 and KIN raise no warning here.
  EXPECT_EQ(run.out.warnings(), "");
}

TEST(BasicChemistry, MiscibilityGapAndKineticReactant) {
  TestRun run;
  // The rate takes the second parameter: 0.001 * 10 s = 0.01 mol, which leaves 0.49 of the 0.5
  // mol. Taking the 7 by mistake would use up all the salt.
  expect_answers(run, R"(
SOLUTION 1
SOLID_SOLUTIONS 1
  Carbonate
  -comp1 Aragonite 0.2
  -comp2 Strontianite 0.001
  -miscibility_gap 0.05 0.9
RATES
Salt
-start
10 SAVE PARM(2) * TIME
-end
KINETICS 1
Salt
  -formula NaCl 1
  -m 0.5
  -parms 7 0.001
  -steps 10)",
                 {
                     {"MISC1('Carbonate')", 0.05, 1e-6},
                     {"MISC2('Carbonate')", 0.9, 1e-6},
                     {"KIN('salt') + KIN('Other')", 0.49},
                     {"SIM_TIME", 10},
                 });
  // With a KINETICS block in use, an unknown reactant does raise a warning.
  EXPECT_THAT(run.out.warnings(), HasSubstr("No data for rate Other in KINETICS keyword."));
}

// Chloride is adjusted until the solution is neutral, so that in these tests a charge comes from
// the surface. With 1 kg of water the zinc is 1e-5 mol. The text ends with a line break, so
// further blocks can follow directly.
constexpr const char* ACID_ZINC_WATER = R"(
SOLUTION 1
  units mol/kgw
  pH 6
  Na 0.01
  Cl 0.01 charge
  Zn 1e-5
)";

TEST(BasicChemistry, DoubleLayer) {
  TestRun run;
  // The first expression solves sigma = 0.1174 * sqrt(I) * sinh(19.46 * psi) for its constant,
  // with sinh written out as half the difference of two exponentials. The last one gathers
  // requests that must give 0: an unknown surface, a layer whose composition is not calculated,
  // and planes that this model does not have.
  expect_answers(
      run, std::string(ACID_ZINC_WATER) + "SURFACE 1\nHfo_wOH 2e-3 600 1\nHfo_sOH 5e-5",
      {
          // Gouy-Chapman at 25 Celsius (Dzombak and Morel 1990).
          {"EDL('sigma', 'Hfo') / SQRT(MU) * 2 / (EXP(19.46 * EDL('psi')) - EXP(-19.46 * "
           "EDL('PSI')))",
           0.1174, 3e-4},
          {"EDL('charge') + CHARGE_BALANCE", 0},
          {"SURF('Zn', 'Hfo') + TOT('Zn') * TOT('water')", 1e-5, 1e-12},
          {"SURF('Hfo_w')", 2e-3},
          {"SYS('surf')", 2.05e-3},
          {"SURF('Zn', 'Other') + EDL('water') + EDL('Cl') + EDL('charge1') + EDL('psi2')", 0},
      });
}

// The species that a literal name stands for are found again when the model changes.
TEST(BasicChemistry, SurfaceTotalsFollowTheModel) {
  TestRun run;
  run.user_punch.in_every_row = true;
  // The second surface adds the Hfo_s sites, so a species list kept from the first would miss
  // zinc. `e$` makes SURF look its name up at run time, as a check on the literal name beside it.
  run.simulate(std::string(ACID_ZINC_WATER) + R"(
SURFACE 1
  Hfo_wOH 2e-3 600 1
SELECTED_OUTPUT
  -reset false
USER_PUNCH
  -headings balance named
  10 e$ = "Zn"
  20 PUNCH SURF("Zn", "Hfo") + TOT("Zn") * TOT("water"), SURF("Zn", "Hfo") - SURF(e$, "Hfo")
END
USE solution 1
SURFACE 2
  Hfo_wOH 2e-3 600 1
  Hfo_sOH 5e-5
END
)");
  // The rows are the solution, its reaction with the first surface and its reaction with the
  // second. Zinc on the surface and in the water must add up to 1e-5 in each.
  EXPECT_THAT(run.selected("balance"), Pointwise(DoubleNear(1e-12), {1e-5, 1e-5, 1e-5}));
  EXPECT_THAT(run.selected("named"), Pointwise(DoubleNear(0), {0.0, 0.0, 0.0}));
}

TEST(BasicChemistry, DiffuseLayerBalancesTheSurface) {
  TestRun run;
  // The layer's water is 600 m2/g * 1 g * 1e-8 m * 1000 kg/m3 = 0.006 kg. The excess of anions
  // over cations in the layer offsets the charge of the surface, to 1e-3 because minor ions are
  // left out. Bromide comes only from the reaction, so layer and solution share exactly its 0.001
  // mol.
  expect_answers(
      run,
      std::string(ACID_ZINC_WATER) +
          "SURFACE 1\n-equilibrate 1\nHfo_wOH 2e-3 600 1\n-donnan 1e-8\nREACTION 1\n"
          "NaBr 1\n0.001",
      {
          {"EDL('water', 'Hfo')", 600 * 1e-8 * 1000},
          {"(EDL('Cl') + EDL('Br') - EDL('Na') - 2 * EDL('Zn')) / EDL('charge')", 1, 1e-3},
          {"EDL('Br') + TOT('Br') * TOT('water')", 0.001},
          {"SYS('Br')", 0.001},
          {"RXN", 0.001},
      });
}

TEST(BasicChemistry, DiffuseLayerTotalsFollowTheModel) {
  TestRun run;
  run.user_punch.in_every_row = true;
  // The sulfate of the second water brings NaSO4- into the model, and into the layer.
  run.simulate(R"(
SOLUTION 1
  units mol/kgw
  pH 6
  Na 0.01
  Cl 0.01 charge
SURFACE 1
  -equilibrate 1
  Hfo_wOH 2e-3 600 1
  -donnan 1e-8
SELECTED_OUTPUT
  -reset false
  -high_precision
USER_PUNCH
  -headings layer named
  10 e$ = "Na"
  20 PUNCH EDL("Na", "Hfo"), EDL("Na", "Hfo") - EDL(e$, "Hfo")
END
SOLUTION 2
  units mol/kgw
  pH 6
  Na 0.1
  S(6) 0.05 charge
SURFACE 2
  -equilibrate 2
  Hfo_wOH 2e-3 600 1
  -donnan 1e-8
END
)");
  // A name found once per model and one found at each call give the same amount.
  const std::vector<double> layer = run.selected("layer");
  // Each of the two simulations gives three rows: the solution, the surface equilibrated with it,
  // and their reaction. The test must stop here if rows are missing, as `back` needs one.
  ASSERT_EQ(layer.size(), 6U);
  // Without sodium in the layer, the zero differences below would prove nothing.
  EXPECT_GT(layer.back(), 0);
  EXPECT_THAT(run.selected("named"), Pointwise(DoubleNear(0), std::vector<double>(6, 0.0)));
}

// A literal request stands for the holders of one model; the next model has others. Every total is
// what the input put into the system, wherever it went.
TEST(BasicChemistry, SystemTotalsFollowTheModel) {
  // The carbon dioxide of the gas phase, by the ideal-gas law.
  const double gas_moles = 0.1 * 2.44661 / (0.0820574 * 298.15);
  TestRun run;
  run.user_punch.in_every_row = true;
  // The delimiter is needed because the text contains )" in SYS("C(4)"), which would end a plain
  // raw string.
  run.simulate(R"input(
SELECTED_OUTPUT
  -reset false
  -high_precision
USER_PUNCH
  -headings Na X ex C C4 Si phases water rows Ca Sr Hfo_w surf s_s gas
  10 PUNCH SYS("Na"), SYS("X"), SYS("ex"), SYS("C"), SYS("C(4)"), SYS("Si"), SYS("phases")
  20 PUNCH SYS("water"), SYS("water", n, name$, kind$, moles) + n
  30 PUNCH SYS("Ca"), SYS("Sr"), SYS("Hfo_w"), SYS("surf"), SYS("s_s") + TOT("C") * TOT("water")
  40 PUNCH SYS("gas") + TOT("C") * TOT("water")
SOLUTION 1
  units mol/kgw
  pH 7 charge
  Na 0.01
  Cl 0.01
  C(4) 0.001
END
USE solution 1
EQUILIBRIUM_PHASES 1
  Quartz 0 0.1
EXCHANGE 1
  NaX 0.02
GAS_PHASE 1
  -fixed_volume
  -volume 2.44661
  CO2(g) 0.1
END
SOLUTION 2
  units mol/kgw
  pH 8 charge
  Na 0.005
  Cl 0.005
SURFACE 2
  Hfo_wOH 1e-3 600 1
SOLID_SOLUTIONS 2
  Carbonate
  -comp Aragonite 0.2
  -comp Strontianite 0.05
END
)input");
  // Rows: solution 1, its reaction, solution 2, its reaction.
  const auto at = [&](const std::string& heading, std::size_t row) {
    const std::vector<double> column = run.selected(heading);
    // NaN fails any EXPECT_NEAR, so a missing row is reported as a failure instead of being read
    // out of range.
    return row < column.size() ? column[row] : std::nan("");
  };
  // NaN as an expected value means that the row is not checked.
  struct Expected {
    std::string heading;
    double first;   // with the exchanger, quartz and the gas
    double second;  // with the surface and the solid solution
    double tolerance = 1e-12;
  };
  // Sodium is 0.01 from the water and 0.02 from the exchanger; carbon in the second reaction is
  // 0.2 + 0.05 from the two carbonates. The s_s and gas columns include dissolved carbon, so each
  // is checked only in the reaction that has its holder.
  const std::vector<Expected> expected = {
      // An exchange master species is listed but not counted.
      {"Na", 0.03, 0.005},
      {"X", 0.02, 0},
      {"ex", 0.02, 0},
      {"C", 0.001 + gas_moles, 0.25, 1e-6},
      {"C4", 0.001 + gas_moles, 0.25, 1e-6},
      {"Si", 0.1, 0},
      {"phases", 0, std::nan(""), 1e-9},
      {"water", 0, 0},
      {"rows", 0, 0},
      {"Ca", 0, 0.2},
      {"Sr", 0, 0.05},
      {"Hfo_w", 0, 1e-3},
      {"surf", 0, 1e-3},
      {"s_s", std::nan(""), 0.25},
      {"gas", 0.001 + gas_moles, std::nan(""), 1e-6},
  };
  // Rows count from 0, so 1 and 3 are the two reactions.
  for (const Expected& e : expected) {
    if (!std::isnan(e.first)) {
      EXPECT_NEAR(at(e.heading, 1), e.first, e.tolerance) << e.heading;
    }
    if (!std::isnan(e.second)) {
      EXPECT_NEAR(at(e.heading, 3), e.second, e.tolerance) << e.heading;
    }
  }
}

TEST(BasicChemistry, ASpeciesOnTwoSiteTypesIsChargedOnce) {
  TestRun run;
  // The complex takes one site of each type and carries a charge of +2. The first answer makes
  // sure that more than 1e-6 mol of it forms; counting it once for each type would then upset the
  // balance by over 2e-6, far beyond the tolerance of 1e-10.
  expect_answers(run,
                 std::string(R"(
SURFACE_SPECIES
Hfo_sOH + Hfo_wOH + Zn+2 = Hfo_sOHHfo_wOHZn+2
  -log_k 9)") + ACID_ZINC_WATER +
                     "SURFACE 1\n-no_edl\nHfo_wOH 1e-5\nHfo_sOH 1e-5",
                 {
                     {"SUM_SPECIES('Hfo_sOHHfo_w*') > 1e-6", 1},
                     {"EDL('charge', 'Hfo') + CHARGE_BALANCE", 0, 1e-10},
                 });
}

TEST(BasicChemistry, CdMusicPlanes) {
  TestRun run;
  // Each capacitance is charge over potential difference, so the first two answers must return the
  // 1 and 4 of the input. Chloride puts its whole -1 on plane 1, hence the ratio of -1. EDL('psi')
  // without a surface name gives 0 here, which is why the other potentials name Ox.
  expect_answers(
      run,
      std::string(R"(
SURFACE_MASTER_SPECIES
Ox_a Ox_aOH-0.5
SURFACE_SPECIES
Ox_aOH-0.5 = Ox_aOH-0.5
  -log_k 0
  -cd_music 0 0 0 0 0
Ox_aOH-0.5 + H+ = Ox_aOH2+0.5
  -log_k 9
  -cd_music 1 0 0 0 0
Ox_aOH-0.5 + H+ + Cl- = Ox_aOH2Cl-0.5
  -log_k 8.5
  -cd_music 1 -1 0 0 0)") +
          ACID_ZINC_WATER +
          "SURFACE 1\n-cd_music\n-equilibrate 1\nOx_aOH-0.5 5e-4 100 1\n"
          "-capacitances 1 4",
      {
          {"EDL('sigma') / (EDL('psi', 'Ox') - EDL('psi1', 'Ox'))", 1, 1e-5},
          {"(EDL('sigma') + EDL('sigma1')) / (EDL('psi1', 'Ox') - EDL('psi2', 'Ox'))", 4, 1e-4},
          {"EDL('charge1') / SURF('Cl')", -1, 1e-6},
          {"EDL('psi')", 0},
      });
}

TEST(BasicChemistry, MixesAreNamedByTheirNumber) {
  TestRun run;
  // A mix without a description is called by its number: 7 for the cell and 1 for the true
  // comparison make 8.
  expect_answers(run, "SOLUTION 1\nMIX 7\n1 1", {{"CELL_NO + (DESCRIPTION = 'Mix 7')", 8}});
}

TEST(SystemTotal, SolidsAloneAreSummed) {
  TestRun run;
  // There is no solution, so nothing reacts and the amounts stay as given. Calcium is 0.25 from
  // CaX2 and 2 from dolomite, CaMg(CO3)2, which also brings 2 * 6 = 12 O.
  run.simulate("EXCHANGE 1\nCaX2 0.25\nEQUILIBRIUM_PHASES 1\nDolomite 0 2\nEND");
  // Holders that the problem does not have are passed as null.
  const EltList sum =
      system_total_solids(run.entities.exchange.bsearch(1), run.entities.pp_assemblage.bsearch(1),
                          nullptr, nullptr, nullptr);
  // These sums are exact in binary, so they can be compared without a tolerance.
  EXPECT_EQ(elt_list_coef(sum, "Ca"), 2.25);
  EXPECT_EQ(elt_list_coef(sum, "O"), 12);
}

}  // namespace
}  // namespace lumivo::testing
