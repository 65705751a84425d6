#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "input/line_source.h"
#include "input/read_input.h"
#include "store/store.h"
#include "util/text.h"

namespace lumivo {

struct Option;

/// The current line of a text, a cursor over its words, and the store that it is read into.
///
/// A block's reader starts on the keyword line, with the cursor behind the keyword, and returns on
/// the next keyword line or at the end of the text.
class Reader {
 public:
  Reader(Store& target, LineSource& source, InputText text)
      : store(target), db(target.db), msg(target.msg), source_(source), text_(text) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  /// Moves on a line; answers false when that one ends the block.
  bool next_line(const LineRequest& request = {});
  bool in_block() const { return code() == LineCode::data || code() == LineCode::option; }

  LineCode code() const { return line_.code; }
  const Keyword* keyword() const { return line_.keyword; }
  std::string_view line() const { return line_.text; }
  /// The line with its comment, as messages quote it.
  std::string_view line_save() const { return line_.as_read; }
  bool reading_database() const { return text_ == InputText::database; }

  /// Reads on in a line that the caller has put together, in place of this one.
  void substitute_line(std::string text);
  /// Replaces the first word of the line, and puts the cursor behind it.
  void replace_first_word(std::string_view word);

  // Each of these takes one word, whatever it holds. A number is what the word begins with.
  Token token() { return copy_token(rest); }
  Name name() { return intern(token().text); }
  std::optional<double> number() { return to_double(token().text); }
  std::optional<int> integer() { return to_int(token().text); }
  /// Only a word that begins with F or f is false.
  bool true_false(bool if_absent = true);

  Token peek() const { return first_token(rest); }
  bool at_end() const { return !peek(); }

  /// Takes the next word only if it is a number, and answers whether it was.
  bool optional_number(double& target);
  /// Reports a word that begins like a number but is not wholly one, such as 7,5, and answers
  /// whether it was such a word.
  bool refuse_malformed_number(const Token& word);
  /// Stores numbers until the targets or the numbers run out; answers how many were stored. A
  /// malformed number ends them with an error.
  int numbers(std::span<double> targets);
  int numbers(std::initializer_list<double*> targets);

  Name intern(std::string_view text) { return store.names.string_hsave(text); }

  /// Counts and reports an input error.
  template <class... Args>
  void error(Format<Args...> format, const Args&... args) {
    msg.input_error_msg<Args...>(format, args...);
  }

  /// Counts and reports an input error, followed by the line.
  template <class... Args>
  void line_error(Format<Args...> format, const Args&... args) {
    msg.input_error_msg<Args...>(format, args...);
    quote_line();
  }

  /// Counts and reports a syntax error of a definition, followed by the line.
  template <class... Args>
  void parse_error(Format<Args...> format, const Args&... args) {
    msg.parse_error_msg<Args...>(format, args...);
    quote_line();
  }

  template <class... Args>
  void warning(Format<Args...> format, const Args&... args) {
    msg.warning_msg<Args...>(format, args...);
  }

  void quote_line() { msg.error_msg("%s", line_save()); }

  /// The data lines that follow no longer continue an option.
  void end_continuation() { continued_option = nullptr; }

  Store& store;
  Database& db;
  Messages& msg;

  std::string_view rest;  // the cursor: what is left of the line

  // Kept by the option loop.
  std::string_view option_name;  // in full; empty on a data line, even one that continues an option
  const Option* continued_option = nullptr;

 private:
  LineSource& source_;
  InputText text_;
  Line line_;
  std::string rewritten_;
  std::size_t characters_read_ = 0;  // since the last poll, a line's end counted as one
};

}  // namespace lumivo
