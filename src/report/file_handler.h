#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/store.h"
#include "util/file.h"
#include "util/replaced_file.h"

namespace lumivo {

constexpr std::string_view LOG_FILE_NAME = "quovex.log";

/// What an entry says when there is not even the memory for a run.
constexpr std::string_view OUT_OF_MEMORY =
    "RLIB_ERROR: NULL pointer returned from malloc or realloc.\n"
    "RLIB_ERROR: Program terminating.\n";

/// Where screen text, and a copy of errors and warnings, goes.
enum class Screen { none, standard_error };

/// The output callback of both entries: it takes each kind of text to its file.
class QuovexHandler : public OutputCallback {
 public:
  using TextSink = std::function<void(std::string_view)>;

  /// Registers itself with the store's router for as long as it lives.
  QuovexHandler(Store& store, TextSink standard_error, Screen screen);
  QuovexHandler(const QuovexHandler&) = delete;
  QuovexHandler& operator=(const QuovexHandler&) = delete;
  ~QuovexHandler() override;

  /// Takes the open report file and writes its header.
  void start_report(File file, std::string_view problem_label, std::string_view database_label);
  /// Opens the log file; a failure is fatal.
  void start_log();
  /// Closes every file. Text that could not be written is a fatal error.
  void close_output_files();

  /// The errors that neither a report nor a screen has shown.
  std::string take_unseen_errors() { return std::exchange(unseen_errors_, {}); }

  bool wants(OutputKind kind) const override;
  void write(OutputKind kind, std::string_view text, bool stop) override;
  bool open(OutputKind kind, std::string_view file_name) override;
  bool close(OutputKind kind) override;
  bool rewind(OutputKind kind) override;
  bool flush(OutputKind kind) override;

 private:
  bool has_report() const;
  bool shows_warning() const;
  File& report_file();
  File* file_of(OutputKind kind);
  void write_error(std::string_view text, bool stop);
  void write_warning(std::string_view text);
  void show(std::string_view line);
  bool close_file(File& file);
  std::optional<std::string> objection_to_writing(const std::string& name) const;
  bool commit_dump();

  Store& store_;
  TextSink standard_error_;
  bool has_screen_;
  File output_file_;
  File log_file_;
  File punch_file_;
  ReplacedFile dump_file_;  // each dump replaces the last one whole
  std::vector<std::string> failed_files_;
  std::string unseen_errors_;
};

}  // namespace lumivo
