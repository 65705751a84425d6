#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumivo {

/// A name or number of this many characters is refused by the parsers.
constexpr std::size_t MAX_LENGTH = 256;

// ASCII only: the language must not depend on the host's locale.
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_alpha(char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

/// The character at a position, or '\0' beyond the end.
constexpr char char_at(std::string_view text, std::size_t i = 0) {
  return i < text.size() ? text[i] : '\0';
}

constexpr bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

/// Takes up to `length` characters off the cursor.
constexpr std::string_view take(std::string_view& cursor, std::size_t length) {
  const std::string_view taken = cursor.substr(0, length);
  cursor.remove_prefix(taken.size());
  return taken;
}

/// Whether a character may appear in a reaction equation.
bool islegit(char c);

std::string str_tolower(std::string_view text);
std::string str_toupper(std::string_view text);
std::string squeeze_white(std::string_view text);
std::string string_pad(std::string_view text, std::size_t width);
std::string_view string_trim(std::string_view text);
std::string_view string_trim_left(std::string_view text);
std::string_view string_trim_right(std::string_view text);

/// -1, 0 or 1, ignoring case.
int strcmp_nocase(std::string_view a, std::string_view b);
/// The same where `lower` is known to be in lower case.
int strcmp_nocase_arg1(std::string_view a, std::string_view lower);
inline bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strcmp_nocase(a, b) == 0;
}
inline bool less_nocase(std::string_view a, std::string_view b) { return strcmp_nocase(a, b) < 0; }

/// Replaces the first occurrence; answers whether there was one.
bool replace(std::string_view find, std::string_view replacement, std::string& text);

/// By the first character: `upper` includes '[', `digit` includes '-' and '.'.
enum class TokenClass { empty, upper, lower, digit, other };

/// A word of a line, viewing the line's text. It is false when no word was left.
struct Token {
  TokenClass type = TokenClass::empty;
  std::string_view text;

  explicit operator bool() const { return type != TokenClass::empty; }
  bool is_name() const { return type == TokenClass::upper || type == TokenClass::lower; }
  /// The first character in lower case, or '\0'.
  char initial() const { return to_lower(char_at(text)); }
};

/// Takes the next word off the cursor. A ';' ends the text: the cursor never passes it.
Token copy_token(std::string_view& cursor);
inline Token first_token(std::string_view text) { return copy_token(text); }

// As scanf reads a number: white space is skipped and the longest prefix that is a number is taken
// off the cursor. Only finite decimal numbers in range count, so "NaNO3" is not one.
std::optional<double> scan_double(std::string_view& cursor);
std::optional<int> scan_int(std::string_view& cursor);

/// The number that a word is, as a whole: "7,5" and "1e3x" are none, where scanning would take 7
/// and 1000.
std::optional<double> to_double(std::string_view word);
/// The integer that a word is, written as any number: "1e3" is 1000, and "1.5" is none.
std::optional<int> to_int(std::string_view word);
/// The int that a number is, if it is whole and in range.
std::optional<int> whole_number(double value);

}  // namespace lumivo
