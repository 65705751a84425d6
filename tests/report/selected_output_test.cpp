/*
 * Feeds complete input texts to a TestRun and checks what selected output makes of them: the table
 * as exact text, single columns read back by heading, and the fields handed to a callback. The
 * user punch tests share one input, whose program punches a text, a number and one value more than
 * it has headings. Two tests go on to give the same run a second input.
 */
#include "report/selected_output.h"

#include "support/test_run.h"

namespace lumivo::testing {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

/// A line of fields, each right-aligned and ended by a tab.
std::string line(std::initializer_list<std::string_view> fields, int width = 12) {
  std::string text;
  for (const std::string_view field : fields) text += sformat("%*s\t", width, field);
  return text + "\n";
}

const std::string& table(TestRun& run) { return run.out.text(OutputKind::selected_output); }

TEST(SelectedOutput, LaysOutIdentifiersAndFillValues) {
  TestRun run;
  run.simulate(R"(
SELECTED_OUTPUT
  -reaction
  -temperature
  -totals Na Xx
  -molalities Ca+2
  -activities Nope
  -equilibrium_phases Calcite
  -si Gypsum
  -gases O2(g)
  -kinetic_reactants Slow
  -solid_solutions Aragonite
SOLUTION 4
  pH 6.5
  Na 2
END
)");
  // The comparison is of text, so spacing, number formats and even the sign of the zero under
  // dk_Slow count. Names with nothing to report keep their column and get a filler: total 0 for
  // Xx, log activity -1000 for Nope, index -999.999 for Gypsum.
  EXPECT_EQ(table(run),
            line({"sim",       "state",   "soln",     "dist_x",    "time",      "step",
                  "pH",        "pe",      "reaction", "temp",      "Na",        "Xx",
                  "m_Ca+2",    "la_Nope", "Calcite",  "d_Calcite", "si_Gypsum", "pressure",
                  "total mol", "volume",  "g_O2(g)",  "k_Slow",    "dk_Slow",   "s_Aragonite"}) +
                line({"1",          "i_soln",     "4",           "-99",         "-99",
                      "-99",        "6.5",        "4",           "-99",         "25.000",
                      "2.0000e-03", "0.0000e+00", "0.0000e+00",  "-1.0000e+03", "0.0000e+00",
                      "0.0000e+00", "-999.9990",  "0.0000e+00",  "0.0000e+00",  "0.0000e+00",
                      "0.0000e+00", "0.0000e+00", "-0.0000e+00", "0.0000e+00"}));
  EXPECT_EQ(run.out.warnings(), "Did not find master species, Xx.\nDid not find species, Nope.\n");
}

const std::string PUNCHING = R"(
SELECTED_OUTPUT
  -reset false
  -high_precision
  -pH
USER_PUNCH
  -headings label twice
  10 PUNCH "well", 2 * TC, 3
SOLUTION 1
END
)";

TEST(SelectedOutput, UserPunchRunsForTheResultWithoutWritingAnything) {
  TestRun run;
  run.simulate(PUNCHING);
  // The row stops after pH although the headings name two punched columns, since in_every_row is
  // not set here.
  const std::string written = line({"pH", "label", "twice"}, 20) + line({"7.000000000000e+00"}, 20);
  EXPECT_EQ(table(run), written);

  run.punch.user_punch = false;
  // Two slots meet three punched values: the text leaves its -1 alone, 2 * 25 fills the second,
  // and the 3 finds no slot. The second call gives the same, so filling starts at the front again.
  std::vector<double> values(2, -1);
  punch_user_punch(run, values);
  punch_user_punch(run, values);
  EXPECT_THAT(values, ElementsAre(-1, 50));
  EXPECT_EQ(table(run), written);
  EXPECT_EQ(run.out.warnings(), "");
  EXPECT_FALSE(run.punch.user_punch);

  // A program that punches 8 and 9 in a later run must not reach the vector lent to the earlier
  // calls.
  run.simulate("USER_PRINT\n10 PUNCH 8, 9\nSOLUTION 1\nEND\n");
  EXPECT_THAT(values, ElementsAre(-1, 50));
}

TEST(SelectedOutput, NamesItsValuesForACallbackThatFilesThem) {
  struct Filer : OutputCallback {
    // Refusing every kind of text must not stop write_field, which is how the values arrive.
    bool wants(OutputKind /*kind*/) const override { return false; }
    void write(OutputKind /*kind*/, std::string_view /*text*/, bool /*stop*/) override {}
    void write_field(std::string_view heading, std::string_view /*text*/) override {
      if (!heading.empty()) headings.emplace_back(heading);
    }
    std::vector<std::string> headings;
  } filer;
  TestRun run;
  run.msg.add_output_callback(&filer);
  run.user_punch.in_every_row = true;
  run.simulate(PUNCHING);
  EXPECT_THAT(filer.headings, ElementsAre("pH", "label", "twice", "no_heading_1"));

  filer.headings.clear();
  run.host.korval = true;
  run.simulate(R"(
SELECTED_OUTPUT
  -user_punch false
  -step
  -temperature
  -totals Ca
  -equilibrium_phases Calcite
SOLUTION 1
)");
  // The temperature comes under temp(C) here, not temp as in the table, and neither the step nor
  // the Ca total brings a named field.
  EXPECT_THAT(filer.headings, ElementsAre("pH", "temp(C)", "Calcite"));
}

TEST(SelectedOutput, UserPunchFillsEveryRowWhenThereIsNoResult) {
  TestRun run;
  run.user_punch.in_every_row = true;
  run.simulate(PUNCHING + "USE solution 1\nREACTION_TEMPERATURE\n10 30\nEND\n");
  // The initial solution at 25 Celsius gives 50, then the steps at 10 and 30 give 20 and 60.
  EXPECT_THAT(run.selected("twice"), ElementsAre(50, 20, 60));
}

TEST(SelectedOutput, AccumulatesTheTimeOfIncrementalStepsWithoutChangingTheReport) {
  TestRun run;
  run.simulate(R"(
RATES
  Salt
  -start
  10 SAVE 1e-5 * TIME
  -end
SOLUTION 1
END
SELECTED_OUTPUT
  -kinetic_reactants salt
INCREMENTAL_REACTIONS
USE solution 1
KINETICS
  Salt
  -formula NaCl
  -m 0.01
  -steps 100 200
END
)");
  EXPECT_THAT(run.selected("time"), ElementsAre(100, 300));
  // The rate is 1e-5 mol per second: 100 s take 0.001 from 0.01, and the next 200 s take 0.002 and
  // leave 0.007.
  EXPECT_THAT(run.selected("k_salt"), ElementsAre(0.009, 0.007));
  EXPECT_THAT(run.selected("dk_salt"), ElementsAre(0.001, 0.002));
  EXPECT_THAT(run.out.report(),
              HasSubstr("Time step: 200 seconds  (Incremented time: 300 seconds)"));
}

TEST(SelectedOutput, KeepsTheVolumeOfAnEmptyVessel) {
  TestRun run;
  run.simulate(R"(
SOLUTION 1
END
SELECTED_OUTPUT
  -gases N2(g)
USE solution 1
GAS_PHASE
  -fixed_volume
  -volume 3
  N2(g) 0
END
)");
  EXPECT_THAT(run.selected("volume"), ElementsAre(DoubleNear(3, 1e-12)));
}

}  // namespace
}  // namespace lumivo::testing
