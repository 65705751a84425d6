#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "input/keywords.h"
#include "util/messages.h"

namespace lumivo {

/// An option line begins with a dash and a letter.
enum class LineCode { eof, data, keyword, option };

/// A line of input. Its texts last until the next line is asked for.
struct Line {
  LineCode code = LineCode::eof;
  const Keyword* keyword = nullptr;  // of a keyword line
  std::string_view text;             // what the readers see: a prefix of `as_read`
  std::string_view as_read;          // with its comment
};

/// What a reader accepts as its next line.
struct LineRequest {
  std::string_view name;  // of what is being read, for messages
  bool allow_empty = false;
  bool allow_eof = true;
  bool allow_keyword = true;
  bool print = true;  // false when the reader echoes the line itself
};

/// Where the lines of a database or a problem come from.
class LineSource {
 public:
  virtual ~LineSource() = default;

  virtual Line check_line(Messages& msg, const LineRequest& request) = 0;
};

/// The lines that a text of a vector holds: one, or as many as its line breaks and its ';' end.
std::size_t lines_held(std::string_view text);

/// Lines that are already split, as R hands them over. The texts must outlive the source.
///
/// A text that holds line breaks ("\n", "\r\n" or a lone "\r") is read as the lines it holds, and
/// a ';' ends a line as in a file, except within a comment. Blank and comment-only lines are
/// skipped unless empty lines are allowed; a comment at the end of a line is handed on with it, a
/// '\' joins nothing, and nothing is echoed or checked.
class VectorLineSource : public LineSource {
 public:
  explicit VectorLineSource(std::span<const std::string_view> texts) : texts_(texts) {}

  Line check_line(Messages& msg, const LineRequest& request) override;

 private:
  std::optional<std::string_view> next_line();

  std::span<const std::string_view> texts_;  // those still to come
  std::optional<std::string_view> held_;     // the lines still to come of the current text
};

/// The text of a file, with comments, ';' between lines and '\' to continue one. A line ends at
/// "\n", "\r\n" or a lone "\r".
///
/// Blank lines are always skipped, and keyword lines are always echoed.
class StreamLineSource : public LineSource {
 public:
  /// `getc_callback` answers the next character, or -1 at the end.
  explicit StreamLineSource(std::function<int()> getc_callback) : getc_(std::move(getc_callback)) {}

  Line check_line(Messages& msg, const LineRequest& request) override;

 private:
  int next_char();
  Line get_line();
  bool get_logical_line();
  void copy_comment();
  void copy_backslash();

  std::function<int()> getc_;
  std::optional<int> ahead_;  // read past a carriage return, and not yet taken
  std::string line_save_;
};

}  // namespace lumivo
