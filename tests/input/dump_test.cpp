#include "input/dump.h"

#include "support/test_run.h"
#include "support/three_planes.h"
#include "transport/inventory.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

/// What a dump takes for granted, as it does the database.
const std::string DEFINITIONS = THREE_PLANE_SITES + R"(
RATES
  Weathering
  -start
  10 SAVE PARM(1) * M * TIME
  -end
SELECTED_OUTPUT
  -high_precision true
END
)";

std::string ground_water(const std::string& cells) {
  return "SOLUTION " + cells +
         "\n temp 15\n pH 7.2\n Na 5\n Ca 1\n Sr 0.2\n Zn 0.01\n C(4) 2\n Cl 5 charge\n";
}

struct Case {
  const char* name;
  std::string input;
};

void PrintTo(const Case& tested, std::ostream* out) { *out << tested.name; }
const auto case_name = [](const auto& tested) { return std::string(tested.param.name); };

/// The dump gives the pH to five decimals and most parameters to six digits.
constexpr double DUMP_PRECISION = 2e-4;

void expect_same_cell(TestRun& actual, TestRun& expected, int cell) {
  SCOPED_TRACE(cell);
  Inventory found = inventory_of(actual, {cell});
  for (const auto& [name, moles] : inventory_of(expected, {cell})) {
    EXPECT_NEAR(found[name], moles, DUMP_PRECISION * std::abs(moles) + 1e-7) << name;
  }
  const Solution& a = *actual.entities.solution.bsearch(cell);
  const Solution& b = *expected.entities.solution.bsearch(cell);
  EXPECT_NEAR(a.ph, b.ph, DUMP_PRECISION);
  EXPECT_NEAR(a.tc, b.tc, 0.05);
  EXPECT_NEAR(actual.moles_in_solution(cell, "Zn"), expected.moles_in_solution(cell, "Zn"), 1e-8);
}

TEST(DumpedSolution, GivesMinorIsotopesAsTheRatiosThatSolutionReads) {
  const std::string isotopes = R"(
SOLUTION_MASTER_SPECIES
  [37Cl] [37Cl]- 0 37 37
  [36Cl] [36Cl]- 0 36 36
  D D2O 0 2 2
  T HTO 0 3 3
SOLUTION_SPECIES
  [37Cl]- = [37Cl]-
  [36Cl]- = [36Cl]-
  D2O = D2O
  HTO = HTO
ISOTOPES
  Cl
  -isotope [37Cl] permil 0.32
  -isotope [36Cl] pct 1e-4
  H
  -isotope D permil 1.5576e-4
  -isotope T TU 1e-12
END
)";
  TestRun original;
  original.simulate(isotopes +
                    "SOLUTION 1\n water 2\n Na 3\n Cl 3\n [37Cl] -3.5\n [36Cl] 80\n D -60\n T 9\n");
  dump_solution(original, 1);
  const std::string dumped = original.out.text(OutputKind::dump);
  EXPECT_THAT(dumped, ::testing::ContainsRegex("Cl +3.00000e-03.*37Cl. +-3.50000e"));

  TestRun copy;
  copy.simulate(isotopes + dumped);
  for (const char* element : {"Cl", "[37Cl]", "[36Cl]", "D", "T"}) {
    const double moles = original.moles_in_solution(1, element);
    EXPECT_GT(moles, 0) << element;
    EXPECT_NEAR(copy.moles_in_solution(1, element), moles, 1e-5 * moles) << element << dumped;
  }
}

class DumpedEntities : public ::testing::TestWithParam<Case> {};

TEST_P(DumpedEntities, GiveTheSameNextCalculation) {
  // Each shift of a single cell without flow or diffusion is one reaction with all it holds.
  const std::string react = "TRANSPORT\n -cells 1\n -shifts 1 0\n -time_step 1000\nEND\n";
  const std::string acid =
      "REACTION 1\n HCl 1 ZnCl2 0.1\n 0.4 mmol in 2 steps\nUSE solution none\n";
  TestRun original;
  original.simulate(DEFINITIONS + ground_water("1") + acid + GetParam().input + react +
                    "SOLUTION 9\n pH 4\n C(4) 50\nGAS_PHASE 9\n CO2(g) 1\nEND\n");
  original.out.clear();
  for (const auto write : {dump_reaction, dump_kinetics, dump_solution, dump_pp_assemblage,
                           dump_exchange, dump_surface, dump_gas_phase, dump_s_s_assemblage}) {
    write(original, 1);
  }
  const std::string dumped = original.out.text(OutputKind::dump);
  SCOPED_TRACE(dumped);

  TestRun copy;
  copy.simulate(DEFINITIONS + dumped + "USE solution none\n" + react);
  original.simulate(react);
  expect_same_cell(copy, original, 1);
}

const std::string ROCK = "KINETICS 1\n Weathering\n -formula NaFe(OH)4 1\n -m 0.01\n -parms 1e-6\n";

INSTANTIATE_TEST_SUITE_P(
    Kinds, DumpedEntities,
    ::testing::Values(
        Case{"PhaseFlags",
             "EQUILIBRIUM_PHASES 1\n Calcite 0 0.01 precipitate_only\n"
             " Strontianite -3 0.01 dissolve_only\n Halite -7 NaCl 1\n -force_equality\n"},
        Case{"FixedPressure",
             "GAS_PHASE 1\n -pressure 1.5\n -volume 0.3\n CO2(g) 0.02\n N2(g) 1\n"},
        Case{"FixedVolume", "GAS_PHASE 1\n -fixed_volume\n -volume 2\n CO2(g) 0.05\n"},
        Case{"NonIdealSolidSolution",
             "SOLID_SOLUTIONS 1\n Carbonate\n -comp1 Aragonite 0.01\n -comp2 Strontianite 0.002\n"
             " -gugg_nondimensional 1.2 0.4\n"},
        Case{"Exchanger", "EXCHANGE 1\n X 0.02\n -equil 1\n"},
        Case{"ExchangerOnAKineticReactant",
             ROCK + " -cvode true\nEXCHANGE 1\n NaX Weathering kinetics 0.3\n -equil 1\n"},
        Case{"SurfaceOnAKineticReactant",
             ROCK + "SURFACE 1\n Hfo_wOH Weathering kinetics 0.2 5e4\n -equil 1\n"},
        Case{"SurfaceOnAPhase",
             "EQUILIBRIUM_PHASES 1\n Ferrihydrite 0 0.005\n"
             "SURFACE 1\n Hfo_wOH Ferrihydrite equilibrium 0.2 5e4\n -equil 1\n"},
        Case{"NoElectrostatics", "SURFACE 1\n Hfo_w 2e-3\n Hfo_s 5e-5\n -no_edl\n -equil 1\n"},
        Case{"CounterIonsOnly",
             "SURFACE 1\n Hfo_w 2e-3 600 2\n -donnan 2e-8\n -only_counter_ions\n -equil 1\n"},
        Case{
            "ThreePlanes",
            "SURFACE 1\n Silt_aOH-0.5 2e-3 90 3\n -capacitances 0.8 2.5\n -cd_music\n -equil 1\n"}),
    case_name);

class RestartedColumn : public ::testing::TestWithParam<Case> {};

TEST_P(RestartedColumn, EndsLikeTheUninterruptedRun) {
  TestRun whole;
  whole.simulate(DEFINITIONS + "SOLUTION 0\n temp 35\n pH 6\n K 8\n Cl 8 charge\n" +
                 ground_water("1-5") + ground_water("7") +
                 "EXCHANGE 1-3\n X 0.005\n -equil 1\nUSE solution none\n"
                 "TRANSPORT\n -cells 3\n -lengths 0.02 0.03\n -disp 0.005\n -shifts 3\n"
                 " -time_step 2e4\n -initial_time 500\n -dump_frequency 2\n" +
                 GetParam().input);
  const std::string dumped = whole.out.text(OutputKind::dump);
  SCOPED_TRACE(dumped);
  EXPECT_THAT(dumped, HasSubstr("# Transport simulation 1.  Shift 2.\n"));

  TestRun restarted;
  restarted.simulate(DEFINITIONS + dumped);
  for (const int cell : {1, 2, 3}) expect_same_cell(restarted, whole, cell);
  if (whole.column.stag_data.count_stag > 0) expect_same_cell(restarted, whole, 7);
  EXPECT_DOUBLE_EQ(restarted.progress.initial_total_time, 500 + 6e4);
}

const std::string ISOTHERMAL = " -tempr 1\nREACTION_TEMPERATURE 0-7\n 20\n";

INSTANTIATE_TEST_SUITE_P(
    Settings, RestartedColumn,
    ::testing::Values(
        Case{"Kinetics", " -correct_disp\n" + ISOTHERMAL + ROCK},
        Case{"Heat", " -bcond constant flux\n -thermal_diffusion 3 4e-8\n"},
        Case{"FirstOrderZone", " -stagnant 1 3e-6 0.2 0.2\n" + ISOTHERMAL + ground_water("6")},
        Case{"MixesWithAnAbsentCell", " -stagnant 1\n" + ISOTHERMAL +
                                          "MIX 3\n 3 0.7\n 7 0.3\nMIX 7\n 3 0.3\n 7 0.7\n"
                                          "USE mix none\n"},
        Case{"Interlayers",
             " -time_step 2e4 3\n -multi_d true 2e-9 0.4 0 1.3\n -interlayer_d true 0.2 0 3\n" +
                 ISOTHERMAL},
        Case{"Colloids", " -multi_d true\n" + ISOTHERMAL +
                             "SURFACE 0\n Hfo_w 1e-4 600 0.1 dw 1e-10\n -donnan 1e-9 viscosity 2\n"
                             " -equil 0\n"}),
    case_name);

TEST(Dump, KeepsWideFieldsApartAndReplacesTheDumpBefore) {
  TestRun run;
  run.simulate(
      DEFINITIONS +
      "SOLUTION 0-10\nSELECTED_OUTPUT\n -totals Na\n -si Calcite\n -kinetic_reactants Rock\n"
      "TRANSPORT\n -cells 10\n -shifts 1234567\n -dump_restart 1234566\n"
      " -dump_frequency 1\n -punch_cells 2 9\n");
  const std::string dumped = run.out.text(OutputKind::dump);
  EXPECT_THAT(dumped, Not(HasSubstr("Shift 1234566.")));
  EXPECT_THAT(dumped, HasSubstr("\t-tot   Na\n\t-si   Calcite\n\t-kin   Rock\nTRANSPORT\n"));
  EXPECT_THAT(dumped, HasSubstr("\t-shifts 1234567     1\n"));
  EXPECT_THAT(dumped, HasSubstr("1.000e+00\n   1.000e+00\n\t-disp\n"));
  EXPECT_THAT(dumped, HasSubstr("\t-punch_cells  2  9\n"));

  run.simulate("PRINT\n -dump false\nTRANSPORT\n -shifts 1\n");
  EXPECT_EQ(run.out.text(OutputKind::dump), dumped);
}

}  // namespace
}  // namespace lumivo::testing
