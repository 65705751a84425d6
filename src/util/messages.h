#pragma once

#include <string_view>
#include <vector>

#include "util/format.h"
#include "util/own_files.h"

namespace lumivo {

enum class OutputKind {
  error,
  warning,
  report,
  selected_output,
  screen,
  log,
  echo,
  sim_notice,
  basic_listing,
  integrator,
  dump,
  standard_error,
  host_text,
  host_kinetics_text,
};

/// Ends the running stage. Its message has already been routed.
struct FatalError {
  int error_count;
};

/// Thrown by the host's interrupt poll. It passes through every stage, so nothing may swallow it.
struct Interrupted {};

/// A destination of the run's text.
class OutputCallback {
 public:
  virtual ~OutputCallback() = default;

  /// Whether text of this kind would now reach a reader; if not, it is never formatted.
  virtual bool wants(OutputKind kind) const = 0;
  /// Errors and warnings arrive bare; `stop` marks a fatal error.
  virtual void write(OutputKind kind, std::string_view text, bool stop) = 0;
  /// One value of the selected output, with the name under which it may be filed, if it has one.
  virtual void write_field(std::string_view /*heading*/, std::string_view text) {
    write(OutputKind::selected_output, text, false);
  }

  virtual bool open(OutputKind /*kind*/, std::string_view /*file_name*/) { return true; }
  virtual bool close(OutputKind /*kind*/) { return true; }
  virtual bool rewind(OutputKind /*kind*/) { return true; }
  virtual bool flush(OutputKind /*kind*/) { return true; }
};

/// The message router: every text of a run passes through it, and it counts errors and warnings.
class Messages {
 public:
  /// The callback must outlive its registration. A null one is ignored.
  void add_output_callback(OutputCallback* callback);
  void clean_up_output_callbacks() { callbacks_.clear(); }

  /// Reports an error and goes on. The count becomes at least 1, but does not grow beyond.
  template <class... Args>
  void error_msg(Format<Args...> format, const Args&... args) {
    send_error(sformat<Args...>(format, args...), false);
  }

  /// Counts one input error, reports it and goes on.
  template <class... Args>
  void input_error_msg(Format<Args...> format, const Args&... args) {
    ++input_error;
    error_msg<Args...>(format, args...);
  }

  /// Counts one syntax error of an equation, reports it and goes on.
  template <class... Args>
  void parse_error_msg(Format<Args...> format, const Args&... args) {
    ++parse_error;
    error_msg<Args...>(format, args...);
  }

  /// Reports an error and ends the running stage.
  template <class... Args>
  [[noreturn]] void fatal_msg(Format<Args...> format, const Args&... args) {
    send_error(sformat<Args...>(format, args...), true);
    throw FatalError{input_error};
  }

  /// Ends the running stage if any input error has been counted.
  void stop_on_input_errors(std::string_view text = "Program terminating due to input errors.") {
    if (input_error > 0) fatal_msg("%s", text);
  }

  template <class... Args>
  void warning_msg(Format<Args...> format, const Args&... args) {
    if (has_sink(OutputKind::warning)) {
      output_message(OutputKind::warning, sformat<Args...>(format, args...));
    }
    ++count_warnings;
  }

  /// Optional text: dropped unless report files were requested.
  template <class... Args>
  void output_msg(OutputKind kind, Format<Args...> format, const Args&... args) {
    if (wants(kind)) output_message(kind, sformat<Args...>(format, args...));
  }

  template <class... Args>
  void report(Format<Args...> format, const Args&... args) {
    output_msg<Args...>(OutputKind::report, format, args...);
  }

  template <class... Args>
  void log(Format<Args...> format, const Args&... args) {
    output_msg<Args...>(OutputKind::log, format, args...);
  }

  /// Sends finished text to every callback, whether or not report files were requested.
  void output_message(OutputKind kind, std::string_view text, bool stop = false);

  /// Sends one finished value of the selected output; see `OutputCallback::write_field`.
  void output_field(std::string_view heading, std::string_view text);

  /// Whether `output_msg` of this kind would reach a reader.
  bool wants(OutputKind kind) const { return fileprint && has_sink(kind); }
  bool has_sink(OutputKind kind) const;

  // Each stops at the first callback that fails.
  bool output_open(OutputKind kind, std::string_view file_name);
  bool output_close(OutputKind kind);
  bool output_rewind(OutputKind kind);
  bool output_fflush(OutputKind kind);

  bool fileprint = false;              // report files were requested
  bool forward_output_to_log = false;  // report text goes to the log instead
  int input_error = 0;
  int parse_error = 0;
  int count_warnings = 0;
  /// The files that no output of the run may write over.
  OwnFiles own_files;

 private:
  void send_error(std::string_view text, bool stop);

  std::vector<OutputCallback*> callbacks_;
};

}  // namespace lumivo
