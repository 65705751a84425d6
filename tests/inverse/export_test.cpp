/*
 * Runs small inputs with inverse modeling and compares the text of the files the runs leave behind
 * with expected lines, counts and numbers. Each test makes a ScratchFolder before anything else,
 * so the folder outlives the run and its file streams, and then names files by relative path.
 * Whole files are compared where they are short; in the long well files, single values are looked
 * up by the label that ends their line. The last two tests expect the run to end with an error
 * instead.
 */
#include "inverse/export_file.h"
#include "inverse/inverse_run.h"
#include "support/files.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

int count_lines(const std::string& text) {
  return static_cast<int>(std::ranges::count(text, '\n'));
}

/// The number at the start of the last line with that label.
double value_labelled(const std::string& text, const std::string& label) {
  // The label must fill the rest of its line, so "D" does not match "# Delta C-13 TDIC". With
  // several wells the last one is read. A missing label leaves only the final newline of the text,
  // on which stod throws rather than giving 0.
  const std::size_t line = text.rfind('\n', text.rfind("# " + label + "\n"));
  return std::stod(text.substr(line));
}

TEST(InverseExport, TheLonFileHoldsTheUsersSolutionsOnly) {
  ScratchFolder folder;
  TestRun run;
  run.simulate(R"(
    SOLUTION 1 Well A; -water 0.5; pH 6; Fe(2) 1; Fe(3) 0.001; Cl 2 charge
    SOLUTION 7; pe 10; C(4) 1; Na 1 charge; -isotope 13C -12
    INVERSE_MODELING 1; -solutions 7; -balances Na; C; -lon_varloke wells
    INVERSE_MODELING 2; -solutions 7; -balances Na; C; -lon_varloke wells)");

  const std::string text = read_file("wells.lon");
  // Labels start after 59 characters: 15 of number and 44 of gap here, 4 and 55 in the first line.
  const std::string gap(44, ' ');
  EXPECT_THAT(text, StartsWith("2.14" + std::string(55, ' ') + "# File format\n4020Well A\n"));
  // One format line and 51 lines per solution: two definitions that name the same file do not
  // repeat the wells.
  EXPECT_EQ(count_lines(text), 1 + 2 * 51);
  // The valence states are summed: 1 of Fe(2) and 0.001 of Fe(3).
  EXPECT_THAT(text, HasSubstr("\n          1.001" + gap + "# Iron\n"));
  EXPECT_THAT(text, HasSubstr("\n4020Solution 7\n" + std::string(59, ' ') + "# Lat/lon\n"));
  EXPECT_EQ(value_labelled(text, "Total wells"), 2);
  // Solution 7 is the last well; its pe of 10 times about 0.059 V gives 0.59.
  EXPECT_EQ(value_labelled(text, "Eh"), 0.59);
  EXPECT_EQ(value_labelled(text, "Delta C-13 TDIC"), -12);
  EXPECT_EQ(read_file("varloke.fil"), "wells\n");
}

TEST(InverseExport, EachModelWritesItsAdjustedWellsAndAModelFile) {
  ScratchFolder folder;
  TestRun run;
  run.simulate(R"(
    SOLUTION 1; -water 2; pH 8.3 charge; Ca 1; Na 1; Cl 2; C(4) 1; -isotope 13C -10 1
    SOLUTION 2 Spring; -water 2; pH 8.3 charge; Ca 0.5; Na 2; Cl 2; C(4) 1
      -isotope 13C -11 0; -isotope 2H -60 1
    INVERSE_MODELING; -pat_varloke wells.pat; -minimal; -balances Cl; -isotopes 13C
      -phases CaX2 precipitate; NaX; Ferrihydrite force dissolve; Calcite d 13C 2 0)");

  const std::string wells = read_file("wells.pat");
  EXPECT_THAT(wells, StartsWith("2.14               # File format\n1. Solution 1\n"
                                "             1     # C\n             0*    # S\n"));
  EXPECT_THAT(wells, HasSubstr("           -11     # C13\n"));
  EXPECT_THAT(wells, HasSubstr("# Well number\n1. Spring\n"));
  // The ratio of solution 1 has an uncertainty of 1 and is written as adjusted; that of solution 2
  // has 0 and must stay at -11.
  EXPECT_EQ(wells.find("-10     # C13"), std::string::npos);
  EXPECT_EQ(count_lines(wells), 1 + 2 * 50);
  EXPECT_EQ(value_labelled(wells, "D"), -60);
  EXPECT_NEAR(
      value_labelled(wells, "H2CO3") + value_labelled(wells, "HCO3") + value_labelled(wells, "CO3"),
      1, 1e-4);

  // Phase names are cut to eight characters, followed by F if forced. CaX2 trades one Ca for two
  // Na, and NaX gets no line. RS is valence times moles, 3 for iron and 4 for carbon.
  EXPECT_EQ(read_file("wells-1.mod"),
            "wells\n"
            "  1  2\n"
            " C  CA CL FE NA RS I1\n"
            "CaX2     + CA  -1.0000000 NA   2.0000000\n"
            "FerrihydF+ FE   1.0000000 RS   3.0000000\n"
            "Calcite  + C    1.0000000 CA   1.0000000 RS   4.0000000 I1   2.0000000\n"
            "\n"
            " 3 1 1 0 0  1.0000  0.0000"
            "000000"
            " 1.000\n"
            "   0.000 100.000   0.000   0.000 -25.000 100.000 100.000\n"
            "   0.000   0.000      0.      0.   0.000   0.000  \n"
            " -40.000 -25.000   0.000   0.000   0.000\n"
            " -40.000 -25.000   0.000   0.000   0.000 100.000\n"
            "\n");
  EXPECT_EQ(read_file("model.fil"), "wells-1.mod\n");
}

TEST(InverseExport, AListFileHoldsEachNameOnceAndOnALineOfItsOwn) {
  ScratchFolder folder;
  Messages msg;
  // The padded name must still count as "first", and the unfinished last line must be ended before
  // "third" is appended.
  std::ofstream("list") << "  first \nsecond";
  for (const char* name : {"first", "second", "third", "third"}) {
    add_name_to_list_file(msg, "list", name);
  }
  EXPECT_EQ(read_file("list"), "  first \nsecond\nthird\n");
}

TEST(InverseExport, AFileThatCannotBeOpenedOrWrittenEndsTheRun) {
  ScratchFolder folder;
  // On Linux /dev/full opens normally but fails each write, which reaches the write error rather
  // than the open error.
  std::filesystem::create_symlink("/dev/full", "full.pat");
  const std::pair<const char*, const char*> cases[] = {
      {"-lon_varloke nowhere/wells", "Can't open file, nowhere/wells."},
      {"-pat_varloke nowhere/wells", "Can't open file, nowhere/wells.pat."},
      {"-pat_varloke full", "Can't write file, full.pat."},
  };
  for (const auto& [option, message] : cases) {
    TestRun run;
    EXPECT_GT(run.try_simulate(std::string("SOLUTION 1-2\nINVERSE_MODELING\n") + option), 0);
    EXPECT_THAT(run.out.errors(), HasSubstr(message));
  }
}

TEST(InverseExport, AFileOfTheRunIsNotWrittenOver) {
  ScratchFolder folder;
  std::ofstream("wells.lon") << "the input\n";
  TestRun run;
  // The file is registered without the "./" that the option uses, so a comparison of spellings
  // alone would miss it.
  run.msg.own_files.add("wells.lon", "input");
  EXPECT_GT(run.try_simulate("SOLUTION 1-2\nINVERSE_MODELING\n -lon_varloke ./wells"), 0);
  EXPECT_THAT(run.out.errors(), HasSubstr("Will not write over the input file, ./wells.lon."));
  EXPECT_EQ(read_file("wells.lon"), "the input\n");
}

}  // namespace
}  // namespace lumivo::testing
