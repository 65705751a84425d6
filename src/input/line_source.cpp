#include "input/line_source.h"

#include <utility>

#include "util/text.h"

namespace lumivo {
namespace {

constexpr int END_OF_TEXT = -1;
constexpr std::string_view LINE_BREAKS = "\r\n";

Line classify(std::string_view text, std::string_view as_read) {
  const std::string_view start = string_trim_left(text);
  if (char_at(start) == '-' && is_alpha(char_at(start, 1))) {
    return {LineCode::option, nullptr, text, as_read};
  }
  const Keyword* keyword = check_key(start);
  return {keyword ? LineCode::keyword : LineCode::data, keyword, text, as_read};
}

bool is_blank_or_comment(std::string_view text) {
  text = string_trim_left(text);
  return text.empty() || text.front() == '#';
}

/// The length of the line break at `at`: 2 for "\r\n", else 1.
std::size_t break_length(std::string_view text, std::size_t at) {
  return text.substr(at, 2) == "\r\n" ? 2 : 1;
}

/// The first line of a text, and the text after it: none where the line ends the text. As in a
/// file, a ';' ends a line too, but not within a comment, and a break that ends the text ends its
/// last line rather than beginning an empty one.
std::pair<std::string_view, std::optional<std::string_view>> split_first_line(
    std::string_view text) {
  const std::size_t end = text.find_first_of(LINE_BREAKS);
  const std::string_view physical = text.substr(0, end);
  if (const std::size_t split = physical.substr(0, physical.find('#')).find(';');
      split != std::string_view::npos) {
    return {text.substr(0, split), text.substr(split + 1)};
  }
  if (end == std::string_view::npos) return {text, std::nullopt};
  const std::string_view rest = text.substr(end + break_length(text, end));
  return {physical, rest.empty() ? std::nullopt : std::optional(rest)};
}

}  // namespace

std::size_t lines_held(std::string_view text) {
  std::size_t lines = 1;
  for (auto rest = split_first_line(text).second; rest; rest = split_first_line(*rest).second) {
    ++lines;
  }
  return lines;
}

Line VectorLineSource::check_line(Messages& /*msg*/, const LineRequest& request) {
  while (const std::optional<std::string_view> text = next_line()) {
    if (request.allow_empty || !is_blank_or_comment(*text)) return classify(*text, *text);
  }
  return {};
}

std::optional<std::string_view> VectorLineSource::next_line() {
  if (!held_) {
    if (texts_.empty()) return std::nullopt;
    held_ = texts_.front();
    texts_ = texts_.subspan(1);
  }
  const auto [line, rest] = split_first_line(*held_);
  held_ = rest;
  return line;
}

Line StreamLineSource::check_line(Messages& msg, const LineRequest& request) {
  const Line line = get_line();
  if (line.code == LineCode::eof) {
    if (request.allow_eof) return line;
    msg.fatal_msg("Unexpected eof while reading %s\nExecution terminated.\n", request.name);
  }
  if (request.print || line.keyword) msg.output_msg(OutputKind::echo, "\t%s\n", line.as_read);
  if (line.keyword && !request.allow_keyword) {
    msg.input_error_msg("Expected data for %s, but got a keyword ending data block.", request.name);
  }
  return line;
}

Line StreamLineSource::get_line() {
  while (get_logical_line()) {
    const std::string_view as_read = line_save_;
    if (!is_blank_or_comment(as_read)) {
      return classify(as_read.substr(0, as_read.find('#')), as_read);
    }
  }
  return {};
}

/// The next character, with each line break as one '\n'.
int StreamLineSource::next_char() {
  const int c = ahead_ ? *std::exchange(ahead_, std::nullopt) : getc_();
  if (c != '\r') return c;
  if (const int after = getc_(); after != '\n') ahead_ = after;
  return '\n';
}

bool StreamLineSource::get_logical_line() {
  line_save_.clear();
  while (true) {
    switch (const int c = next_char(); c) {
      case END_OF_TEXT: return !line_save_.empty();
      case ';':
      case '\n': return true;
      case '#': copy_comment(); return true;
      case '\\': copy_backslash(); break;
      default: line_save_ += static_cast<char>(c);
    }
  }
}

void StreamLineSource::copy_comment() {
  for (int c = '#'; c != '\n' && c != END_OF_TEXT; c = next_char()) {
    line_save_ += static_cast<char>(c);
  }
}

/// A backslash joins the next line when only white space follows it; otherwise it is plain text.
void StreamLineSource::copy_backslash() {
  std::size_t backslash = 0;
  for (int c = '\\'; c != END_OF_TEXT; c = next_char()) {
    if (c == '\n') {
      line_save_.erase(backslash, 1);
      return;
    }
    if (c == '\\') backslash = line_save_.size();
    line_save_ += static_cast<char>(c);
    if (c != '\\' && !is_space(line_save_.back())) return;
  }
}

}  // namespace lumivo
