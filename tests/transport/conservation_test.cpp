/*
 * Checks transport against two principles that need no reference values. A column closed at both
 * ends must keep its elements and charge whichever transport options are on, and a column flushed
 * backward must be the mirror image of one flushed forward. Both tests are parameterized: a mode
 * supplies fragments of input, which are joined to a common problem, run, and compared by the
 * inventories of the cells.
 */
#include "transport/inventory.h"

namespace lumivo::testing {
namespace {

// `stagnant_cells` lists the cells beyond the four of the column; they have to be filled and
// counted too.
struct Mode {
  const char* name;
  std::string reactants;
  std::string options;
  std::vector<int> stagnant_cells;
};

// GoogleTest finds this by its name and prints the mode's name in a failure instead of its raw
// bytes.
void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }
// Becomes part of the test's name, so each mode of a suite needs a different one, made up of
// letters and digits.
const auto mode_name = [](const auto& tested) { return std::string(tested.param.name); };

std::string salt_water(const std::string& cells) {
  // The cations carry 10 + 2 * 0.5 + 2 * 0.01 = 11.02, as much as the chloride, which leaves
  // little for the pH to balance.
  return "SOLUTION " + cells + "\n pH 7 charge\n Na 10\n Ca 0.5\n Zn 0.01\n Cl 11.02\n";
}

std::string fresh_water(const std::string& cells) {
  return "SOLUTION " + cells + "\n pH 7 charge\n Na 1\n K 2\n Cl 3\n";
}

/// The charge of a diffuse layer is only as exact as the solver is told to be.
const std::string QUIET_AND_EXACT = "PRINT\n -reset false\nKNOBS\n -convergence_tolerance 1e-12\n";
const std::string MULTI_D = " -multi_d true 1e-9 0.3 0 1\n";
const std::string CLAY = "EXCHANGE 1-2\n X 0.05\n -equil 1\nEXCHANGE 3-4\n X 0.02\n -equil 3\n";

// The surface is equilibrated with the solution of its own cell, so that solution has to be
// defined as well.
std::string colloid(int cell) {
  return sformat(
      "SURFACE %d\n Hfo_w 2e-4 600 0.1 dw 5e-10\n Hfo_s 5e-6\n -donnan 1e-9\n -equil %d\n", cell,
      cell);
}

class ClosedColumn : public ::testing::TestWithParam<Mode> {};

TEST_P(ClosedColumn, ConservesEveryElementAndCharge) {
  const Mode& mode = GetParam();
  std::vector<int> cells = {1, 2, 3, 4};
  std::string definitions = salt_water("1-2") + fresh_water("3-4");
  for (const int cell : mode.stagnant_cells) {
    cells.push_back(cell);
    definitions += fresh_water(std::to_string(cell));
  }
  TestRun run;
  run.simulate(QUIET_AND_EXACT + definitions + mode.reactants + "END\n");
  const Inventory before = inventory_of(run, cells);
  // The last cell starts with fresh water, be it cell 4 or a stagnant one. Its sodium must rise by
  // over 1 % below, or the conservation would prove nothing.
  const double sodium = moles_in_cell(run, cells.back(), "Na");

  // The mode's options come last, since a mode may give an option again: TwoLayersMulticomponent
  // repeats -time_step to add its substeps.
  run.simulate(
      "TRANSPORT\n -cells 4\n -lengths 0.01\n -disp 0\n -shifts 4\n -time_step 4e4\n"
      " -direction diffusion_only\n -bcond closed closed\n -diffc 1e-9\n" +
      mode.options);
  expect_same(inventory_of(run, cells), before);
  EXPECT_GT(moles_in_cell(run, cells.back(), "Na"), 1.01 * sodium);
  EXPECT_THAT(run.out.warnings(), ::testing::Not(::testing::HasSubstr("Negative")));

  // Any current between cells would have to split water.
  for (const int cell : cells) {
    for (const Conc& conc : run.entities.solution.bsearch(cell)->totals) {
      // Splitting water would leave dissolved oxygen or hydrogen behind, so these two are held
      // below 1e-9 mol in each cell.
      if (conc.description != "O(0)" && conc.description != "H(0)") continue;
      EXPECT_LT(conc.moles, 1e-9) << conc.description.str() << " in " << cell;
    }
  }
}

// The fractions of each mix add up to 1 and match in both directions: 2 and 7 exchange 0.2, 7 and
// 11 exchange 0.3. What one cell gives, the other receives. With four cells, those behind cell 2
// are 2 + 4 + 1 = 7 and 2 + 8 + 1 = 11.
const std::string TWO_LAYERS =
    "MIX 2\n 2 0.8\n 7 0.2\nMIX 7\n 2 0.2\n 7 0.5\n 11 0.3\nMIX 11\n 7 0.3\n 11 0.7\n"
    "USE mix none\n";

INSTANTIATE_TEST_SUITE_P(
    Modes, ClosedColumn,
    ::testing::Values(
        Mode{"Mixing", CLAY, ""}, Mode{"Multicomponent", CLAY, MULTI_D},
        Mode{"Interlayers", CLAY, MULTI_D + " -interlayer_d true 0.1 0 5\n"},
        Mode{"InterlayersOfSomeCells",
             "EXCHANGE 1-2\n X 0.05\n -equil 1\n" +
                 std::string("EXCHANGE 3-4\n X 1e-9\n -equil 3\n"),
             MULTI_D + " -interlayer_d true 0.1 0 5\n"},
        Mode{"DiffuseLayers",
             "SURFACE 1-2\n Hfo_w 2e-3 600 5\n -donnan 1e-8\n -equil 1\n"
             "SURFACE 3\n Hfo_w 2e-3 600 5\n -donnan 1e-8\n -equil 3\n",
             MULTI_D},
        Mode{"IntegratedLayersThinnerThanTheDoubleLayer",
             "SURFACE 1-4\n Hfo_w 2e-3 600 1\n -diffuse_layer 2e-9\n -equil 1\n", ""},
        Mode{"CounterIonsOnly",
             "SURFACE 1-2\n Hfo_w 2e-3 600 5\n -donnan 1e-8\n -only_counter_ions\n -equil 1\n",
             MULTI_D},
        Mode{"FirstOrderZone", CLAY, " -stagnant 1 2e-6 0.2 0.2\n", {6, 7, 8, 9}},
        Mode{"FirstOrderZoneMulticomponent",
             CLAY,
             " -stagnant 1 2e-6 0.2 0.2\n" + MULTI_D,
             {6, 7, 8, 9}},
        Mode{"TwoLayers", TWO_LAYERS, " -stagnant 2\n", {7, 11}},
        // The protons are nine times as fast as the mixes suppose, and need substeps.
        Mode{"TwoLayersMulticomponent",
             TWO_LAYERS,
             " -stagnant 2\n -time_step 4e4 2\n" + MULTI_D,
             {7, 11}},
        Mode{"MobileSurface", colloid(1), MULTI_D},
        Mode{"MobileSurfaceAndStagnantZone",
             colloid(2) + colloid(9),
             " -stagnant 1 2e-6 0.2 0.2\n" + MULTI_D,
             {6, 7, 8, 9}}),
    mode_name);

/// Cell `n` of a column of four, counted along the flow.
int along(int n, bool backward) { return backward ? 5 - n : n; }

// `inlet` and `outlet` are the boundary conditions as seen along the flow, not by cell number.
struct Mirrored {
  const char* name;
  std::string inlet;
  std::string outlet;
  std::string options;
  bool colloids = false;
};

void PrintTo(const Mirrored& mode, std::ostream* out) { *out << mode.name; }

class BackwardFlow : public ::testing::TestWithParam<Mirrored> {
 protected:
  static void flush(TestRun& run, bool backward) {
    const Mirrored& mode = GetParam();
    const int inlet = along(0, backward);
    // The first simulation fills the column and both ends with fresh water. The second redefines
    // only the inlet, as salt water: solution 0 forward, solution 5 backward.
    std::string problem = QUIET_AND_EXACT + fresh_water("0-5") + "END\n" +
                          salt_water(std::to_string(inlet)) + "EXCHANGE 1-4\n X 0.005\n -equil 1\n";
    if (mode.colloids) problem += colloid(inlet);
    // The rate follows the sodium in each cell, so the magnesium released also depends on how the
    // salt front travels, and kinetics is mirrored along with transport.
    problem +=
        "RATES\n Leach\n -start\n 10 SAVE 1e-6 * TOT(\"Na\") * TIME\n -end\n"
        "KINETICS 1-4\n Leach\n -formula MgCl2 1\nUSE solution none\n"
        "TRANSPORT\n -cells 4\n -lengths 0.01\n -disp 0.004\n -shifts 3\n -time_step 1e4\n";
    // -bcond names the end at cell 1 first, so the two conditions trade places for backward flow:
    // constant flux becomes flux constant.
    problem += backward ? " -direction back\n -bcond " + mode.outlet + " " + mode.inlet
                        : " -direction forward\n -bcond " + mode.inlet + " " + mode.outlet;
    run.simulate(problem + "\n" + mode.options);
  }
};

TEST_P(BackwardFlow, MirrorsForwardFlow) {
  TestRun forward;
  TestRun backward;
  flush(forward, false);
  flush(backward, true);
  // The fresh water has no calcium, so finding some in cell 3 shows that the inflow has come that
  // far and that the comparison covers more than the initial state.
  EXPECT_GT(moles_in_cell(forward, 3, "Ca"), 1e-7);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    // Backward cell 4 is compared with forward cell 1, 3 with 2, and so on.
    expect_same(inventory_of(backward, {along(n, true)}), inventory_of(forward, {n}), 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BackwardFlow,
    ::testing::Values(Mirrored{"FluxEnds", "flux", "flux", " -correct_disp true\n"},
                      Mirrored{"ConstantInlet", "constant", "flux", ""},
                      Mirrored{"InterlayersAboveTheirLimit", "constant", "constant",
                               MULTI_D + " -interlayer_d true 0.1 0.05 5\n"},
                      Mirrored{"Colloids", "flux", "constant", MULTI_D, true}),
    mode_name);

}  // namespace
}  // namespace lumivo::testing
