/*
 * Checks how text is cut into logical lines before a block is read, for a source fed by a
 * character stream and one fed by a vector of strings. Most tests drain a source through one
 * helper, which calls check_line until it returns eof, and compare the pieces. The two sources
 * differ: the stream joins lines at a backslash and cuts comments, the vector source keeps both as
 * text. Others run whole blocks to see how echo and blank lines come out.
 */
#include "reading.h"

namespace lumivo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Takes an rvalue so that a test can pass a temporary source, which is used up by the loop.
std::vector<std::string> lines_of(LineSource&& source, const LineRequest& request = {}) {
  Messages msg;
  std::vector<std::string> lines;
  for (Line line; (line = source.check_line(msg, request)).code != LineCode::eof;) {
    lines.emplace_back(line.text);
  }
  return lines;
}

TEST(StreamLineSource, SplitsJoinsAndCutsComments) {
  // The backslash and the line break go but the blanks around them stay, so one blank before and
  // two after give "a   b". A backslash inside a comment joins nothing, and one at the end of the
  // text is kept.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a;b\nc", {"a", "b", "c"}},
      {"a \\  \nb\n", {"a   b"}},
      {"a \\\r\nb\r", {"a b"}},
      {"a\\\\\nb", {"a\\b"}},
      {"a\\b\nc\\", {"a\\b", "c\\"}},
      {"a # b; c \\\nd", {"a ", "d"}},
      {"\n \t\n # only a comment\n;;", {}},
  };
  for (const auto& [text, lines] : cases) {
    EXPECT_EQ(lines_of(StreamLineSource(characters_of(text))), lines) << text;
  }
}

TEST(StreamLineSource, EndsALineAtEveryKindOfLineBreak) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a\rb\r\nc\n\rd", {"a", "b", "c", "d"}},
      {"a # x\rb", {"a ", "b"}},
      {"a \\\rb", {"a b"}},
      {"a\r\r\n\r", {"a"}},
  };
  for (const auto& [text, lines] : cases) {
    EXPECT_EQ(lines_of(StreamLineSource(characters_of(text))), lines) << text;
  }
}

TEST(StreamLineSource, RefusesAKeywordOrTheEndWhereDataIsRequired) {
  Reading reading;
  StreamLineSource source(characters_of("END"));
  const LineRequest request{.name = "a table", .allow_eof = false, .allow_keyword = false};
  // The keyword is reported but does not throw, so the same source can go on to its end, where the
  // next call does throw.
  source.check_line(reading.msg, request);
  EXPECT_EQ(reading.out.errors(),
            "Expected data for a table, but got a keyword ending data block.\n");
  EXPECT_THROW(source.check_line(reading.msg, request), FatalError);
  EXPECT_THAT(reading.out.errors(), HasSubstr("Unexpected eof while reading a table"));
}

TEST(StreamLineSource, EveryLineIsEchoedOnce) {
  Reading reading;
  reading.read(
      "TITLE t\nmore\nSOLUTION 1\n -te 10 # cool\n Na 1\nPHASES\nSalt\nNaCl = Na+ + Cl-\n"
      "USE solution 1\nMIX\n1 1\nEND");
  // The twelve input lines are divided between two outputs, three here and nine in the echo, and
  // the option is written with its full name.
  EXPECT_EQ(reading.out.report(), "\t temp 10 # cool\n\t Na 1\n\tSalt\n");
  EXPECT_EQ(reading.out.text(OutputKind::echo),
            "\tTITLE t\n\tmore\n\tSOLUTION 1\n\tPHASES\n\tNaCl = Na+ + Cl-\n"
            "\tUSE solution 1\n\tMIX\n\t1 1\n\tEND\n");
}

TEST(VectorLineSource, SkipsEmptyLinesAndSplitsAtSemicolonsButCutsAndJoinsNothing) {
  const std::vector<std::string_view> lines = {"", "a; b # c; d", "  # note; e", " \t", "f \\"};
  EXPECT_THAT(lines_of(VectorLineSource(lines)), ElementsAre("a", " b # c; d", "f \\"));
  // Five strings give six lines, because "a; b # c; d" splits once; the semicolon after the # does
  // not split.
  EXPECT_EQ(lines_of(VectorLineSource(lines), {.allow_empty = true}).size(), lines.size() + 1);
}

TEST(VectorLineSource, ReadsATextThatHoldsLineBreaksAsItsLines) {
  // A final line break ends a line without starting another, so "a\n" holds one line, but a final
  // semicolon leaves an empty piece.
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"SOLUTION 1\n pH 8\r\n Ca 1\r Cl 2", {"SOLUTION 1", " pH 8", " Ca 1", " Cl 2"}},
      {"a\n", {"a"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"", {""}},
      {"SOLUTION 1; pH 8;Ca 1\n Cl 2 # in mg; Na 1",
       {"SOLUTION 1", " pH 8", "Ca 1", " Cl 2 # in mg; Na 1"}},
      {"a;", {"a", ""}},
  };
  for (const auto& [text, lines] : cases) {
    const std::vector<std::string_view> texts = {text};
    EXPECT_EQ(lines_of(VectorLineSource(texts), {.allow_empty = true}), lines) << text;
    // The count must agree with what the source hands out when empty lines are allowed.
    EXPECT_EQ(lines_held(text), lines.size()) << text;
  }
  const std::vector<std::string_view> texts = {"a\nb", "c", "\rd\n"};
  EXPECT_THAT(lines_of(VectorLineSource(texts)), ElementsAre("a", "b", "c", "d"));
}

TEST(VectorLineSource, ClassifiesByTheFirstWord) {
  const std::vector<std::string_view> lines = {"  -temp 5", "-5", " Solution 2", "-solution",
                                               "solutions"};
  VectorLineSource source(lines);
  Messages msg;
  using enum LineCode;
  // "-5" is data because a number follows the dash, and asking again after the end gives eof
  // again.
  for (const LineCode code : {option, data, keyword, option, data, eof, eof}) {
    EXPECT_EQ(source.check_line(msg, {}).code, code);
  }
}

TEST(VectorLineSource, BlankLinesAreTextOnlyInATitle) {
  Reading reading;
  reading.read_lines({"TITLE Well", "", "# 7", "USER_PUNCH", "10 PUNCH 1", "-end", "", "RATES",
                      "# in mol/s", "Quartz", "10 SAVE 0", "SELECTED_OUTPUT", "-ph false", ""});
  EXPECT_EQ(reading.out.errors(), "");
  EXPECT_EQ(reading.title_x, " Well\n\n# 7");
  EXPECT_EQ(reading.user_punch.program.commands, ";10 PUNCH 1");
  // Had the blank line or the comment been taken for a name, there would be more than one rate.
  ASSERT_EQ(reading.db.rates.size(), 1U);
  EXPECT_EQ(reading.db.rates[0]->name, "Quartz");
  EXPECT_FALSE(reading.punch.ph);
}

}  // namespace
}  // namespace lumivo::testing
