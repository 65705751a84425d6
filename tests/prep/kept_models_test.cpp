#include "support/test_run.h"

namespace lumivo::testing {
namespace {

// Four mobile cells with an exchanger and calcite, and a stagnant cell beside each.
const std::string COLUMN = R"(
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
)" + COLUMN;

// As above, but the waters differ in temperature, which mixing spreads along the column, and in
// the redox couple: the mobile cells have none, the stagnant ones and the water that flows in
// divide iron by Fe(2)/Fe(3). A model is taken up in a cell at another temperature than the one it
// was kept at, and must then have the log Ks of that cell.
const std::string WARM_REDOX_COLUMN = R"(
SELECTED_OUTPUT
  -reset false
  -high_precision true
  -temperature true
  -ph true
  -pe true
  -totals Na Ca Cl C Fe(2) Fe(3)
  -molalities CaX2 NaX Fe+2 Fe+3 CO3-2 CaHCO3+ OH-
  -equilibrium_phases Calcite
  -saturation_indices Calcite Siderite
SOLUTION 0
  units mmol/kgw
  temp 5
  pH 3 charge
  -redox Fe(2)/Fe(3)
  Fe(2) 0.2
  Fe(3) 0.01
  Cl 4
SOLUTION 1-4
  units mmol/kgw
  temp 40
  pH 7 charge
  pe 2
  Na 2
  Ca 1
  Cl 4
SOLUTION 5-9
  units mmol/kgw
  temp 15
  pH 6.5 charge
  -redox Fe(2)/Fe(3)
  Na 2
  Ca 1.5
  Fe(2) 0.01
  Fe(3) 0.001
  Cl 5
)" + COLUMN;

using Headings = std::vector<std::string>;

const Headings STAGNANT_HEADINGS = {
    "pH",    "pe",     "Na",      "Ca",        "Cl",    "C",       "Mg",         "m_CaX2",
    "m_NaX", "m_MgX2", "m_CO3-2", "m_CaHCO3+", "m_OH-", "Calcite", "si_Calcite", "si_Dolomite"};

/// The selected output of a problem, every column, row by row.
std::vector<std::vector<double>> table(TestRun& run, const Headings& headings) {
  std::vector<std::vector<double>> columns;
  for (const std::string& heading : headings) columns.push_back(run.selected(heading));
  return columns;
}

/// With the trace of the model equations every model is built afresh, for it would not be traced
/// again when taken up.
std::vector<std::vector<double>> afresh(const std::string& problem,
                                        const Headings& headings = STAGNANT_HEADINGS) {
  TestRun run;
  run.simulate("KNOBS\n  -debug_prep true\n" + problem);
  return table(run, headings);
}

std::vector<std::vector<double>> kept(const std::string& problem,
                                      const Headings& headings = STAGNANT_HEADINGS) {
  TestRun run;
  run.simulate(problem);
  return table(run, headings);
}

TEST(KeptModels, GiveWhatAFreshBuildGives) {
  const auto expected = afresh(STAGNANT_COLUMN);
  ASSERT_GT(expected.front().size(), 40U);
  EXPECT_EQ(kept(STAGNANT_COLUMN), expected);
}

TEST(KeptModels, GiveWhatAFreshBuildGivesAtEveryTemperatureAndCouple) {
  const Headings headings = {"temp",      "pH",      "pe",         "Na",         "Ca",
                             "Cl",        "C",       "Fe(2)",      "Fe(3)",      "m_CaX2",
                             "m_NaX",     "m_Fe+2",  "m_Fe+3",     "m_OH-",      "m_CO3-2",
                             "m_CaHCO3+", "Calcite", "si_Calcite", "si_Siderite"};
  const auto expected = afresh(WARM_REDOX_COLUMN, headings);
  ASSERT_GT(expected.front().size(), 40U);
  // The cells take many temperatures, not just those of the waters that were given.
  std::vector<double> temperatures = expected.front();
  std::ranges::sort(temperatures);
  EXPECT_GT(std::ranges::unique(temperatures).begin() - temperatures.begin(), 20);
  EXPECT_EQ(kept(WARM_REDOX_COLUMN, headings), expected);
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
  EXPECT_EQ(table(run, STAGNANT_HEADINGS), expected);
}

}  // namespace
}  // namespace lumivo::testing
