/*
 * Evaluates expressions directly from the tokens, without building a tree. Operators are handled
 * by precedence climbing, which calls the factor evaluator for each operand, and that calls back
 * for brackets. Both share the machine's cursor and its depth count. The typed variants evaluate
 * in the same way and then insist on a number or a text. Conversions to integers and the
 * formatting of numbers are at the end.
 */
#include "basic/expression.h"

#include <cmath>
#include <limits>

#include "basic/cells.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

/// Nested calls of the evaluator, two to a pair of brackets. They must fit a small stack.
constexpr int MAX_DEPTH = 200;
/// Keeps 0.3 MOD 0.1 near 0, where rounding would leave it near 0.1.
constexpr double MOD_NUDGE = 1e-14;

/// From the loosest binding to the tightest.
enum class Precedence { none, either, both, relation, sum, product, power };

Precedence precedence_of(BasicCode code) {
  switch (code) {
    case BasicCode::or_:
    case BasicCode::xor_: return Precedence::either;
    case BasicCode::and_: return Precedence::both;
    case BasicCode::equal:
    case BasicCode::less:
    case BasicCode::greater:
    case BasicCode::less_equal:
    case BasicCode::greater_equal:
    case BasicCode::not_equal: return Precedence::relation;
    case BasicCode::plus:
    case BasicCode::minus: return Precedence::sum;
    case BasicCode::times:
    case BasicCode::divide:
    case BasicCode::mod: return Precedence::product;
    case BasicCode::power: return Precedence::power;
    default: return Precedence::none;
  }
}

ScopedValue<int> descend(BasicMachine& m) {
  if (m.depth == MAX_DEPTH) m.error("Expression is nested too deeply");
  // The caller must keep the result in a variable, since its destructor restores the depth, also
  // when an error is thrown. Counted from 0, a number in 99 pairs of brackets still fits: two
  // calls for each pair and two for the number.
  return {m.depth, m.depth + 1};
}

double number_of(BasicMachine& m, const BasicValue& value) {
  if (value.is_string) m.type_error(": found characters, not a number");
  return value.number;
}

std::string text_of(BasicMachine& m, BasicValue value) {
  if (!value.is_string) m.type_error(": chemical name is not enclosed in \"  \"");
  return std::move(value.text);
}

bool is_whole(double x) { return std::floor(x) == x; }

double divide(BasicMachine& m, double a, double b) {
  // Dividing by zero is no error: it warns, gives 0 and lets the program go on.
  if (b != 0) return a / b;
  m.sys.msg.warning_msg("Zero divide in BASIC line\n %d %s.\nValue set to zero.",
                        m.line ? m.line->number : 0, m.line ? m.line->text : m.command_text);
  return 0;
}

double modulo(double a, double b) {
  if (a == 0) return 0;
  // The remainder is taken of the magnitude and then gets the sign of `a`, so -7 MOD 3 is -1. The
  // sign of `b` has no effect.
  const double rest = std::fmod(std::abs(a) + (is_whole(a) && is_whole(b) ? 0 : MOD_NUDGE), b);
  return a < 0 && rest != 0 ? -rest : rest;
}

double power(double base, double exponent) {
  // Zero to any power is 0, even to the power 0 or -1, and NaN stays NaN where `std::pow` would
  // give 1 for the exponent 0.
  return base == 0 || std::isnan(base) ? base : std::pow(base, exponent);
}

/// No relation holds for NaN, not even "<>".
bool relation_holds(BasicCode relation, double a, double b) {
  switch (relation) {
    case BasicCode::equal: return a == b;
    case BasicCode::less: return a < b;
    case BasicCode::greater: return a > b;
    case BasicCode::less_equal: return a <= b;
    case BasicCode::greater_equal: return a >= b;
    default: return a < b || a > b;
  }
}

double combine_numbers(BasicMachine& m, BasicCode operation, double a, double b) {
  switch (operation) {
    case BasicCode::plus: return a + b;
    case BasicCode::minus: return a - b;
    case BasicCode::times: return a * b;
    case BasicCode::divide: return divide(m, a, b);
    case BasicCode::mod: return modulo(a, b);
    case BasicCode::power: return power(a, b);
    // AND, OR and XOR work on bits after truncation: 6 AND 3 is 2, but 2 AND 1 is 0 although both
    // count as true.
    case BasicCode::and_: return basic_truncate(m, a) & basic_truncate(m, b);
    case BasicCode::or_: return basic_truncate(m, a) | basic_truncate(m, b);
    case BasicCode::xor_: return basic_truncate(m, a) ^ basic_truncate(m, b);
    // A relation gives 1 or 0.
    default: return relation_holds(operation, a, b);
  }
}

/// At least one operand is a text. The result replaces the left one.
void combine_texts(BasicMachine& m, BasicCode operation, BasicValue& left,
                   const BasicValue& right) {
  const bool both = left.is_string && right.is_string;
  switch (precedence_of(operation)) {
    // Only a text on the right gets here, as `eval_above` rejects one before "^" itself.
    case Precedence::power: m.type_error(": not a number after ^");
    case Precedence::product: m.type_error(": found char, but need a number for * or /");
    case Precedence::sum:
      if (!both) m.type_error(": found char, but need a number for + or - ");
      if (operation == BasicCode::minus) m.type_error(": found char, but need a number for - ");
      // Checked before appending, so the text never grows beyond the limit.
      basic_check_length(m, left.text.size() + right.text.size());
      left.text += right.text;
      return;
    case Precedence::relation:
      if (!both) m.type_error("");
      // The order of the texts is compared with 0: "AB" < "B" compares as negative, hence less,
      // and gives 1.
      left = BasicValue(relation_holds(operation, left.text.compare(right.text), 0));
      return;
    default: m.type_error("");
  }
}

/// Precedence climbing: takes in every operator that binds tighter than `outer`.
BasicValue eval_above(BasicMachine& m, Precedence outer) {
  const auto nesting = descend(m);
  BasicValue left = basic_eval_factor(m);
  // In 2 + 3 * 4 the recursion for the sum takes in the product, 12, and the result is 14. In 8 -
  // 3 - 2 it stops at the second minus, which binds no tighter than the first, so the result is 3.
  for (Precedence level; (level = precedence_of(m.token->code)) > outer;) {
    const BasicCode operation = m.token++->code;
    const bool is_power = level == Precedence::power;
    // Reported before the exponent is evaluated.
    if (is_power && left.is_string) m.type_error(": not a number before ^");
    // An exponent takes in further powers, so "^" groups from the right.
    const BasicValue right = eval_above(m, is_power ? Precedence::product : level);
    if (left.is_string || right.is_string) {
      combine_texts(m, operation, left, right);
    } else {
      left.number = combine_numbers(m, operation, left.number, right.number);
    }
  }
  return left;
}

BasicValue eval_bracketed(BasicMachine& m) {
  BasicValue value = basic_eval_expression(m);
  m.expect(BasicCode::close);
  return value;
}

double eval_signed(BasicMachine& m, BasicCode sign) {
  // The sign takes one factor only and so binds tighter than "^": -2 ^ 2 is 4.
  const double x = basic_number_factor(m);
  // Bitwise as well: NOT 0 is -1, but NOT 1 is -2, which still counts as true.
  if (sign == BasicCode::not_) return ~basic_round(m, x);
  return sign == BasicCode::minus ? -x : x;
}

BasicValue eval_variable(BasicMachine& m) {
  const BasicCell cell = basic_variable_ref(m);
  return cell.variable->is_string ? BasicValue(cell.variable->texts[cell.index])
                                  : BasicValue(cell.variable->numbers[cell.index]);
}

}  // namespace

BasicValue basic_eval_expression(BasicMachine& m) { return eval_above(m, Precedence::none); }

double basic_eval_number(BasicMachine& m) { return number_of(m, basic_eval_expression(m)); }

std::string basic_eval_text(BasicMachine& m) { return text_of(m, basic_eval_expression(m)); }

int basic_eval_integer(BasicMachine& m) { return basic_round(m, basic_eval_number(m)); }

BasicValue basic_eval_factor(BasicMachine& m) {
  const auto nesting = descend(m);
  if (m.at(BasicCode::variable)) return eval_variable(m);
  // Tested before the cursor moves, so that it never passes the end of the line.
  if (m.at(BasicCode::end_of_line)) m.syntax_error(": missing variable or command");
  const BasicToken& token = *m.token++;
  switch (token.code) {
    case BasicCode::number: return BasicValue(token.number);
    case BasicCode::string: return BasicValue(token.text);
    case BasicCode::open: return eval_bracketed(m);
    case BasicCode::plus:
    case BasicCode::minus:
    case BasicCode::not_: return BasicValue(eval_signed(m, token.code));
    case BasicCode::function:
      return token.keyword->number ? BasicValue(token.keyword->number(m)) : token.keyword->value(m);
    default: m.syntax_error(": missing \" or (");
  }
}

double basic_number_factor(BasicMachine& m) { return number_of(m, basic_eval_factor(m)); }

std::string basic_text_factor(BasicMachine& m) { return text_of(m, basic_eval_factor(m)); }

BasicName basic_name_factor(BasicMachine& m) {
  BasicToken* const first = m.token;
  if (m.accept(BasicCode::string)) return {first};
  // A literal alone in brackets is still a literal, and its token is the one after the bracket.
  if (m.accept(BasicCode::open) && m.accept(BasicCode::string) && m.accept(BasicCode::close)) {
    return {first + 1};
  }
  // A text such as ("a" + b$) has already lost tokens to the attempts above, so it is evaluated
  // again from its start.
  m.token = first;
  return {nullptr, basic_text_factor(m)};
}

const std::vector<int>& basic_eval_subscripts(BasicMachine& m) {
  // A subscript may itself be a GET, so the list grows on a stack.
  std::vector<int>& pending = m.pending_subscripts;
  // An index rather than an iterator, since a nested call may make the vector reallocate. For
  // GET(1, GET(2)) the inner list starts at index 1, yields the key {2} and shrinks the stack back
  // to {1}.
  const auto first = std::ssize(pending);
  do {
    const int subscript = basic_eval_integer(m);
    pending.push_back(subscript);
  } while (m.accept(BasicCode::comma));
  // Filled only after the last subscript, because a nested call overwrites the key.
  m.saved_value_key.assign(pending.begin() + first, pending.end());
  pending.resize(first);
  return m.saved_value_key;
}

int basic_truncate(BasicMachine& m, double x) {
  using Limits = std::numeric_limits<int>;
  // The limits are one wider because the fraction is dropped: with 32 bits 2147483647.5 still
  // fits. NaN fails both tests and so becomes an error, as converting it would be undefined.
  const bool fits = x > Limits::min() - 1.0 && x < Limits::max() + 1.0;
  if (!fits) m.error("Number is out of range for an integer");
  return static_cast<int>(x);
}

// Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
int basic_round(BasicMachine& m, double x) { return basic_truncate(m, std::floor(x + 0.5)); }

void basic_check_length(BasicMachine& m, std::size_t length) {
  if (length > BASIC_MAX_TEXT) m.error("String is too long");
}

std::string basic_number_to_text(const BasicMachine& m, double x) {
  const bool precise = m.sys.punch.high_precision;
  // "%g" keeps six significant digits, so 1234567 comes out as 1.23457e+06.
  if (is_whole(x)) return precise ? sformat("%19g", x) : sformat("%12g", x);
  return precise ? sformat("%20.12e", x) : sformat("%12.4e", x);
}

}  // namespace lumivo
