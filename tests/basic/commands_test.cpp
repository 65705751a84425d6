/*
 * Runs the commands that edit, list, load and restart a Basic program, typed in directly or met
 * inside a running program. Programs are written on one line, with a semicolon between their
 * lines. A BasicBench runs them and collects what they punch and report, while a listing goes to a
 * callback that must be registered before the commands run.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "basic/basic_bench.h"
#include "support/files.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;

/// The report and the listing, which share a file, in the order written.
class Listing : public OutputCallback {
 public:
  // The object registers itself, so the bench whose messages it hears has to be declared first.
  explicit Listing(Messages& msg) { msg.add_output_callback(this); }
  bool wants(OutputKind /*kind*/) const override { return true; }
  void write(OutputKind kind, std::string_view more, bool /*stop*/) override {
    if (kind == OutputKind::report || kind == OutputKind::basic_listing) text += more;
  }

  std::string text;
};

TEST(BasicCommands, RenumberAndList) {
  BasicBench bench;
  const Listing listing(bench.msg);
  bench.basic.basic_renumber(
      "5 if A<>1 and not b then 9 else on x gosub 7,99,5;"
      "7 ? 'a'+Mid$[t$,1], sum_s_s('s') # : quit;9 for i=1 to 2.5 step -1: rem Done");
  EXPECT_EQ(listing.text,
            "10 IF a <> 1 AND NOT b THEN 30 ELSE ON x GOSUB 20,99,10\n"
            "20 PRINT\"a\"+MID$(t$,1),SUM_s_s(\"s\"){#} : BYE\n"
            "30 FOR i = 1 TO 2.5000e+00 STEP -1 : REM Done\n");
  EXPECT_EQ(bench.out.text(OutputKind::screen), "Undefined line 99 in line 10\n");
}

TEST(BasicCommands, Ranges) {
  BasicBench bench;
  const Listing listing(bench.msg);
  bench.basic.basic_main("1 END;2 END;3 END;4 END;5 END;DEL 2-3;LIST -2, 5-, 4");
  EXPECT_EQ(listing.text, "1 END\n5 END\n4 END\n");
}

TEST(BasicCommands, AProgramMayEditItself) {
  expect_results({
      {"10 FOR i = 1 TO 2: PUNCH i: NEW: NEXT;20 PUNCH 9", "1"},
      {"10 PUNCH 1: DEL 10: PUNCH 2;20 PUNCH 3", "1"},
      {"10 DEL 20: PUNCH 1;20 PUNCH 2;30 PUNCH 3", "1 3"},
      {"10 DATA 1, 2;20 READ a: DEL 10: READ b: PUNCH a, b;30 DATA 3", "1 3"},
      {"10 GOSUB 20;20 DEL 10;30 RETURN", "RETURN without GOSUB\n in BASIC line\n 30  RETURN\n"},
      {"10 GOSUB 30: DEL 30;20 GOTO 10;30 RETURN",
       "Undefined line 30\n in BASIC line\n 10  GOSUB 30: DEL 30\n"},
      {"10 x = 1: RENUM 100: RUN 30;20 PUNCH 2;30 PUNCH x", "0"},
      {"FOR i = 1 TO 2;NEXT i", "NEXT without FOR\n"},
  });
}

TEST(BasicCommands, AnEmptiedProgramCanRunAgain) {
  BasicBench bench;
  ASSERT_TRUE(bench.try_run("10 a$(1) = 'x': PUNCH 1: NEW"));
  ASSERT_TRUE(bench.run_again());
  EXPECT_EQ(bench.punched, "");
  // QUIT ends the input, so PUNCH 3 is not reached.
  EXPECT_EQ(bench.basic.basic_run("10 PUNCH 2;run;new; quit;PUNCH 3", bench.program),
            BasicResult::ok);
  EXPECT_EQ(bench.punched, "2");
}

TEST(BasicCommands, ProgramFiles) {
  const ScratchFolder folder;
  std::ofstream("more.TEXT") << "10 PUNCH 'new'\r\nPUNCH 0\n15 PUNCH x; 5\n";
  expect_results({
      {"10 x = 4: MERGE 'more': FOR i = 1 TO 2: PUNCH i: NEXT;20 PUNCH 6", "1 2 4 5 6"},
      {"10 LOAD 'more': PUNCH 1;20 PUNCH 2", ""},
      {"10 x = 4: RUN 'more';20 PUNCH 6", "<new> 0 5"},
      {"10 RUN 'mo' + 're', 15", "0 5"},
  });
  BasicBench bench;
  bench.basic.basic_main("LOAD 'more'");
  EXPECT_EQ(bench.out.text(OutputKind::screen), "Bad line in file\n");
}

TEST(BasicCommands, AProgramFileThatIsNoRegularFileIsRefusedByName) {
  const ScratchFolder folder;
  std::filesystem::create_directory("folder.TEXT");
  ASSERT_EQ(mkfifo("pipe.TEXT", 0600), 0);  // opened to read, it would wait for a writer
  for (const std::string name : {"folder", "pipe"}) {
    for (const std::string command : {"MERGE", "LOAD"}) {
      BasicBench bench;
      EXPECT_FALSE(bench.try_run("10 " + command + " '" + name + "': PUNCH 1")) << command;
      EXPECT_THAT(bench.out.errors(), HasSubstr("Not a regular file, " + name + ".TEXT."));
      EXPECT_THAT(bench.out.warnings(), HasSubstr("I/O Error 10"));
      EXPECT_EQ(bench.punched, "");
    }
  }
}

}  // namespace
}  // namespace lumivo::testing
