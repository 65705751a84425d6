/*
 * Checks the layer between lines and blocks: the loop that matches options to a table of actions,
 * and the readers for flags, number lists, ranges and entity headers. Most tests place a reader on
 * the first line of a short text, with semicolons standing in for line breaks, and call one
 * function on it. The loop is observed through actions that write their label and the rest of the
 * line into a string. The last tests read whole blocks to check the limits on list and range
 * sizes.
 */
#include "input/options.h"

#include "input/entity_header.h"
#include "reading.h"

namespace lumivo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// A reader that stands on the first line of a text.
struct OnText : Reading {
  // Steps onto the first line at once, so in the loop tests "KNOBS" is already consumed as the
  // header and the options start on the next line.
  explicit OnText(const std::string& text) : source(characters_of(text)) { reader.next_line(); }

  // Declared before the reader, whose initializer uses it; members are initialized in this order.
  StreamLineSource source;
  Reader reader{*this, source, InputText::problem};
};

/// What the actions of a small table see of the lines of a block.
std::string trace_of(OnText& text) {
  std::string trace;
  // The actions hold a reference to the trace, so the table must not outlive this function.
  const auto note = [&trace](const char* label) {
    return [&trace, label](Reader& reader) { trace += sformat("%s(%s)", label, reader.rest); };
  };
  // The order matters: "-t" fits both temp and temperature and goes to the first.
  const Options options = {
      {"temp", note("temp")},
      {"temperature", note("temperature")},
      {"list", note("list"), Continuation::continues},
      {"cells", same_as("list")},
      {"quiet", note("quiet"), Continuation::unchanged},
  };
  read_options(text.reader, "TEST", options, note("data"));
  return trace;
}

TEST(OptionLoop, AbbreviatesInTableOrderAndContinuesOptions) {
  // Without a dash the full name is needed, so "Temp 3" is an option and "te 4" is data. In the
  // second row "3" still goes to list, because quiet leaves the continued option unchanged, but
  // after temp the "4" is plain data. An unknown option ends the continuation, and a keyword ends
  // the loop.
  const std::pair<std::string, std::string> cases[] = {
      {"-t 1;-TEMPE 2;Temp 3;te 4", "temp( 1)temperature( 2)temp( 3)data(te 4)"},
      {"-c 1;2;-quiet;3;-temp;4", "list( 1)list(2)quiet()list(3)temp()data(4)"},
      {"-list;-bogus;1", "list()data(1)"},
      {"-list;END;1", "list()"},
  };
  for (const auto& [lines, trace] : cases) {
    OnText text("KNOBS;" + lines);
    EXPECT_EQ(trace_of(text), trace);
  }
}

TEST(OptionLoop, AnUnknownOptionIsReportedAndEchoedEvenWithoutEcho) {
  OnText text("KNOBS;-temp 1;-x 2");
  text.pr.echo_input = false;
  trace_of(text);
  EXPECT_EQ(text.out.errors(), "Unknown option.\n-x 2\nUnknown input in TEST keyword.\n-x 2\n");
  EXPECT_EQ(text.out.report(), "\t-x 2\n");
  // One line counts twice, as an unknown option and as unknown input of the block.
  EXPECT_EQ(text.msg.input_error, 2);
}

TEST(OptionLoop, CanSkipToTheNextOption) {
  OnText text("KNOBS;stray;-temp 1");
  double value = 0;
  const Options options = {{"temp", set_number(value)}};
  // The stray line is reported and skipped, and the search goes on to the option.
  EXPECT_EQ(next_keyword_or_option(text.reader, options).option, options.begin());
  EXPECT_EQ(text.out.errors(), "Expected a keyword or option.\nstray\n");
}

TEST(Values, OnlyAWordWithAnFIsFalse) {
  OnText text("false F no true 0");
  // "no" and "0" contain no leading f and so read as true; the argument matters only once the line
  // is used up.
  for (const bool expected : {false, false, true, true, true}) {
    EXPECT_EQ(text.reader.true_false(false), expected);
  }
  EXPECT_FALSE(text.reader.true_false(false));
  EXPECT_TRUE(text.reader.true_false());
}

TEST(Values, NumberListsRepeatAndStopAtAWord) {
  // A count of zero or less adds nothing, so 0*7 and -2*7 vanish. Numbers read before a bad word
  // are kept, and the result tells that the line was not finished.
  const std::tuple<std::string, std::vector<double>, bool> cases[] = {
      {"0 3*25.5 0*7 -2*7 1e2", {0, 25.5, 25.5, 25.5, 100}, true},
      {"1 x 2", {1}, false},
      {"1 2* 3", {1}, false},
      {"1.5*2", {}, false},
  };
  for (const auto& [line, expected, complete] : cases) {
    OnText text(line);
    std::vector<double> values;
    EXPECT_EQ(read_number_list(text.reader, values), complete) << line;
    EXPECT_EQ(values, expected) << line;
  }
}

TEST(Values, IntegerListsExpandRanges) {
  // The last range ends at the largest 32-bit int, where a loop that steps past its end would
  // overflow.
  OnText text("1 3-5 2147483646-2147483647 rest");
  std::vector<int> values;
  read_list_ints_range(text.reader, Sign::positive, values);
  EXPECT_THAT(values, ElementsAre(1, 3, 4, 5, 2147483646, 2147483647));
  EXPECT_EQ(text.reader.token().text, "rest");

  const Mistake mistakes[] = {
      {"5-3", "Expected an integer range n-m, with n <= m.\n5-3\n"},
      {"5-", "Expected an integer range n-m.\n"},
      {"0", "Expected an integer greater than zero.\n"},
      {"1-2000000000", "may not hold more than"},
  };
  for (const auto& [line, message] : mistakes) {
    OnText wrong(line);
    read_list_ints_range(wrong.reader, Sign::positive, values);
    EXPECT_THAT(wrong.out.errors(), HasSubstr(message));
  }
}

TEST(Values, AnEntityHeaderHasANumberOrRangeAndADescription) {
  // A missing number gives 1 and leaves the whole text as description, while a written 0 is kept.
  const std::tuple<std::string, int, int, std::string> cases[] = {
      {"SOLUTION 3-5 Well water", 3, 5, "Well water"},
      {"SOLUTION   Well 7", 1, 1, "Well 7"},
      {"SOLUTION 0", 0, 0, ""},
  };
  for (const auto& [line, first, last, description] : cases) {
    OnText text(line);
    const Entity header = read_number_description(text.reader);
    EXPECT_EQ(std::tuple(header.n_user, header.n_user_end, header.description.str()),
              std::tuple(first, last, description));
  }
  expect_errors("Solution ", {{"3-x", "Reading number range for solution."},
                              {"-2", "Reading number range for solution."},
                              {"-2-5", "Reading number range for solution."},
                              {"99999999999", "Reading number range for solution."}});
}

TEST(Values, HugeCountsAreErrorsRatherThanAllocations) {
  // The two -steps lists stay below the limit singly but reach 1200000 together, and 0-2147483647
  // holds one number more than an int can count.
  for (const char* text :
       {"SOLUTION 1-2000000000", "SAVE solution 0-2147483647", "COPY solution 1 2-2000000000",
        "REACTION;2000000000*1", "KINETICS;-steps 600000*1 600000*1",
        "LLNL_AQUEOUS_MODEL;-temp 2147483647*25"}) {
    expect_errors("", {{text, "A list or range may not hold more than 1000000 numbers."}});
  }
}

TEST(Values, RangesOfAllKindsShareOneLimit) {
  const std::string limit =
      "A run may hold no more than 1000000 numbered entities of all kinds "
      "together.\n";
  // The sum counts across blocks and kinds: one solution and two copies to 2-600000 make 1 +
  // 599999 + 599999 = 1199999.
  const Mistake mistakes[] = {
      {"SOLUTION 1-600000\nSOLUTION 600001-1200000\n", limit + "SOLUTION 600001-1200000"},
      {"SOLUTION 1-600000\nEXCHANGE 1-600000\n X 1\n", limit + "EXCHANGE 1-600000"},
      {"SOLUTION 1\nCOPY solution 1 2-600000\nCOPY mix 1 2-600000\n",
       limit + "COPY mix 1 2-600000"},
      {"SAVE solution 1-600000\nSAVE exchange 1-600000\n", limit + "SAVE exchange 1-600000"},
      {"SOLUTION_SPREAD\nNumber\tNa\n1-600000\t1\n600001-1200000\t1\n", limit},
  };
  expect_errors("", std::vector(std::begin(mistakes), std::end(mistakes)));

  Reading full;
  // Exactly at the limit: 999999 solutions and solution 0 make 1000000.
  full.read("SOLUTION 1-999999\nSOLUTION 0\n");
  EXPECT_EQ(full.entities.solution.bsearch(1)->n_user_end, 999999);
  Reading refused;
  refused.try_read("SOLUTION 1-600000\nSOLUTION 600001-1200000\n");
  // The refused range still leaves its first number, with the end cut back to it.
  EXPECT_EQ(refused.entities.solution.bsearch(600001)->n_user_end, 600001);
}

}  // namespace
}  // namespace lumivo::testing
