#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/reader.h"

// The forms of words and lists that several blocks share.
namespace lumivo {

/// The most values that a list, and the most numbers that a range, may hold. A few characters of
/// input could otherwise ask for all the memory there is.
constexpr int MAX_LIST_SIZE = 1'000'000;

/// Whether a list of that size is allowed; if not, that is reported with the line.
bool check_list_size(Reader& reader, long long size);

/// Books `more` entities for the run beyond those stored. If the run would then hold more than
/// `MAX_ENTITIES`, that is reported with the line and the answer is false; that holds for none
/// more, too.
bool book_entities(Reader& reader, long long more);

/// Books the numbers from `first` to `last` that the store of one kind does not hold yet.
template <class T>
bool book_numbers(Reader& reader, const EntityStore<T>& entities, int first, int last) {
  const long long count = last < first ? 0 : 1LL + last - first;
  return book_entities(reader, count - static_cast<long long>(entities.count_in(first, last)));
}

/// The integers on either side of the first dash of "n-m"; only `first` of a word without a dash.
struct RangeWord {
  std::optional<int> first;
  std::optional<int> last;
};
RangeWord split_range(std::string_view word);

/// Appends a number, or n copies of it for "n*value"; answers false when the word is neither.
bool append_repeated(Reader& reader, std::string_view word, std::vector<double>& values);

/// Appends the numbers and "n*value" words of the rest of the line. Any other word ends the list
/// and answers false, which the caller reports.
bool read_number_list(Reader& reader, std::vector<double>& values);

/// Appends numbers and "n*value" words up to the first word that is neither and has no '*'; the
/// cursor is left before that word. A malformed "n*value" gives `format_error`.
void read_step_values(Reader& reader, StepList& steps, std::string_view format_error);

/// The numbers up to the first word that is none; the cursor is left before that word. A word that
/// begins like a number but is none, such as "0,1", is reported and ends the line.
std::vector<double> read_list_doubles(Reader& reader);

enum class Sign { any, positive };

/// Appends integers and ranges "n-m" up to the first word that does not begin with an integer; the
/// cursor is left before that word. A word there that begins like a number ("1,5", "2.5") is
/// reported.
void read_list_ints_range(Reader& reader, Sign sign, std::vector<int>& values);

/// Whether a word says that a time is in seconds, as every time is: "s", "sec", "second" or
/// "seconds", in any case.
bool is_unit_of_seconds(std::string_view word);

/// Skips words until one begins like a number, as in "in 5 steps" or "with solution 1", and takes
/// that one; empty when the line has none.
Token find_number_word(Reader& reader);

/// The number that `find_number_word` takes; none when that word is not wholly a number ("1,5").
std::optional<double> find_number(Reader& reader);

/// Appends the names of the line, each with the number that follows it, or 1.
void read_name_coefs(Reader& reader, std::vector<NameCoef>& list);

/// Whether a word can be a phase name or a formula: it begins with a letter, '(' or '['.
bool starts_like_formula(std::string_view word);

/// The name of an element or valence state as it is stored: Fe(3) for Fe(+3).
std::string valence_state_name(std::string_view word);

/// A word such as 13C or 34S(6), split behind its mass number.
struct IsotopeToken {
  double number = 0;
  std::string_view element;

  bool has_element() const { return is_upper(char_at(element)); }
};
IsotopeToken split_isotope(Messages& msg, std::string_view word);

}  // namespace lumivo
