/*
 * Turns the words of an input line into numbers, ranges, names and coefficients for several kinds
 * of block. The functions move the reader's cursor: peeking leaves a word for the caller, taking a
 * token uses it up. Lists are appended to, and repeats and ranges are checked against the size
 * limit before the list grows.
 */
#include "input/values.h"

#include "store/formula.h"

namespace lumivo {
namespace {

// The caller has already appended the first number, so "3-6" adds 4, 5 and 6 here. A refused range
// therefore still leaves its first number in the list.
void complete_range(Reader& reader, std::string_view word, Sign sign, std::vector<int>& values) {
  const auto [first, last] = split_range(word);
  if (!first || !last) return reader.line_error("Expected an integer range n-m.");
  if (*last < *first) return reader.line_error("Expected an integer range n-m, with n <= m.");
  if (sign == Sign::positive && *last <= 0) {
    return reader.line_error("Expected an integer greater than zero.");
  }
  if (!check_list_size(reader, std::ssize(values) + *last - *first)) return;
  // Counting to one below the last number and adding 1 keeps n from overflowing when the range
  // ends at the largest int.
  for (int n = *first; n < *last; ++n) values.push_back(n + 1);
}

}  // namespace

bool check_list_size(Reader& reader, long long size) {
  if (size <= MAX_LIST_SIZE) return true;
  reader.line_error("A list or range may not hold more than %d numbers.", MAX_LIST_SIZE);
  return false;
}

bool book_entities(Reader& reader, long long more) {
  Entities& entities = reader.store.entities;
  if (entities.count() + entities.booked + more <= MAX_ENTITIES) {
    // Only a granted booking is counted, so a refused one takes nothing from later requests.
    entities.booked += more;
    return true;
  }
  reader.line_error("A run may hold no more than %d numbered entities of all kinds together.",
                    MAX_ENTITIES);
  return false;
}

RangeWord split_range(std::string_view word) {
  // A dash in front is the sign of the first number.
  const std::size_t dash = word.find('-', 1);
  if (dash == std::string_view::npos) return {to_int(word), std::nullopt};
  // "-3-5" splits into -3 and 5, because the search for the dash starts at the second character.
  return {to_int(word.substr(0, dash)), to_int(word.substr(dash + 1))};
}

bool append_repeated(Reader& reader, std::string_view word, std::vector<double>& values) {
  int copies = 1;
  if (const std::size_t star = word.find('*'); star != std::string_view::npos) {
    const std::optional<int> count = to_int(word.substr(0, star));
    if (!count) return false;
    word.remove_prefix(star + 1);
    copies = *count;
  }
  const std::optional<double> value = to_double(word);
  // "3*0.5" appends 0.5 three times. A count of zero or less appends nothing, and a list that
  // would grow too long is reported by the check; both still answer true, since the word itself is
  // well formed.
  if (value && copies > 0 && check_list_size(reader, std::ssize(values) + copies)) {
    values.insert(values.end(), static_cast<std::size_t>(copies), *value);
  }
  return value.has_value();
}

bool read_number_list(Reader& reader, std::vector<double>& values) {
  while (const Token word = reader.token()) {
    if (word.type != TokenClass::digit || !append_repeated(reader, word.text, values)) return false;
  }
  return true;
}

void read_step_values(Reader& reader, StepList& steps, std::string_view format_error) {
  // The word is taken only when the loop goes on, so returning leaves the cursor before it. A
  // malformed word with '*' is reported and then skipped.
  for (; !reader.at_end(); reader.token()) {
    const std::string_view word = reader.peek().text;
    if (append_repeated(reader, word, steps.values)) continue;
    if (!contains(word, "*")) return;
    reader.error("%s", format_error);
  }
}

std::vector<double> read_list_doubles(Reader& reader) {
  std::vector<double> values;
  for (double value = 0; reader.optional_number(value);) values.push_back(value);
  if (reader.refuse_malformed_number(reader.peek())) reader.rest = {};
  return values;
}

void read_list_ints_range(Reader& reader, Sign sign, std::vector<int>& values) {
  while (const std::optional<int> first = split_range(reader.peek().text).first) {
    const std::string_view word = reader.token().text;
    values.push_back(*first);
    if (sign == Sign::positive && *first <= 0) {
      reader.line_error("Expected an integer greater than zero.");
    }
    if (contains(word, "-")) complete_range(reader, word, sign, values);
  }
  const Token word = reader.peek();
  // The malformed case is tested first, so that a word gets one error and not two.
  if (!reader.refuse_malformed_number(word) && word.type == TokenClass::digit) {
    reader.line_error("Expected an integer, found %s.", word.text);
  }
}

bool is_unit_of_seconds(std::string_view word) {
  return equal_nocase(word, "s") || equal_nocase(word, "sec") || equal_nocase(word, "second") ||
         equal_nocase(word, "seconds");
}

Token find_number_word(Reader& reader) {
  Token word = reader.token();
  while (word && word.type != TokenClass::digit) word = reader.token();
  return word;
}

std::optional<double> find_number(Reader& reader) {
  return to_double(find_number_word(reader).text);
}

void read_name_coefs(Reader& reader, std::vector<NameCoef>& list) {
  while (const Token word = reader.token()) {
    if (starts_like_formula(word.text)) {
      list.push_back({reader.intern(word.text), 1.0});
    } else if (const std::optional<double> coef = to_double(word.text); coef && !list.empty()) {
      // The number goes to the latest name: "A 2 B" gives A 2 and B 1. A second number in a row
      // replaces the first.
      list.back().coef = *coef;
    } else {
      reader.line_error("Reading relative coefficient of reactant.");
    }
  }
}

bool starts_like_formula(std::string_view word) {
  const char first = char_at(word);
  return is_alpha(first) || first == '(' || first == '[';
}

std::string valence_state_name(std::string_view word) {
  std::string name(word);
  replace("(+", "(", name);
  return name;
}

IsotopeToken split_isotope(Messages& msg, std::string_view word) {
  // get_num also moves the word past the number, so it must run before the word is stored: "13C"
  // gives 13 and "C". Without a number the result is 0. The element is a view into the caller's
  // text.
  const double number = get_num(msg, word).value_or(0);
  return {number, word};
}

}  // namespace lumivo
