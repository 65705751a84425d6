/*
 * Runs whole problem texts through a fresh TestRun and checks what they leave behind: selected
 * output, stored solutions, warnings and the text on the screen.
 */
#include "support/test_run.h"

namespace lumivo {
namespace {

using ::testing::DoubleNear;
using ::testing::HasSubstr;
using ::testing::Pointwise;
using testing::TestRun;

TEST(Batch, TheLongestStepListSetsTheNumberOfSteps) {
  const std::string problem = R"(
    RATES; Salt; -start; 10 SAVE 1e-5 * TIME; -end
    SOLUTION 1
    REACTION; NaCl; 1 2 3 mmol
    KINETICS; Salt; -formula KBr; -m 1; -steps 100 in 4 steps
    SELECTED_OUTPUT; -high_precision; -totals Na K
    SAVE solution 5-6
  )";
  // The first value is the initial solution. Without increments each amount counts from the start,
  // so the fourth step repeats 3 mmol; with them the amounts add up: 1, 1+2=3, 3+3=6, 6+3=9.
  const std::pair<std::string, std::vector<double>> modes[] = {
      {"INCREMENTAL_REACTIONS false", {0, 1e-3, 2e-3, 3e-3, 3e-3}},
      {"INCREMENTAL_REACTIONS true", {0, 1e-3, 3e-3, 6e-3, 9e-3}},
  };
  for (const auto& [mode, sodium] : modes) {
    TestRun run;
    run.simulate(problem + mode);
    EXPECT_THAT(run.selected("Na"), Pointwise(DoubleNear(1e-9), sodium));
    // The rate gives 1e-5 * 100 = 1e-3 mol over the four steps, 2.5e-4 in each, whichever mode is
    // set.
    EXPECT_THAT(run.selected("K"), Pointwise(DoubleNear(1e-9), {0.0, 2.5e-4, 5e-4, 7.5e-4, 1e-3}));
    EXPECT_THAT(run.selected("time"), Pointwise(DoubleNear(1e-9), {-99, 25, 50, 75, 100}));
    EXPECT_NEAR(run.moles_in_solution(6, "Na"), sodium.back(), 1e-10);
    EXPECT_EQ(run.moles_in_solution(1, "Na"), 0);
    EXPECT_NEAR(run.entities.kinetics.bsearch(1)->comps[0].m, 1 - 1e-3, 1e-10);
  }
}

/// How often `line` occurs in `text`.
int occurrences(std::string_view text, std::string_view line) {
  int count = 0;
  for (std::size_t at = text.find(line); at != std::string_view::npos;
       at = text.find(line, at + 1)) {
    ++count;
  }
  return count;
}

TEST(StatusLine, IsRewrittenOnlyAFewTimesASecondAndEndsWhereTheRunEnded) {
  TestRun run;
  run.host.has_terminal = true;
  run.simulate(R"(
    SOLUTION 0; Na 2; Cl 2
    SOLUTION 1-400; Ca 1; Cl 2
    TRANSPORT; -cells 400; -shifts 3; -lengths 0.01; -dispersivities 0.001; -diffusion_coefficient 0
  )");
  run.do_status();
  const std::string& screen = run.out.text(OutputKind::screen);
  // 2,400 cell steps, each of which once rewrote the line.
  EXPECT_LT(occurrences(screen, "Transport step"), 200);
  const std::size_t done = screen.find("Done.");
  // Without this, npos would make the searches below start from the end of the text.
  ASSERT_NE(done, std::string::npos);
  EXPECT_EQ(screen.rfind("Transport step   3. Mixrun   1. Cell 400.", done),
            screen.rfind("Transport step", done));
}

TEST(Copy, RequestsAreCarriedOutOnceAtTheEndOfTheirSimulation) {
  TestRun run;
  run.simulate(R"(
    COPY solution 2 1-3
    COPY exchange 9 10
    SOLUTION 1; Na 1
    REACTION; NaCl; 1 mmol
    SAVE solution 2
    END
    SOLUTION 2; Na 7
  )");
  // The copy is requested before solution 2 is saved with 1 + 1 = 2 mmol. Copying again after the
  // second simulation would leave 7 mmol here.
  EXPECT_NEAR(run.moles_in_solution(1, "Na"), 2e-3, 1e-10);
  EXPECT_NEAR(run.moles_in_solution(3, "Na"), 2e-3, 1e-10);
  EXPECT_THAT(run.out.warnings(), HasSubstr("EXCHANGE to copy not found."));
}

}  // namespace
}  // namespace lumivo
