/*
 * Checks how a run's messages reach the report, log, dump and selected output files, and what is
 * left on the disk when something fails. The Handler fixture sends messages through store.msg to a
 * QuovexHandler, with screen text collected in a string. The tests below it run whole transport
 * problems through run_with_files instead. Files are opened by relative names, so a ScratchFolder
 * must exist before any of them. Buffered output may appear only after a flush or
 * close_output_files, so the order of writing, flushing and reading is part of each test.
 */
#include "report/file_handler.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

#include "report/file_open.h"
#include "support/files.h"
#include "support/test_run.h"

namespace lumivo {
namespace {

using testing::read_file;
using testing::ScratchFolder;
using testing::TestRun;

class Handler : public ::testing::Test {
 protected:
  Handler() {
    handler.start_report(File("report", File::Mode::write), "problem", "database");
    handler.start_log();
    // Drops the heading that start_report wrote, so that tests can compare the full text of the
    // report.
    msg.output_rewind(OutputKind::report);
  }

  // Declared first so that it is made before the handler opens files and removed after the handler
  // is gone. The handler also refers to store and screen, which therefore come before it.
  testing::ScratchFolder folder;
  Store store{true};
  Messages& msg = store.msg;
  std::string screen;
  QuovexHandler handler{store, [&](std::string_view text) { screen += text; },
                        Screen::standard_error};
};

TEST_F(Handler, WarningsBeyondTheLimitOrOfASilencedColumnReachOnlyTheLog) {
  // With a limit of 1, messages 0 and 1 reach the report and message 2 goes to the log alone.
  store.pr.warnings = 1;
  store.pr.logfile = true;
  for (int i = 0; i < 3; ++i) msg.warning_msg("%d", i);
  // A negative limit takes the count out of play, so the next warning is held back by the
  // advection setting.
  store.pr.warnings = -1;
  store.progress.state = State::advection;
  store.advection.advection_warnings = false;
  msg.warning_msg("silenced");
  handler.close_output_files();
  EXPECT_EQ(read_file("report"), "WARNING: 0\nWARNING: 1\n");
  EXPECT_EQ(read_file("quovex.log"), "WARNING: 0\nWARNING: 1\nWARNING: 2\nWARNING: silenced\n");
}

TEST_F(Handler, AnErrorIsOnTheDiskBeforeTheStageEnds) {
  msg.report("so far\n");
  EXPECT_THROW(msg.fatal_msg("100%% wrong"), FatalError);
  // The file is read while the handler is still open, so the text is there only if the error
  // itself flushed it. The earlier line must come out too, and in order.
  EXPECT_EQ(read_file("report"), "so far\nRLIB_ERROR: 100% wrong\nStopping.\n");
  EXPECT_THAT(screen, ::testing::EndsWith("RLIB_ERROR: 100% wrong\nStopping.\n"));
}

/// The names in the working folder.
std::set<std::string> folder_names() {
  // Directory order is unspecified, and a sorted set makes the comparison independent of it.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename());
  }
  return names;
}

/// Files of more than a few bytes cannot be written while it lives.
class SmallFileLimit {
 public:
  SmallFileLimit() {
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit small = before_;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again.
    small.rlim_cur = LIMIT;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // A copy would restore the limit and the signal handler a second time, possibly while the other
  // object still needs them.
  SmallFileLimit(const SmallFileLimit&) = delete;
  SmallFileLimit& operator=(const SmallFileLimit&) = delete;
  ~SmallFileLimit() {
    // The limit goes back before the signal handler does. In the other order a write between the
    // two could end the process.
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, ignored_);
  }

  static constexpr rlim_t LIMIT = 64;

 private:
  rlimit before_{};
  // std::signal returns the handler it replaces, which is kept for the destructor. As a member
  // initializer this runs before the constructor body lowers the limit.
  void (*ignored_)(int) = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails instead
};

TEST_F(Handler, AFailedWriteIsRememberedWhenItsFileIsReplaced) {
  std::ofstream("dump") << "earlier\n";
  ASSERT_TRUE(msg.output_open(OutputKind::dump, "dump"));
  {
    const SmallFileLimit limit;
    // At twice the limit, 128 bytes against 64, the text cannot be written in full, and the flush
    // makes the attempt happen while the limit still holds.
    msg.output_message(OutputKind::dump, std::string(2 * SmallFileLimit::LIMIT, 'x'));
    msg.output_fflush(OutputKind::dump);
  }
  // Opening another file succeeds, so the earlier failure must be remembered until
  // close_output_files can raise it.
  ASSERT_TRUE(msg.output_open(OutputKind::dump, "other"));
  EXPECT_THROW(handler.close_output_files(), FatalError);
  EXPECT_THAT(screen, ::testing::HasSubstr("Error writing file, dump."));
  EXPECT_EQ(read_file("dump"), "earlier\n");
  // Neither "other" nor a half-written temporary file may remain.
  EXPECT_EQ(folder_names(), (std::set<std::string>{"dump", "quovex.log", "report"}));
}

TEST_F(Handler, ADumpTakesThePlaceOfTheLastOnlyWhenItIsWhole) {
  std::ofstream("dump") << "earlier\n";
  std::filesystem::permissions("dump", std::filesystem::perms(0640));
  std::filesystem::create_symlink("dump", "link");
  // Opening through a link must replace the target and keep the link, as the checks at the end
  // confirm.
  ASSERT_TRUE(msg.output_open(OutputKind::dump, "link"));
  EXPECT_EQ(read_file("dump"), "earlier\n");

  msg.output_message(OutputKind::dump, "half of a dump");
  // The rewind discards the half, and the flush then puts the new text in place of the old file.
  msg.output_rewind(OutputKind::dump);
  msg.output_message(OutputKind::dump, "whole\n");
  EXPECT_EQ(read_file("dump"), "earlier\n");
  msg.output_fflush(OutputKind::dump);
  EXPECT_EQ(read_file("dump"), "whole\n");

  msg.output_rewind(OutputKind::dump);
  // Without a flush this text never counts as whole, so closing drops it and keeps the last
  // complete dump.
  msg.output_message(OutputKind::dump, "cut short");
  handler.close_output_files();
  EXPECT_EQ(read_file("dump"), "whole\n");
  EXPECT_TRUE(std::filesystem::is_symlink("link"));
  EXPECT_EQ(std::filesystem::status("dump").permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(folder_names(), (std::set<std::string>{"dump", "link", "quovex.log", "report"}));
}

TEST_F(Handler, NoOutputGoesOverTheRunsOwnFilesOrIntoWhatIsNoRegularFile) {
  // A hard link has another name but is the same file, so comparing names alone would not catch
  // it.
  std::filesystem::create_hard_link("report", "same-report");
  std::filesystem::create_directory("folder");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);  // opened to write, it would wait for a reader
  const struct {
    OutputKind kind;
    std::string name;
    std::string why;
  } refusals[] = {
      {OutputKind::selected_output, "./report", "Will not write over the report file, ./report."},
      {OutputKind::dump, "same-report", "Will not write over the report file, same-report."},
      {OutputKind::dump, "quovex.log", "Will not write over the log file, quovex.log."},
      {OutputKind::selected_output, "pipe", "Not a regular file, pipe."},
      {OutputKind::dump, "pipe", "Not a regular file, pipe."},
      {OutputKind::selected_output, "folder", "Not a regular file, folder."},
      {OutputKind::dump, "/dev/null", "Not a regular file, /dev/null."},
  };
  for (const auto& refusal : refusals) {
    EXPECT_FALSE(msg.output_open(refusal.kind, refusal.name)) << refusal.name;
    EXPECT_THAT(screen, ::testing::HasSubstr(refusal.why));
  }
  // After a refusal no dump is open, and writing or flushing one must do no harm.
  msg.output_message(OutputKind::dump, "nowhere");
  msg.output_fflush(OutputKind::dump);
  handler.close_output_files();
  EXPECT_THAT(read_file("report"), ::testing::StartsWith("RLIB_ERROR: " + refusals[0].why));
  EXPECT_EQ(read_file("quovex.log"), "");
}

TEST_F(Handler, APersonIsAskedAgainUntilAFileOpens) {
  // Answers are taken from the back, so "report" comes first and is refused because it exists,
  // then "fresh" opens. The name in the request fails before that, as its folder is missing.
  std::vector<std::string> answers = {"fresh", "report"};
  const auto answer = [&]() -> std::optional<std::string> {
    if (answers.empty()) return std::nullopt;
    std::string next = answers.back();
    answers.pop_back();
    return next;
  };
  const FileRequest request{.prompt = "Name?", .name = "no/such/folder", .mode = OpenMode::create};
  EXPECT_EQ(file_open(msg, {answer, true}, request).name(), "fresh");
  EXPECT_THAT(screen, ::testing::HasSubstr("File already exists, report."));
  // The answers are used up, so the request gets std::nullopt and ends in a fatal error instead of
  // asking forever.
  EXPECT_THROW(file_open(msg, {answer, true}, request), FatalError);
}

/// A run whose files go to the working folder; answers its error count.
int run_with_files(const std::string& problem) {
  TestRun run;
  // Declared after the run it refers to, so it is destroyed first. It starts no report or log,
  // which leaves the dump as the one file in the folder.
  QuovexHandler files{run, [](std::string_view) {}, Screen::none};
  const int errors = run.try_simulate(problem);
  files.close_output_files();
  return errors;
}

const std::string COLUMN =
    "SOLUTION 0\n units mmol/kgw\n pH 7.2\n Na 2\n Cl 2\n"
    "SOLUTION 1-3\n units mmol/kgw\n pH 7.8\n K 1\n Br 1\nEND\n";

struct LaterRun {
  std::string name;
  std::string problem;
  bool fails;

  // GoogleTest finds this by argument lookup and prints the name in place of the raw bytes.
  friend void PrintTo(const LaterRun& run, std::ostream* out) { *out << run.name; }
};

class EarlierDump : public ::testing::TestWithParam<LaterRun> {};

TEST_P(EarlierDump, StaysWholeWhenALaterRunWritesNoDump) {
  const ScratchFolder folder;
  // The first run leaves a complete dump from shift 2. The later run then names the same file, and
  // the dump must stay as it is, byte for byte.
  ASSERT_EQ(run_with_files(COLUMN + "TRANSPORT\n -cells 3\n -shifts 2\n -dump x.dmp\nEND\n"), 0);
  const std::string dumped = read_file("x.dmp");
  ASSERT_THAT(dumped, ::testing::StartsWith("# Dumpfile\n# Transport simulation 1.  Shift 2.\n"));
  ASSERT_THAT(dumped, ::testing::EndsWith("END\n"));

  EXPECT_EQ(run_with_files(COLUMN + GetParam().problem) > 0, GetParam().fails);
  EXPECT_EQ(read_file("x.dmp"), dumped);
  EXPECT_EQ(folder_names(), std::set<std::string>{"x.dmp"});
}

INSTANTIATE_TEST_SUITE_P(
    Columns, EarlierDump,
    ::testing::Values(
        // Cells 4 and 5 have no water, so the column stops before it moves.
        LaterRun{"StopsBeforeItMoves", "TRANSPORT\n -cells 5\n -shifts 2\n -dump x.dmp\n", true},
        LaterRun{"DumpsNothing", "PRINT\n -dump false\nTRANSPORT\n -cells 3\n -dump x.dmp\n",
                 false},
        LaterRun{"MovesNot", "TRANSPORT\n -cells 3\n -shifts 0\n -dump x.dmp\n", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumivo
