/*
 * Runs the calculator from the command line: it takes the file names from the arguments or asks
 * for them, reads the database, and calculates the simulations of the problem file.
 * Console::finish does this in stages, where an error while settling the files skips the
 * calculation, but the output files are closed in either case. The larger of the error counts
 * becomes the exit status.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <span>

#include "driver/run.h"
#include "report/file_handler.h"
#include "report/file_open.h"

namespace lumivo {
namespace {

constexpr std::string_view BANNER =
    "  +--------------------------------------------------+\n"
    "  |  quovex: the Lumivo hydrogeochemical calculator  |\n"
    "  +--------------------------------------------------+\n";

constexpr std::string_view USAGE =
    "Usage: quovex PROBLEM OUTPUT DATABASE\n"
    "Names that are left out are asked for.\n";

constexpr std::size_t COUNT_NAMES = 3;
constexpr int MAX_EXIT_STATUS = 255;

std::optional<std::string> read_standard_input() {
  std::string line;
  int c = std::getchar();
  // Only input that ends before its first character answers nothing. An empty line gives an empty
  // string, and a last line without a line break is still answered.
  if (c == EOF) return std::nullopt;
  for (; c != EOF && c != '\n'; c = std::getchar()) line += static_cast<char>(c);
  return line;
}

class Console {
 public:
  explicit Console(std::span<char*> names) : names_(names) {
    run_.host.has_terminal = isatty(STDERR_FILENO) != 0;
    run_.user_punch.in_every_row = true;
  }

  /// Answers the error count.
  int finish() {
    int errors = run_.stage([&] { process_file_names(); });
    if (errors != 0) {
      write_standard_error(USAGE);
    } else {
      errors = run_.stage([&] { calculate(); });
    }
    return std::max(errors, run_.stage([&] { handler_.close_output_files(); }));
  }

 private:
  FileRequest request(std::size_t position, std::string_view prompt) const {
    // Position alone decides, so an empty argument counts as given and is not asked for.
    const bool given = position < names_.size();
    return {.prompt = prompt, .name = given ? names_[position] : "", .batch = given};
  }

  // The report is opened last, so that a mistyped name does not cost the report of an earlier run.
  void process_file_names() {
    Messages& msg = run_.msg;
    if (names_.size() > COUNT_NAMES) msg.fatal_msg("Too many arguments.");
    problem_ = file_open(msg, dialogue_, request(0, "Name of input file?"));
    // The input files are registered before the report is opened, so that the objection below can
    // refuse a report name that is one of them.
    msg.own_files.add(problem_.name(), "input");

    FileRequest output = request(1, "Name of output file?");
    if (!output.batch) {
      output.name = default_output_name(problem_.name());
      output.name = ask_file_name(msg, dialogue_, output);
    }
    database_ = file_open(msg, dialogue_, request(2, "Name of database file?"));
    msg.own_files.add(database_.name(), "database");

    // The name is settled by now, whether given or asked for, and must not be asked for again.
    output.batch = true;
    output.mode = OpenMode::write;
    output.objection = [&](const std::string& name) { return msg.own_files.objection(name); };
    handler_.start_report(file_open(msg, dialogue_, output), problem_.name(), database_.name());
    // The log has a fixed name and does not pass through the request above, so it is checked here
    // against the run's other files before it is started.
    if (const auto objection = msg.own_files.objection(std::string(LOG_FILE_NAME))) {
      msg.fatal_msg("%s", *objection);
    }
    handler_.start_log();
  }

  void calculate() {
    run_.msg.output_msg(OutputKind::screen, "%s", BANNER);
    StreamLineSource database([&] { return database_.getc(); });
    run_.read_database(database);
    close_input_file(database_);
    StreamLineSource problem([&] { return problem_.getc(); });
    run_.run_simulations(problem);
    close_input_file(problem_);
    run_.do_status();
  }

  void close_input_file(File& file) {
    // A failed read shows up only in the result of closing; unchecked, a file cut short would pass
    // for a complete one.
    if (!file.close()) run_.msg.fatal_msg("Error reading file, %s.", file.name());
  }

  std::span<char*> names_;
  Dialogue dialogue_{read_standard_input, isatty(STDIN_FILENO) != 0};
  // Must be declared before the handler, which is constructed from it and so is destroyed first.
  Run run_{true};
  QuovexHandler handler_{run_, write_standard_error, Screen::standard_error};
  File problem_;
  File database_;
};

}  // namespace
}  // namespace lumivo

int main(int argc, char** argv) {
  const std::span<char*> arguments(argv, argc);
  try {
    // The argument count may be 0, and then there is no program name to leave out.
    lumivo::Console console(arguments.subspan(std::min(argc, 1)));
    // The system keeps only the last byte of the status, and 256 errors must not read as none.
    return std::min(console.finish(), lumivo::MAX_EXIT_STATUS);
  } catch (const std::exception&) {
    // A stage deals with the exceptions of its own work, so what arrives here was thrown outside
    // that, for instance while the Console was constructed.
    lumivo::write_standard_error(lumivo::OUT_OF_MEMORY);
    return lumivo::MAX_EXIT_STATUS;
  }
}
