/*
 * Works on text byte by byte with ASCII rules. Words and numbers are read through a cursor, a view
 * that each scan shortens from the front, so tokens point into the caller's text and must not
 * outlive it. The whole-word conversions build on the scans: `to_int` calls `to_double`, which
 * calls `scan_double` and refuses a word with anything left over.
 */
#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace lumivo {
namespace {

// The first differing byte decides, compared as unsigned so that bytes above 127 sort after ASCII.
// If one text begins the other, the shorter comes first: "Ab" against "abc" gives -1.
template <class FoldB>
int compare_folded(std::string_view a, std::string_view b, FoldB fold_b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(to_lower(a[i]));
    const auto y = static_cast<unsigned char>(fold_b(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

TokenClass classify(char c) {
  if (is_upper(c) || c == '[') return TokenClass::upper;
  if (is_lower(c)) return TokenClass::lower;
  if (is_digit(c) || c == '-' || c == '.') return TokenClass::digit;
  return TokenClass::other;
}

// Tells underflow from overflow, which `from_chars` reports as the same error: "1e-999" becomes 0,
// while "1e999" is refused.
bool has_negative_exponent(std::string_view number) {
  const std::size_t e = number.find_first_of("eE");
  return e != std::string_view::npos && char_at(number, e + 1) == '-';
}

template <class Number>
std::optional<Number> scan_number(std::string_view& cursor) {
  std::string_view text = string_trim_left(cursor);
  const char sign = char_at(text);
  const char first = char_at(text, sign == '+' || sign == '-' ? 1 : 0);
  // Asking for a digit or a point here keeps `from_chars` from reading "inf" or "nan".
  if (!is_digit(first) && first != '.') return std::nullopt;
  // `from_chars` accepts a '-' but not a '+'.
  if (sign == '+') text.remove_prefix(1);

  // `from_chars` leaves this untouched on an error, so an underflow returns the 0 set here.
  Number value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const auto length = static_cast<std::size_t>(end - text.data());
  // A number too small to represent is 0.
  if (error != std::errc() && !has_negative_exponent(text.substr(0, length))) return std::nullopt;
  // Reached only on success; a failed scan leaves the cursor where it was, leading white space
  // included.
  cursor = text.substr(length);
  return value;
}

}  // namespace

bool islegit(char c) {
  return is_alpha(c) || is_digit(c) || contains("+-=().:_[]", std::string_view(&c, 1));
}

std::string str_tolower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = to_lower(c);
  return result;
}

std::string str_toupper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = to_upper(c);
  return result;
}

std::string squeeze_white(std::string_view text) {
  std::string result(text);
  std::erase_if(result, is_space);
  return result;
}

std::string string_pad(std::string_view text, std::size_t width) {
  std::string result(text);
  if (result.size() < width) result.resize(width, ' ');
  return result;
}

std::string_view string_trim(std::string_view text) {
  return string_trim_right(string_trim_left(text));
}

std::string_view string_trim_left(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view string_trim_right(std::string_view text) {
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

int strcmp_nocase(std::string_view a, std::string_view b) {
  return compare_folded(a, b, [](char c) { return to_lower(c); });
}

// An upper-case letter in `lower` would never match, as only `a` is folded.
int strcmp_nocase_arg1(std::string_view a, std::string_view lower) {
  return compare_folded(a, lower, [](char c) { return c; });
}

// An empty `find` matches at 0, so the replacement goes in front.
bool replace(std::string_view find, std::string_view replacement, std::string& text) {
  const std::size_t at = text.find(find);
  if (at == std::string::npos) return false;
  text.replace(at, find.size(), replacement);
  return true;
}

// On "Na;x" the first call gives "Na" and later calls give empty tokens, since the ';' stays on
// the cursor.
Token copy_token(std::string_view& cursor) {
  cursor = string_trim_left(cursor);
  std::size_t length = 0;
  while (length < cursor.size() && !is_space(cursor[length]) && cursor[length] != ';') ++length;
  const std::string_view word = cursor.substr(0, length);
  cursor.remove_prefix(length);
  return {word.empty() ? TokenClass::empty : classify(word.front()), word};
}

std::optional<double> scan_double(std::string_view& cursor) { return scan_number<double>(cursor); }

std::optional<int> scan_int(std::string_view& cursor) { return scan_number<int>(cursor); }

std::optional<double> to_double(std::string_view word) {
  std::string_view rest = word;
  const std::optional<double> value = scan_double(rest);
  // The scan skips white space in front, so " 7" has to be refused here.
  return value && rest.empty() && !word.empty() && !is_space(word.front()) ? value : std::nullopt;
}

std::optional<int> to_int(std::string_view word) {
  const std::optional<double> value = to_double(word);
  return value ? whole_number(*value) : std::nullopt;
}

std::optional<int> whole_number(double value) {
  if (value != std::floor(value)) return std::nullopt;
  // Checked before the cast, which is undefined outside the range of int. Infinity passes the test
  // above and stops here; NaN equals nothing and has already failed.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace lumivo
