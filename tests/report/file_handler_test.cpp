#include "report/file_handler.h"

#include <gmock/gmock.h>

#include "report/file_open.h"
#include "support/files.h"

namespace lumivo {
namespace {

using testing::read_file;

class Handler : public ::testing::Test {
 protected:
  Handler() {
    handler.start_report(File("report", File::Mode::write), "problem", "database");
    handler.start_log();
    msg.output_rewind(OutputKind::report);
  }

  testing::ScratchFolder folder;
  Store store{true};
  Messages& msg = store.msg;
  std::string screen;
  QuovexHandler handler{store, [&](std::string_view text) { screen += text; },
                        Screen::standard_error};
};

TEST_F(Handler, WarningsBeyondTheLimitOrOfASilencedColumnReachOnlyTheLog) {
  store.pr.warnings = 1;
  store.pr.logfile = true;
  for (int i = 0; i < 3; ++i) msg.warning_msg("%d", i);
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
  EXPECT_EQ(read_file("report"), "so far\nRLIB_ERROR: 100% wrong\nStopping.\n");
  EXPECT_THAT(screen, ::testing::EndsWith("RLIB_ERROR: 100% wrong\nStopping.\n"));
}

TEST_F(Handler, AFailedWriteIsRememberedWhenItsFileIsReplaced) {
  ASSERT_TRUE(msg.output_open(OutputKind::dump, "/dev/full"));
  msg.output_msg(OutputKind::dump, "lost");
  msg.output_rewind(OutputKind::dump);
  ASSERT_TRUE(msg.output_open(OutputKind::dump, "dump"));
  EXPECT_THROW(handler.close_output_files(), FatalError);
  EXPECT_THAT(screen, ::testing::HasSubstr("Error writing file, /dev/full."));
}

TEST_F(Handler, APersonIsAskedAgainUntilAFileOpens) {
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
  EXPECT_THROW(file_open(msg, {answer, true}, request), FatalError);
}

}  // namespace
}  // namespace lumivo
