#include "support/test_run.h"

namespace lumivo::testing {
namespace {

// A mobile cell with an exchanger and a stagnant cell without one: the models of the two shapes
// take turns in every cell and shift. The mobile cells also hold calcite, which dissolves away in
// the first of them, so a third shape comes and goes.
const std::string STAGNANT_COLUMN = R"(
SELECTED_OUTPUT
  -reset false
  -high_precision true
  -ph true
  -pe true
  -totals Na Ca Cl C Mg
  -molalities CaX2 NaX MgX2 CO3-2 CaHCO3+ OH-
  -equilibrium_phases Calcite
  -saturation_indices Calcite Dolomite
SOLUTION 0
  units mmol/kgw
  pH 4 charge
  Mg 2
  Cl 4
SOLUTION 1-9
  units mmol/kgw
  pH 7 charge
  Na 2
  Ca 1
  Cl 4
EXCHANGE 1-4
  X 0.01
  -equilibrate 1
EQUILIBRIUM_PHASES 1-4
  Calcite 0 2e-5
TRANSPORT
  -cells 4
  -shifts 6
  -time_step 3600
  -lengths 4*0.01
  -dispersivities 4*0.002
  -diffusion_coefficient 0
  -stagnant 1 1e-5 0.3 0.1
  -punch_cells 1-9
END
)";

/// The selected output of a problem, every column, row by row.
std::vector<std::vector<double>> table(TestRun& run) {
  std::vector<std::vector<double>> columns;
  for (const char* heading :
       {"pH", "pe", "Na", "Ca", "Cl", "C", "Mg", "m_CaX2", "m_NaX", "m_MgX2", "m_CO3-2",
        "m_CaHCO3+", "m_OH-", "Calcite", "si_Calcite", "si_Dolomite"}) {
    columns.push_back(run.selected(heading));
  }
  return columns;
}

/// With the trace of the model equations every model is built afresh, for it would not be traced
/// again when taken up.
std::vector<std::vector<double>> afresh(const std::string& problem) {
  TestRun run;
  run.simulate("KNOBS\n  -debug_prep true\n" + problem);
  return table(run);
}

std::vector<std::vector<double>> kept(const std::string& problem) {
  TestRun run;
  run.simulate(problem);
  return table(run);
}

TEST(KeptModels, GiveWhatAFreshBuildGives) {
  const auto expected = afresh(STAGNANT_COLUMN);
  ASSERT_GT(expected.front().size(), 40U);
  EXPECT_EQ(kept(STAGNANT_COLUMN), expected);
}

TEST(KeptModels, AreDroppedWhenTheDatabaseChanges) {
  // The second column runs under another exchange constant of calcium, which every model of the
  // first, kept or not, must forget.
  const std::string changed =
      "EXCHANGE_SPECIES\n  Ca+2 + 2X- = CaX2\n  -log_k 1.2\n" + STAGNANT_COLUMN;
  const auto expected = afresh(changed);
  TestRun run;
  run.simulate(STAGNANT_COLUMN);
  run.out.clear();
  run.simulate(changed);
  EXPECT_EQ(table(run), expected);
}

}  // namespace
}  // namespace lumivo::testing
