/*
 * Moves a Reader from line to line and takes numbers from the current one. The cursor and the line
 * are views, either into text of the line source or into rewritten_, which holds a line changed by
 * the caller.
 */
#include "input/reader.h"

namespace lumivo {

bool Reader::next_line(const LineRequest& request) {
  // A text may hold any number of lines, and a line any number of characters, each of which
  // takes about the same time to read and to store.
  constexpr std::size_t CHARACTERS_PER_POLL = 32768;
  if (characters_read_ >= CHARACTERS_PER_POLL) {
    characters_read_ = 0;
    store.hooks.poll_interrupt();
  }
  line_ = source_.check_line(msg, request);
  characters_read_ += line_.as_read.size() + 1;
  rest = line_.text;
  option_name = {};
  // Puts the cursor behind the keyword, where the reader of a block expects it.
  if (line_.keyword) token();
  return in_block();
}

void Reader::substitute_line(std::string text) {
  rewritten_ = std::move(text);
  rest = rewritten_;
  line_ = {rest.starts_with('-') ? LineCode::option : LineCode::data, nullptr, rest, rest};
}

void Reader::replace_first_word(std::string_view word) {
  const std::size_t start = line_.text.size() - string_trim_left(line_.text).size();
  const std::size_t comment_size = line_.as_read.size() - line_.text.size();
  const std::size_t old_size = first_token(line_.text).text.size();

  // The comment's length stays the same, so the new text ends that far before the new end. If a
  // word of 4 characters becomes one of 7, text and as_read both grow by 3.
  rewritten_ = line_.as_read;
  rewritten_.replace(start, old_size, word);
  line_.as_read = rewritten_;
  line_.text = line_.as_read.substr(0, rewritten_.size() - comment_size);
  rest = line_.text.substr(start + word.size());
}

bool Reader::true_false(bool if_absent) {
  const Token word = token();
  return word ? word.initial() != 'f' : if_absent;
}

bool Reader::optional_number(double& target) {
  // Tries the word on a copy of the cursor, so a word that is no number stays for the next reader.
  std::string_view cursor = rest;
  const std::optional<double> value = to_double(copy_token(cursor).text);
  if (!value) return false;
  target = *value;
  rest = cursor;
  return true;
}

bool Reader::refuse_malformed_number(const Token& word) {
  if (word.type != TokenClass::digit || to_double(word.text)) return false;
  line_error("Expected a number, found %s.", word.text);
  return true;
}

int Reader::numbers(std::span<double> targets) {
  int count = 0;
  for (double& target : targets) {
    if (numbers({&target}) == 0) break;
    ++count;
  }
  return count;
}

int Reader::numbers(std::initializer_list<double*> targets) {
  int count = 0;
  for (double* target : targets) {
    if (!optional_number(*target)) {
      refuse_malformed_number(peek());
      break;
    }
    ++count;
  }
  return count;
}

}  // namespace lumivo
