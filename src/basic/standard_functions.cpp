/*
 * Supplies the number and text functions of BASIC as one table of keywords. A function reads its
 * own arguments from the tokens at the cursor `m.token`, so evaluating an argument also moves the
 * cursor, and the order of the reads has to be that of the program text. Functions with one
 * argument mostly leave it to a factor reader, while those with several check brackets and commas
 * themselves.
 */
#include <algorithm>
#include <cmath>

#include "basic/expression.h"
#include "basic/tokenizer.h"
#include "util/numbers.h"
#include "util/scoped_value.h"
#include "util/text.h"

namespace lumivo {
namespace {

constexpr int LONGEST_SUBSTRING = 255;

double square(double x) { return x * x; }
// The comparisons are 0 or 1 each, so -2.5 gives 0 - 1 = -1. Zero and NaN both give 0.
double sign(double x) { return (x > 0) - (x < 0); }
double tangent(double x) { return std::sin(x) / std::cos(x); }

BasicValue text_of_number(BasicMachine& m) {
  return BasicValue(basic_number_to_text(m, basic_number_factor(m)));
}

BasicValue value_of_text(BasicMachine& m) {
  // The text is split like a program line, so it may hold an expression, and a name in it becomes
  // a variable of the program.
  BasicTokens tokens = basic_tokenize_line(m, basic_text_factor(m), 0);
  m.count_work(isize(tokens));
  // `tokens` is declared first and therefore destroyed last, so the cursor does not point into
  // freed tokens while it is in use.
  const ScopedValue cursor(m.token, tokens.data());
  // An empty or blank text has only its end token, and its value is 0.
  return m.at(BasicCode::end_of_line) ? BasicValue(0.0) : basic_eval_expression(m);
}

BasicValue character(BasicMachine& m) {
  const auto c = static_cast<char>(basic_round(m, basic_number_factor(m)));
  // Code 0 gives the empty text, not a text that holds a null character.
  return BasicValue(std::string(c == '\0' ? 0 : 1, c));
}

double character_code(BasicMachine& m) {
  // Codes above 127 come out negative: the byte 233 gives -23.
  return static_cast<signed char>(char_at(basic_text_factor(m)));
}

BasicValue substring(BasicMachine& m) {
  m.expect(BasicCode::open);
  const std::string text = basic_eval_text(m);
  m.expect(BasicCode::comma);
  // Positions count from 1. The clamp keeps `skipped` between 0 and the length, so `substr` cannot
  // throw: in "abcde" a start of 9 becomes 6, 5 characters are skipped and the result is empty.
  const int skipped = std::clamp(basic_eval_integer(m), 1, isize(text) + 1) - 1;
  const int wanted = m.accept(BasicCode::comma) ? basic_eval_integer(m) : isize(text);
  m.expect(BasicCode::close);

  const int remaining = isize(text) - skipped;
  // A negative count means all that is left: for "abcde" from 2 with -1, `remaining` is 4 and the
  // result is "bcde".
  const int length = wanted < 0 ? remaining : std::min(wanted, remaining);
  if (length > LONGEST_SUBSTRING) m.sys.msg.warning_msg("String too long in factor\n");
  return BasicValue(text.substr(skipped, std::min(length, LONGEST_SUBSTRING)));
}

double position_in_text(BasicMachine& m) {
  m.expect(BasicCode::open);
  const std::string text = basic_text_factor(m);
  m.expect(BasicCode::comma);
  const std::size_t at = text.find(basic_text_factor(m));
  m.expect(BasicCode::close);
  // `find` counts from 0 and BASIC from 1, which leaves 0 to mean not found. "c" in "abc" gives 3,
  // and an empty text is found at 1.
  return at == std::string::npos ? 0 : static_cast<double>(at + 1);
}

// What becomes of a text with nothing but blanks: the table lets `rtrim` empty it, while `ltrim`
// and `trim` answer it unchanged.
enum class AllBlank { is_emptied, stays };

template <std::string_view (*TRIM)(std::string_view), AllBlank ALL_BLANK>
BasicValue trimmed(BasicMachine& m) {
  m.expect(BasicCode::open);
  const std::string text = basic_text_factor(m);
  m.expect(BasicCode::close);
  const std::string_view rest = TRIM(text);
  return BasicValue(rest.empty() && ALL_BLANK == AllBlank::stays ? text : std::string(rest));
}

BasicValue padded(BasicMachine& m) {
  m.expect(BasicCode::open);
  const std::string text = basic_text_factor(m);
  m.expect(BasicCode::comma);
  const int width = std::max(basic_eval_integer(m), 0);
  m.expect(BasicCode::close);
  // The width is checked before the padded text is built.
  basic_check_length(m, width);
  return BasicValue(string_pad(text, width));
}

/// No memory can be addressed.
double peek(BasicMachine& m) {
  // The value is dropped, but the argument must still be read to move the cursor past it.
  basic_number_factor(m);
  return 0;
}

using M = BasicMachine&;

// Names are in lower case and within 20 characters, because the tokenizer lowers and cuts a name
// before it looks it up.
constexpr BasicKeyword FUNCTIONS[] = {
    number_function("sqr", [](M m) { return square(basic_number_factor(m)); }),
    number_function("sqrt", [](M m) { return std::sqrt(basic_number_factor(m)); }),
    number_function("sin", [](M m) { return std::sin(basic_number_factor(m)); }),
    number_function("cos", [](M m) { return std::cos(basic_number_factor(m)); }),
    number_function("tan", [](M m) { return tangent(basic_number_factor(m)); }),
    number_function("arctan", [](M m) { return std::atan(basic_number_factor(m)); }),
    number_function("log", [](M m) { return std::log(basic_number_factor(m)); }),
    number_function("log10", [](M m) { return std::log10(basic_number_factor(m)); }),
    number_function("exp", [](M m) { return std::exp(basic_number_factor(m)); }),
    number_function("abs", [](M m) { return std::abs(basic_number_factor(m)); }),
    number_function("sgn", [](M m) { return sign(basic_number_factor(m)); }),
    number_function("peek", peek),

    value_function("str$", text_of_number),
    value_function("val", value_of_text),
    value_function("chr$", character),
    number_function("asc", character_code),
    number_function("len", [](M m) -> double { return isize(basic_text_factor(m)); }),
    value_function("mid$", substring),
    number_function("instr", position_in_text),
    value_function("ltrim", trimmed<string_trim_left, AllBlank::stays>),
    value_function("rtrim", trimmed<string_trim_right, AllBlank::is_emptied>),
    value_function("trim", trimmed<string_trim, AllBlank::stays>),
    value_function("pad", padded),
};

}  // namespace

BasicKeywords standard_functions() { return FUNCTIONS; }

}  // namespace lumivo
