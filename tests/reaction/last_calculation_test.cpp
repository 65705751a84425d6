/*
 * Punches user values from the last calculation a second time and compares them between runs that
 * saved or discarded different things. A test simulates first, then enters with_last_calculation,
 * which runs a callback while the result can be read, and punched copies the values out.
 */
#include "reaction/last_calculation.h"

#include "reaction/every_reactant.h"
#include "report/selected_output.h"
#include "support/test_run.h"

namespace lumivo::testing {
namespace {

using ::testing::Each;
using ::testing::Ne;

const std::string PROBLEM = every_reactant("-donnan 1e-8") + R"in(
USER_PUNCH
  10 PUNCH EQUI("Gypsum"), GAS("CO2(g)"), S_S("Aragonite"), SURF("Zn", "Hfo")
  20 PUNCH EDL("Cl", "Hfo"), EDL("water", "Hfo"), EDL("psi", "Hfo"), STEP_NO, TOT("Ca")
USE solution 1
REACTION 1
  HCl 1
  1 2 mmol
)in" + USE_EVERY_REACTANT;

std::vector<double> punched(Calculator& calc) {
  // Nine matches what the two PUNCH lines of PROBLEM send, four and then five, so index 6 is EDL
  // psi and index 7 is STEP_NO.
  std::vector<double> values(9);
  punch_user_punch(calc, values);
  return values;
}

std::vector<double> punched_for_result(TestRun& run) {
  std::vector<double> values;
  with_last_calculation(run, [&] { values = punched(run); });
  return values;
}

TEST(LastCalculation, IsWhatTheReportSawWhateverBecomesOfItsEntities) {
  TestRun unsaved;
  unsaved.simulate(PROBLEM + "END\n");
  const std::vector<double> expected = punched_for_result(unsaved);
  EXPECT_THAT(expected, Each(Ne(0)));
  // REACTION 1 lists two amounts, so the step that is read again is number 2.
  EXPECT_EQ(expected[7], 2);

  TestRun run;
  run.simulate(PROBLEM + save_everything(1) + "END\n");
  EXPECT_EQ(punched_for_result(run), expected);
  EXPECT_EQ(run.progress.state, State::inverse);
  EXPECT_EQ(run.use.surface.ptr, nullptr);

  run.entities.reinitialize();
  EXPECT_EQ(punched_for_result(run), expected);
}

TEST(LastCalculation, KeepsTheAmountsThatPhasesStartedFrom) {
  TestRun run;
  run.simulate("SOLUTION 1\nEQUILIBRIUM_PHASES 1\nHalite 0 0.25\nSAVE equilibrium_phases 1\nEND\n");
  with_last_calculation(run, [&] {
    const Unknown& halite = *run.model.pure_phase_unknown;
    // The water takes up the whole 0.25 mol, and the difference is still -0.25 after SAVE has
    // stored the phase assemblage.
    EXPECT_NEAR(halite.moles - halite.pure_phase->moles, -0.25, 1e-9);
  });
}

TEST(LastCalculation, CanBeReadWithoutACalculationOrAModel) {
  TestRun run;
  run.simulate("USER_PUNCH\n10 PUNCH EQUI(\"Gypsum\"), EDL(\"psi\", \"Hfo\")\nEND\n");
  EXPECT_THAT(punched_for_result(run), Each(0));

  run.simulate(PROBLEM + "END\n");
  free_model_allocs(run.model);
  EXPECT_EQ(punched_for_result(run)[6], 0);  // the potential of the surface
}

}  // namespace
}  // namespace lumivo::testing
