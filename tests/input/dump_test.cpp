/*
 * Checks that a calculation can be continued from the text of a dump. A test runs a problem, takes
 * the dump from its captured output, reads that text into a second run after the same definitions,
 * and compares the two by cell contents or by the last rows of selected output. The definitions
 * have to be repeated because the dump leaves them out. The last tests look at the layout of the
 * dump and at the one written when a calculation fails.
 */
#include "input/dump.h"

#include <map>
#include <sstream>

#include "solver/queries.h"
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

// Takes a cell number or a range such as 1-5. Chloride is marked to balance the charge, so the
// other amounts can be changed without touching it.
std::string ground_water(const std::string& cells) {
  return "SOLUTION " + cells +
         "\n temp 15\n pH 7.2\n Na 5\n Ca 1\n Sr 0.2\n Zn 0.01\n C(4) 2\n Cl 5 charge\n";
}

// The name becomes part of the test name, so it must be unique in its suite and hold letters,
// digits or underscores only. The input is keyword text that each suite puts into its own problem
// at a fixed place.
struct Case {
  const char* name;
  std::string input;
};

// GoogleTest finds this by the namespace of Case and prints the name; otherwise it would show the
// raw bytes of the object.
void PrintTo(const Case& tested, std::ostream* out) { *out << tested.name; }
const auto case_name = [](const auto& tested) { return std::string(tested.param.name); };

/// The dump gives every number as it is stored, so only the solver's tolerance is left.
constexpr double DUMP_PRECISION = 1e-7;

void expect_same_cell(TestRun& actual, TestRun& expected, int cell) {
  SCOPED_TRACE(cell);
  // Not const, because looking up a name that is missing adds it with zero moles. A substance lost
  // in the restart then fails the comparison instead of being passed over.
  Inventory found = inventory_of(actual, {cell});
  for (const auto& [name, moles] : inventory_of(expected, {cell})) {
    // The second term is a floor for amounts near zero, where a relative tolerance would allow
    // next to nothing.
    EXPECT_NEAR(found[name], moles, DUMP_PRECISION * std::abs(moles) + 1e-12) << name;
  }
  // Both runs must hold a solution of this number, as the result of the search is dereferenced at
  // once.
  const Solution& a = *actual.entities.solution.bsearch(cell);
  const Solution& b = *expected.entities.solution.bsearch(cell);
  EXPECT_NEAR(a.ph, b.ph, DUMP_PRECISION);
  EXPECT_NEAR(a.tc, b.tc, DUMP_PRECISION);
  // Zinc is compared once more in the water alone, with a floor a thousand times lower than the
  // one above.
  const double zinc = expected.moles_in_solution(cell, "Zn");
  EXPECT_NEAR(actual.moles_in_solution(cell, "Zn"), zinc, DUMP_PRECISION * zinc + 1e-15);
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
  // With 2 kg of water, moles and molalities differ: Cl is 0.003 mol/kg but 0.006 mol. A dump that
  // lost the mass of water would fail the comparison of moles below.
  original.simulate(isotopes +
                    "SOLUTION 1\n water 2\n Na 3\n Cl 3\n [37Cl] -3.5\n [36Cl] 80\n D -60\n T 9\n");
  dump_solution(original, 1);
  const std::string dumped = original.out.text(OutputKind::dump);
  // The isotope must appear as its ratio in permil, not as moles. Rounding may turn -3.5 into
  // -3.49 and further nines, so the pattern takes both.
  EXPECT_THAT(dumped,
              ::testing::ContainsRegex("\tCl +0\\.0030+[0-9]*\n(.*\n)*\t\\[37Cl\\] +-3\\.(5|49)"));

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
  // USE solution none keeps the definitions from starting a batch reaction, so the acid first acts
  // in the shift that follows.
  const std::string acid =
      "REACTION 1\n HCl 1 ZnCl2 0.1\n 0.4 mmol in 2 steps\nUSE solution none\n";
  TestRun original;
  // The calculation on cell 9 comes last, so the model no longer describes cell 1 when the dump is
  // made. The writers must take cell 1 from what is stored for it.
  original.simulate(DEFINITIONS + ground_water("1") + acid + GetParam().input + react +
                    "SOLUTION 9\n pH 4\n C(4) 50\nGAS_PHASE 9\n CO2(g) 1\nEND\n");
  // Drops the output so far, so the dump text below holds just what the eight writers add.
  original.out.clear();
  for (const auto write : {dump_reaction, dump_kinetics, dump_solution, dump_pp_assemblage,
                           dump_exchange, dump_surface, dump_gas_phase, dump_s_s_assemblage}) {
    write(original, 1);
  }
  const std::string dumped = original.out.text(OutputKind::dump);
  SCOPED_TRACE(dumped);

  TestRun copy;
  // The copy does its first shift where the original does its second. They agree only if the dump
  // also carries how far the two-step reaction has come.
  copy.simulate(DEFINITIONS + dumped + "USE solution none\n" + react);
  original.simulate(react);
  expect_same_cell(copy, original, 1);
}

// Defines the reactant for cell 1 alone. Its 0.01 mol also sets the size of sorbents tied to it:
// 0.3 mol of X per mole makes 0.003 mol of exchange sites.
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
  // The input of the case comes last and so continues the TRANSPORT block. A case must give its
  // column options before any keyword of its own, and may repeat an option given here, as
  // Interlayers does with -time_step.
  whole.simulate(DEFINITIONS + "SOLUTION 0\n temp 35\n pH 6\n K 8\n Cl 8 charge\n" +
                 ground_water("1-5") + ground_water("7") +
                 "EXCHANGE 1-3\n X 0.005\n -equil 1\nUSE solution none\n"
                 "TRANSPORT\n -cells 3\n -lengths 0.02 0.03\n -disp 0.005\n -shifts 3\n"
                 " -time_step 2e4\n -initial_time 500\n -dump_frequency 2\n" +
                 GetParam().input);
  const std::string dumped = whole.out.text(OutputKind::dump);
  SCOPED_TRACE(dumped);
  // A dump every two shifts in a run of three leaves one shift for the restart.
  EXPECT_THAT(dumped, HasSubstr("# Transport simulation 1.  Shift 2.\n"));

  TestRun restarted;
  restarted.simulate(DEFINITIONS + dumped);
  for (const int cell : {1, 2, 3}) expect_same_cell(restarted, whole, cell);
  // Cell 7 is the stagnant partner of cell 3, as 3 + 1 + 3 = 7. Without a stagnant layer it is a
  // solution outside the column.
  if (whole.column.stag_data.count_stag > 0) expect_same_cell(restarted, whole, 7);
  // The time must go on from the dump and not begin again: 500 s at the start and three shifts of
  // 2e4 s.
  EXPECT_DOUBLE_EQ(restarted.progress.initial_total_time, 500 + 6e4);
}

// Starts with a column option and then leaves the TRANSPORT block, so further column options have
// to stand before it in a case.
const std::string ISOTHERMAL = " -tempr 1\nREACTION_TEMPERATURE 0-7\n 20\n";

// Solution 6 exists only in FirstOrderZone, which defines it. In MixesWithAnAbsentCell the
// stagnant cell 6 therefore has no water, and cells 3 and 7 exchange 30 percent through their MIX
// blocks.
INSTANTIATE_TEST_SUITE_P(
    Settings, RestartedColumn,
    ::testing::Values(
        Case{"Kinetics", " -correct_disp\n" + ISOTHERMAL + ROCK},
        Case{"Heat", " -bcond constant flux\n -thermal_diffusion 3 4e-8\n"},
        Case{"CellsThatWarmSlowly",
             " -thermal_diffusion 2 1e-9\nREACTION_TEMPERATURE 1-3\n 15.06\n"
             "EQUILIBRIUM_PHASES 1-3\n Calcite 0 0.01\n"},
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

/// The rows of the selected output under its first heading line, by heading.
std::map<std::string, std::vector<std::string>> selected_columns(TestRun& run) {
  std::istringstream text(run.out.text(OutputKind::selected_output));
  std::string line;
  // Headings and values are split at white space, so neither may contain any.
  std::getline(text, line);
  std::vector<std::string> headings;
  std::istringstream heading_line(line);
  for (std::string word; heading_line >> word;) headings.push_back(word);
  std::map<std::string, std::vector<std::string>> columns;
  while (std::getline(text, line)) {
    std::istringstream row(line);
    std::size_t i = 0;
    // A row shorter than the heading line adds nothing to the headings it does not reach, and
    // fields beyond the last heading are dropped.
    for (std::string field; row >> field && i < headings.size(); ++i) {
      columns[headings[i]].push_back(field);
    }
  }
  return columns;
}

/// The last row of each cell in the selected output is the same to 1e-7 relative in each value.
void expect_same_last_rows(TestRun& restarted, TestRun& whole, int cells) {
  auto expected = selected_columns(whole);
  auto found = selected_columns(restarted);
  // The simulation number counts from the start of each run, so it need not agree.
  expected.erase("sim");
  // A restart with no shift left only equilibrates the cells: it reacts and integrates nothing.
  const bool ran_no_shift = to_double(found["step"].back()) == 0;
  if (ran_no_shift)
    std::erase_if(expected, [](const auto& column) {
      return column.first == "step" || column.first == "time" || column.first.starts_with("d_") ||
             column.first.starts_with("dk_") || column.first.starts_with("k_");
    });
  for (auto& [heading, values] : expected) {
    SCOPED_TRACE(heading);
    const std::vector<std::string>& again = found[heading];
    // Guards the indexing below, which counts back from the end. A heading that the restart never
    // wrote gives an empty list and stops here.
    ASSERT_GE(again.size(), cells);
    // Rows are matched from the end because the restart writes fewer of them. With four cells,
    // rows 1 to 4 from the end are the ones compared.
    for (int row = 1; row <= cells; ++row) {
      const std::string& a = again[again.size() - row];
      const std::string& b = values[values.size() - row];
      const std::optional<double> x = to_double(a);
      const std::optional<double> y = to_double(b);
      // Fields that are not numbers in both runs have to agree as text.
      if (!x || !y) {
        EXPECT_EQ(a, b);
      } else {
        EXPECT_NEAR(*x, *y, 1e-7 * std::abs(*y) + 1e-16) << a << " " << b;
      }
    }
  }
}

/// Runs a column whole and again from its dump, after the same definitions; the selected output
/// must end alike. Answers the dump.
std::string expect_restart_ends_as_the_whole_run(const std::string& definitions,
                                                 const std::string& problem, int cells) {
  TestRun whole;
  whole.simulate(definitions + problem);
  const std::string dumped = whole.out.text(OutputKind::dump);
  SCOPED_TRACE(dumped);
  TestRun restarted;
  restarted.simulate(definitions + dumped);
  expect_same_last_rows(restarted, whole, cells);
  return dumped;
}

class RestartedRun : public ::testing::TestWithParam<Case> {};

TEST_P(RestartedRun, EndsLikeTheUninterruptedRunInEverySelectedValue) {
  // Has to agree with -cells in the problem below, as it sets how many of the last rows are
  // compared.
  constexpr int CELLS = 4;
  const std::string rates = R"(
RATES
  Dissolution
  -start
  10 rate = PARM(1) * M / M0 * (1 - SR("Halite"))
  20 SAVE rate * TIME
  -end
)";
  const std::string problem = R"(
SOLUTION 0
 temp 30
 pH 4.5
 Na 3
 Zn 0.02
 O(0) 0.4
 Cl 3 charge
SOLUTION 1-4
 temp 12
 -water 1.2345e-5
 pH 7.6
 Na 4
 Ca 1.5
 Zn 0.005
 C(4) 2.5
 O(0) 0.2
 Cl 5 charge
EXCHANGE 1-4
 X 0.003
 -equil 1
SURFACE 1-4
 Hfo_wOH 1.1e-3 600 0.7
 Hfo_sOH 3e-5
 -equil 1
EQUILIBRIUM_PHASES 1-4
 Calcite 0 0.002
KINETICS 1-4
 Dissolution
 -formula NaCl 1 KCl 0.3333333 CaCl2 0.1234567
 -m 0.004
 -m0 0.005
 -parms 3e-8
SELECTED_OUTPUT
 -high_precision true
 -reset false
 -step true
 -soln true
 -time true
 -pH true
 -pe true
 -temp true
 -water true
 -alk true
 -mu true
 -totals Na K Ca Zn Cl C
 -mol CaX2 NaX KX Hfo_wOZn+ Hfo_sOZn+ Hfo_wOH2+
 -equilibrium_phases Calcite
 -si Halite Calcite
 -kinetic_reactants Dissolution
TRANSPORT
 -cells 4
 -lengths 4*0.0123456789
 -disp 0.00321
 -shifts 4
 -time_step 1234.5
 -tempr 2.5
 -punch_cells 1-4
)" + GetParam().input;
  TestRun whole;
  // The SELECTED_OUTPUT block is part of the problem and not of the rates, so the restart has
  // these columns only if the dump writes them.
  whole.simulate(rates + problem);
  const std::string dumped = whole.out.text(OutputKind::dump);
  SCOPED_TRACE(dumped);

  TestRun restarted;
  restarted.simulate(rates + dumped);
  expect_same_last_rows(restarted, whole, CELLS);

  // The sites of each cell come back under a formula of their own, which must cost no new model.
  const auto models_of_a_shift = [](TestRun& run) {
    // The increase is compared and not the revision itself, as the two runs have solved different
    // numbers of models by now. Calling this moves the run on by a shift, so it must follow the
    // comparison of rows.
    const int before = run.model.revision;
    run.simulate("TRANSPORT\n -shifts 1\n");
    return run.model.revision - before;
  };
  EXPECT_EQ(models_of_a_shift(restarted), models_of_a_shift(whole));
}

// The options of a case come after those of the problem and override them. HalfWay dumps after
// shift 3 of 5 and leaves two to run; AtTheFirstShift and AtTheLastShift leave none, which is the
// case where only the cells are equilibrated.
INSTANTIATE_TEST_SUITE_P(Dumps, RestartedRun,
                         ::testing::Values(Case{"HalfWay", " -dump_frequency 3\n -shifts 5\n"},
                                           Case{"AtTheFirstShift",
                                                " -dump_frequency 1\n -shifts 1\n"},
                                           Case{"AtTheLastShift", " -dump_frequency 4\n"},
                                           Case{"NoCellInTheOutput",
                                                " -dump_frequency 2\n -punch_cells 9\n"
                                                " -print_cells\n"}),
                         case_name);

class ProgramState : public ::testing::TestWithParam<Case> {};

/// A rate that changes a porosity or PUTs a value aside leaves state that no entity holds.
TEST_P(ProgramState, ComesBackInTheRestart) {
  constexpr int CELLS = 4;
  // The programs count as definitions and are given to both runs. USER_PUNCH puts the porosity and
  // the stored value of each cell into the selected output, so a loss of either shows directly as
  // well as through the rate.
  const std::string programs = "RATES\n  Dissolution\n  -start\n" + GetParam().input +
                               "  -end\n"
                               "USER_PUNCH\n  -headings porosity put\n"
                               "  10 PUNCH GET_POR(CELL_NO), GET(CELL_NO)\n";
  const std::string problem = R"(
SOLUTION 0
 pH 7
 Na 2
 Cl 2
SOLUTION 1-4
 pH 7.5
 Na 5
 Ca 1
 Cl 7 charge
KINETICS 1-4
 Dissolution
 -formula NaCl 1
 -m 0.004
 -m0 0.005
 -parms 3e-8
SELECTED_OUTPUT
 -high_precision true
 -reset false
 -step true
 -soln true
 -time true
 -totals Na Ca Cl
 -kinetic_reactants Dissolution
TRANSPORT
 -cells 4
 -lengths 4*0.01
 -shifts 3
 -time_step 2000
 -multi_d true 1e-9 0.3 0 1
 -punch_cells 1-4
 -dump_frequency 2
)";
  expect_restart_ends_as_the_whole_run(programs, problem, CELLS);
}

INSTANTIATE_TEST_SUITE_P(Dumps, ProgramState,
                         ::testing::Values(Case{"ChangedPorosity",
                                                "  10 rate = PARM(1) * M * GET_POR(CELL_NO) / 0.3\n"
                                                "  20 CHANGE_POR(0.05 + 0.25 * M / M0, CELL_NO)\n"
                                                "  30 SAVE rate * TIME\n"},
                                           Case{"PutValues",
                                                "  10 f = 1 + 300 * GET(CELL_NO)\n"
                                                "  20 SAVE PARM(1) * M * f * TIME\n"
                                                "  30 PUT(M0 - M, CELL_NO)\n"
                                                "  40 PUT(-0.5, CELL_NO, -3)\n"}),
                         case_name);

/// A TRANSPORT block takes the exchange fractions of a first-order stagnant zone from the masses
/// of the waters at its start. Where a stagnant cell gains water, the restart goes on as a second
/// block would, not as the uninterrupted run.
TEST(RestartedColumn, WithAGrowingStagnantZoneGoesOnAsASecondTransportBlock) {
  // Two cells and one stagnant layer use the numbers 1, 2, 4 and 5, with 3 for the row past the
  // end. The reaction adds water to cells 4 and 5 in each shift, which makes the stagnant zone
  // grow.
  const auto column = [](int shifts) {
    return "SOLUTION 0\n pH 7\n Na 5\n Cl 5\nSOLUTION 1-5\n pH 7.4\n K 3\n Br 3\n"
           "REACTION 4-5\n H2O 1\n 0.4 mol\nEND\n"
           "TRANSPORT\n -cells 2\n -shifts " +
           std::to_string(shifts) +
           "\n -time_step 3000\n -lengths 2*0.1\n -dispersivities 2*0\n"
           " -diffusion_coefficient 0\n -stagnant 1 3e-5 0.3 0.1\n -dump_frequency 2\nEND\n";
  };
  TestRun whole;
  whole.simulate(column(3));
  const std::string dumped = whole.out.text(OutputKind::dump);
  SCOPED_TRACE(dumped);
  TestRun restarted;
  restarted.simulate(dumped);
  TestRun two_blocks;
  // Stops after two shifts, where the dump was made, and does the third in a block of its own, so
  // the exchange fractions are worked out again from the grown cells.
  two_blocks.simulate(column(2) + "TRANSPORT\n -shifts 1\nEND\n");
  for (const int cell : {1, 2, 4, 5}) expect_same_cell(restarted, two_blocks, cell);
}

class SitesOnAReactant : public ::testing::TestWithParam<Case> {};

/// Such sites are in no proportion to the reactant that the solver keeps to the last digits, so
/// the dump writes what they hold rather than the proportion alone.
TEST_P(SitesOnAReactant, RestartAsTheCellsHeldThem) {
  constexpr int CELLS = 2;
  // At 0.2 mol of sites per mole, the 0.02 mol of Rust starts with 0.004 mol of sites, and both
  // shrink as it dissolves.
  const std::string rates = "RATES\n  Rust\n  -start\n  10 SAVE PARM(1) * M * TIME\n  -end\n";
  const std::string problem = R"(
SOLUTION 0
 pH 5.2
 K 6
 Zn 0.3
 Cl 6.6 charge
SOLUTION 1-2
 pH 7.1
 Na 3
 Cl 3 charge
KINETICS 1-2
Rust
 -formula KFe(OH)4 1
 -m 0.02
 -parms 3e-5
REACTION 1-2
 NaOH 1
 0.04 mmol
)" + GetParam().input + R"(
SELECTED_OUTPUT
 -high_precision true
 -reset false
 -step true
 -soln true
 -totals Hfo_w X Zn K Na
 -kinetic_reactants Rust
TRANSPORT
 -cells 2
 -shifts 3
 -time_step 800
 -lengths 2*0.1
 -dispersivities 2*0
 -diffusion_coefficient 0
 -punch_cells 1-2
 -dump_frequency 2
)";
  const std::string dumped = expect_restart_ends_as_the_whole_run(rates, problem, CELLS);
  // Makes sure that the dump really wrote the amounts on the sites, since the rows alone would not
  // show which form was used.
  EXPECT_THAT(dumped, HasSubstr("  sites "));
}

INSTANTIATE_TEST_SUITE_P(
    Sorbents, SitesOnAReactant,
    ::testing::Values(Case{"Surface", "SURFACE 1-2\n Hfo_wOH Rust kine 0.2 5e4\n -equilibrate 1\n"},
                      Case{"SurfaceWithoutElectrostatics",
                           "SURFACE 1-2\n Hfo_wOH Rust kine 0.2\n -no_edl\n -equilibrate 1\n"},
                      Case{"Exchanger", "EXCHANGE 1-2\n KX Rust kine 0.2\n -equilibrate 1\n"}),
    case_name);

TEST(Dump, KeepsWideFieldsApartAndReplacesTheDumpBefore) {
  TestRun run;
  // Starting at shift 1234566 leaves two shifts to run instead of more than a million, and keeps
  // the shift count at seven digits. A dump follows each of them, and the second must take the
  // place of the first.
  run.simulate(
      DEFINITIONS +
      "SOLUTION 0-10\nSELECTED_OUTPUT\n -totals Na\n -si Calcite\n -kinetic_reactants Rock\n"
      "TRANSPORT\n -cells 10\n -shifts 1234567\n -dump_restart 1234566\n"
      " -dump_frequency 1\n -punch_cells 2 9\n");
  const std::string dumped = run.out.text(OutputKind::dump);
  EXPECT_THAT(dumped, Not(HasSubstr("Shift 1234566.")));
  EXPECT_THAT(dumped, HasSubstr("\t-tot   Na\n\t-si   Calcite\n\t-kin   Rock\n\t-inverse true\n"));
  EXPECT_THAT(dumped, HasSubstr("\t-shifts 1234567      1\n"));
  // The list breaks after nine values, so the tenth cell goes to a line of its own.
  EXPECT_THAT(dumped, HasSubstr("\t-length\n 1 1 1 1 1 1 1 1 1\n 1\n\t-disp\n"));
  EXPECT_THAT(dumped, HasSubstr("\t-punch_cells  2  9\n"));

  run.simulate("PRINT\n -dump false\nTRANSPORT\n -shifts 1\n");
  // The output was not cleared, so equal text means that the second run neither added a dump nor
  // replaced the one before.
  EXPECT_EQ(run.out.text(OutputKind::dump), dumped);
}

class ErrorDump : public ::testing::TestWithParam<Case> {};

TEST_P(ErrorDump, PosesTheSorbentAsItHoldsIt) {
  // The sorbent is saved from one water and fails with another, which it has not seen.
  const std::string start = DEFINITIONS + R"(
SOLUTION 1
 pH 7.5
 Na 8
 Cl 8
)" + GetParam().input + R"(
REACTION 1
 CaCl2 1 ZnCl2 0.02
 4 mmol
SAVE exchange 5
SAVE surface 5
END
SOLUTION 2
 pH 6
 K 6
 Mg 1
 Cl 8 charge
END
)";
  // Brings the saved sorbent together with water 2. The loop adds a USE line for each kind whose
  // keyword occurs in the input of the case, so Both gets two.
  std::string problem = "USE solution 2\n";
  for (const char* kind : {"exchange", "surface"}) {
    if (GetParam().input.find(str_toupper(kind)) != std::string::npos) {
      problem += std::string("USE ") + kind + " 5\n";
    }
  }
  problem += "END\n";
  TestRun failing;
  failing.simulate(start);
  // One iteration is too few for this calculation, which then fails and writes its dump. The limit
  // comes after the start text, so the sorbent itself is prepared with the usual settings.
  EXPECT_GT(failing.try_simulate("KNOBS\n-iterations 1\n" + problem), 0);
  const std::string dumped = failing.out.text(OutputKind::dump);
  SCOPED_TRACE(dumped);
  // The sorbent must be given by its composition. An -equilibrate line would fit it to a water and
  // lose what it held.
  EXPECT_THAT(dumped, Not(HasSubstr("-equil")));

  TestRun original;
  // Solves the same problem without the limit, to give the result that the dumped one has to
  // reach.
  original.simulate(start + problem);
  TestRun again;
  again.simulate(DEFINITIONS + dumped);
  // Both runs end with the calculation in question, so their models can be compared as they stand.
  EXPECT_NEAR(again.model.ph_x, original.model.ph_x, 1e-9);
  for (const char* element : {"Na", "K", "Mg", "Ca", "Zn", "Cl"}) {
    const double expected = total(original, element);
    EXPECT_NEAR(total(again, element), expected, 1e-8 * expected) << element;
  }
}

// The cases differ in how a sorbent holds its charge: an exchanger, a surface with a diffuse
// layer, one without electrostatics and one with three planes. Both checks that two sorbents are
// posed together in one dump.
INSTANTIATE_TEST_SUITE_P(
    Sorbents, ErrorDump,
    ::testing::Values(
        Case{"Exchanger", "EXCHANGE 1\n X 0.01\n -equil 1\n"},
        Case{"ChargedSurface", "SURFACE 1\n Hfo_wOH 2e-3 600 1\n Hfo_sOH 5e-5\n -equil 1\n"},
        Case{"NoElectrostatics", "SURFACE 1\n Hfo_w 2e-3\n -no_edl\n -equil 1\n"},
        Case{"ThreePlanes",
             "SURFACE 1\n Silt_aOH-0.5 2e-3 90 3\n -capacitances 0.8 2.5\n -cd_music\n"
             " -equil 1\n"},
        Case{"Both",
             "EXCHANGE 1\n X 0.01\n -equil 1\nSURFACE 1\n Hfo_wOH 1e-3 600 1\n"
             " -equil 1\n"}),
    case_name);

}  // namespace
}  // namespace lumivo::testing
