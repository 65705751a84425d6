/*
 * Routes each kind of output text to the report, log, selected-output or dump file, or to standard
 * error. `write` drops whatever `wants` refuses, sends errors and warnings through `show`, which
 * can put them on both screen and report, and finds the file of the other kinds with `file_of`.
 * While `forward_output_to_log` is set, the log file takes the report's text. Failed closes and
 * commits collect in `failed_files_` and become fatal only in `close_output_files`.
 */
#include "report/file_handler.h"

#include <utility>

namespace lumivo {

QuovexHandler::QuovexHandler(Store& store, TextSink standard_error, Screen screen)
    : store_(store),
      standard_error_(std::move(standard_error)),
      has_screen_(screen != Screen::none) {
  // The router gets a bare pointer to this object, so the registration must not outlast the
  // handler; the destructor sees to that.
  store_.msg.add_output_callback(this);
}

QuovexHandler::~QuovexHandler() { store_.msg.clean_up_output_callbacks(); }

void QuovexHandler::start_report(File file, std::string_view problem_label,
                                 std::string_view database_label) {
  // Stored first, because `has_report` tests this file and would otherwise refuse the header lines
  // below.
  output_file_ = std::move(file);
  const std::string& name = output_file_.name();
  Messages& msg = store_.msg;
  // Registering the name lets `objection_to_writing` check later dump and table names against the
  // report.
  msg.own_files.add(name, "report");
  msg.output_msg(OutputKind::screen, "Output file: %s\n\n", name);
  msg.output_msg(OutputKind::host_text, "Output file: %s\r\n\r\n", name);
  msg.report("   Input file: %s\n", problem_label);
  msg.report("  Output file: %s\n", name);
  msg.report("Database file: %s\n\n", database_label);
}

void QuovexHandler::start_log() {
  log_file_ = File(std::string(LOG_FILE_NAME), File::Mode::write);
  if (!log_file_) store_.msg.fatal_msg("Can't open log file, %s.", LOG_FILE_NAME);
  store_.msg.own_files.add(log_file_.name(), "log");
}

void QuovexHandler::close_output_files() {
  for (File* file : {&output_file_, &log_file_, &punch_file_}) close_file(*file);
  // A dump that was not finished would be no restart point; the last whole one stays.
  dump_file_ = ReplacedFile();
  if (failed_files_.empty()) return;
  // The list is emptied before the throw, so a second call does not report the same files again.
  // It also holds failures from earlier closes and dump commits.
  for (const std::string& name : std::exchange(failed_files_, {})) {
    store_.msg.input_error_msg("Error writing file, %s.", name);
  }
  throw FatalError{store_.msg.input_error};
}

bool QuovexHandler::wants(OutputKind kind) const {
  const PrintSwitches& pr = store_.pr;
  switch (kind) {
    case OutputKind::error:
    case OutputKind::integrator:
    case OutputKind::standard_error: return true;
    case OutputKind::warning:
      // Wanted as soon as one destination takes it; `write_warning` then tests the log and the
      // rest separately.
      return wants(OutputKind::log) || ((has_screen_ || has_report()) && shows_warning());
    case OutputKind::report:
    case OutputKind::basic_listing: return has_report();
    case OutputKind::echo: return pr.echo_input && has_report();
    case OutputKind::selected_output: return punch_file_ && pr.selected_output && store_.punch.in;
    case OutputKind::screen: return has_screen_;
    case OutputKind::log: return pr.logfile && log_file_;
    case OutputKind::dump: return static_cast<bool>(dump_file_);
    default: return false;
  }
}

void QuovexHandler::write(OutputKind kind, std::string_view text, bool stop) {
  if (!wants(kind)) return;
  if (kind == OutputKind::error) {
    write_error(text, stop);
  } else if (kind == OutputKind::warning) {
    write_warning(text);
  } else if (kind == OutputKind::dump) {
    dump_file_.write(text);
  } else if (File* file = file_of(kind)) {
    file->write(text);
  } else {
    // Screen, integrator and standard-error text has no file, so `file_of` answers null and the
    // text ends up here.
    standard_error_(text);
  }
}

bool QuovexHandler::open(OutputKind kind, std::string_view file_name) {
  // With `fileprint` off, opening the selected output does nothing and counts as success.
  const bool selected_output = kind == OutputKind::selected_output && store_.msg.fileprint;
  if (!selected_output && kind != OutputKind::dump) return true;
  const std::string name(file_name);
  if (selected_output) {
    // The old table is closed, or the old dump dropped, before the new name is judged, so a
    // refused name does not leave the previous one in use.
    close_file(punch_file_);
  } else {
    dump_file_ = ReplacedFile();
  }
  if (const auto objection = objection_to_writing(name)) {
    store_.msg.output_message(OutputKind::error, *objection);
    return false;
  }
  if (selected_output) {
    punch_file_ = File(name, File::Mode::write, File::Accept::regular);
    return static_cast<bool>(punch_file_);
  }
  dump_file_ = ReplacedFile(name);
  return static_cast<bool>(dump_file_);
}

bool QuovexHandler::close(OutputKind kind) {
  switch (kind) {
    // Closing the error kind turns the whole screen off. Later errors then reach the report, or
    // `unseen_errors_` when there is none.
    case OutputKind::error: has_screen_ = false; return true;
    case OutputKind::report:
    case OutputKind::selected_output:
    case OutputKind::log: return close_file(*file_of(kind));
    case OutputKind::dump: {
      // The commit has to come before the reset, which would drop the dump unfinished.
      const bool written = commit_dump();
      dump_file_ = ReplacedFile();
      return written;
    }
    default: return true;
  }
}

bool QuovexHandler::rewind(OutputKind kind) {
  if (kind == OutputKind::dump) dump_file_.restart();
  if (File* file = file_of(kind)) file->rewind();
  return true;
}

/// A dump is complete when it is flushed, and only then takes the place of the last.
bool QuovexHandler::flush(OutputKind kind) {
  // The answer is true even if the commit fails; the failure waits in `failed_files_` for
  // `close_output_files`.
  if (kind == OutputKind::dump) commit_dump();
  if (File* file = file_of(kind)) file->flush();
  return true;
}

bool QuovexHandler::has_report() const {
  return static_cast<bool>(store_.msg.forward_output_to_log ? log_file_ : output_file_);
}

bool QuovexHandler::shows_warning() const {
  const State state = store_.progress.state;
  if (state == State::transport && !store_.column.transport_warnings) return false;
  if (state == State::advection && !store_.advection.advection_warnings) return false;
  // A negative limit means no limit. With a limit of 2, a warning is shown at counts 1 and 2 and
  // hidden at 3.
  return store_.pr.warnings < 0 || store_.pr.warnings >= store_.msg.count_warnings;
}

File& QuovexHandler::report_file() {
  return store_.msg.forward_output_to_log ? log_file_ : output_file_;
}

File* QuovexHandler::file_of(OutputKind kind) {
  switch (kind) {
    case OutputKind::warning:
    case OutputKind::report:
    case OutputKind::echo:
    case OutputKind::basic_listing: return &report_file();
    case OutputKind::selected_output: return &punch_file_;
    case OutputKind::log: return &log_file_;
    default: return nullptr;
  }
}

void QuovexHandler::write_error(std::string_view text, bool stop) {
  const std::string line = sformat("RLIB_ERROR: %s\n", text);
  // Kept for `take_unseen_errors`, without the "Stopping." line.
  if (!has_screen_ && !has_report()) unseen_errors_ += line;
  show(stop ? line + "Stopping.\n" : line);
  // Flushed at once, so that the message is not left in a buffer if the run ends here.
  report_file().flush();
}

void QuovexHandler::write_warning(std::string_view text) {
  const std::string line = sformat("WARNING: %s\n", text);
  // The log takes the warning even when the limit, or the transport or advection switch, hides it
  // elsewhere.
  if (wants(OutputKind::log)) log_file_.write(line);
  if (shows_warning()) show(line);
}

void QuovexHandler::show(std::string_view line) {
  if (has_screen_) {
    // Ends the status line first, so that the message starts on a line of its own.
    if (store_.progress.status_on) standard_error_("\n");
    standard_error_(line);
  }
  report_file().write(line);
}

bool QuovexHandler::close_file(File& file) {
  const bool written = file.close();
  if (!written) failed_files_.push_back(file.name());
  return written;
}

/// A pipe would hold the open, and the others are not files that a table or a dump can replace.
std::optional<std::string> QuovexHandler::objection_to_writing(const std::string& name) const {
  if (auto objection = store_.msg.own_files.objection(name)) return objection;
  if (is_special_file(name)) return sformat("Not a regular file, %s.", name);
  return std::nullopt;
}

bool QuovexHandler::commit_dump() {
  const bool written = dump_file_.commit();
  if (!written) failed_files_.push_back(dump_file_.name());
  return written;
}

}  // namespace lumivo
