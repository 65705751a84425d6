#include "input/line_source.h"

#include "util/text.h"

namespace lumivo {
namespace {

constexpr int END_OF_TEXT = -1;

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

}  // namespace

Line VectorLineSource::check_line(Messages& /*msg*/, const LineRequest& request) {
  while (!lines_.empty()) {
    const std::string_view text = lines_.front();
    lines_ = lines_.subspan(1);
    if (request.allow_empty || !is_blank_or_comment(text)) return classify(text, text);
  }
  return {};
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

bool StreamLineSource::get_logical_line() {
  line_save_.clear();
  while (true) {
    switch (const int c = getc_(); c) {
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
  for (int c = '#'; c != '\n' && c != END_OF_TEXT; c = getc_()) line_save_ += static_cast<char>(c);
}

/// A backslash joins the next line when only white space follows it; otherwise it is plain text.
void StreamLineSource::copy_backslash() {
  std::size_t backslash = 0;
  for (int c = '\\'; c != END_OF_TEXT; c = getc_()) {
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
