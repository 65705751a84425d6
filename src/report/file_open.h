#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/file.h"
#include "util/messages.h"

namespace lumivo {

/// `create` is `write`, after asking before a file is overwritten.
enum class OpenMode { read, write, create };

/// Whoever can be asked for a file name. By default nobody can.
struct Dialogue {
  /// The next line typed; nothing at the end of the input.
  std::function<std::optional<std::string>()> read_line = [] { return std::nullopt; };
  bool interactive = false;  // a person is there to correct a name
};

struct FileRequest {
  std::string_view prompt;
  std::string name;  // as given, or the default
  OpenMode mode = OpenMode::read;
  bool batch = true;  // the name was given, so it is not asked for
  /// Answers why a name may not be used, if it may not.
  std::function<std::optional<std::string>(const std::string&)> objection;
};

/// The name that the user answers, or for an empty answer the default. No answer is fatal.
std::string ask_file_name(Messages& msg, const Dialogue& dialogue, const FileRequest& request);

/// Opens a file, asking for another name for as long as there is a person to ask. Otherwise a
/// failure is fatal.
File file_open(Messages& msg, const Dialogue& dialogue, const FileRequest& request);

/// The default name of the report of a problem.
std::string default_output_name(std::string_view problem_label);

}  // namespace lumivo
