/*
 * Turns BASIC text into tokens and files numbered lines in the program. `basic_enter_line` cleans
 * the text, takes off the line number and hands the rest to `basic_tokenize_line`, which calls
 * `read_token` until nothing is left. The readers share a cursor, a view of the text still to be
 * read, and shorten it from the front by what they use. They must therefore advance it whenever
 * they answer a token, or the loop would not end.
 */
#include "basic/tokenizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "util/text.h"

namespace lumivo {
namespace {

// Names that agree in their first 20 characters are the same name. The rest is read and dropped.
constexpr std::size_t SIGNIFICANT_NAME_LENGTH = 20;
constexpr std::size_t QUOTED_LINE_LENGTH = 4095;

struct Symbol {
  std::string_view text;
  BasicCode code;
};

// The longer spellings come first.
constexpr Symbol SYMBOLS[] = {
    {"<=", BasicCode::less_equal}, {">=", BasicCode::greater_equal}, {"<>", BasicCode::not_equal},
    {"<", BasicCode::less},        {">", BasicCode::greater},        {"=", BasicCode::equal},
    {"+", BasicCode::plus},        {"-", BasicCode::minus},          {"*", BasicCode::times},
    {"/", BasicCode::divide},      {"^", BasicCode::power},          {",", BasicCode::comma},
    {";", BasicCode::semicolon},   {":", BasicCode::colon},          {"(", BasicCode::open},
    {"[", BasicCode::open},        {")", BasicCode::close},          {"]", BasicCode::close},
};

std::string_view take_while(std::string_view& cursor, bool (*belongs)(char)) {
  return take(cursor, std::ranges::find_if_not(cursor, belongs) - cursor.begin());
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_name_character(char c) { return is_alpha(c) || is_digit(c) || c == '_' || c == '$'; }
bool is_quote(char c) { return c == '"' || c == '\''; }

// Accepts "5" and ".5"; a "." without a digit after it becomes an `other` token. A sign is not
// part of a number, so "-5" gives two tokens.
bool starts_with_number(std::string_view text) {
  return is_digit(char_at(text, text.starts_with('.') ? 1 : 0));
}

BasicToken keyword_token(const BasicKeyword& keyword) {
  return {.code = keyword.code, .keyword = &keyword};
}

BasicToken read_name(BasicMachine& m, std::string_view& cursor) {
  const std::string name =
      str_tolower(take_while(cursor, is_name_character).substr(0, SIGNIFICANT_NAME_LENGTH));
  const BasicKeyword* keyword = m.keywords.find(name);
  if (!keyword) return {.code = BasicCode::variable, .variable = &m.program->variable(name)};
  BasicToken token = keyword_token(*keyword);
  // A remark takes the rest of the line as it stands, so quotes, colons and brackets in it do not
  // become tokens or count towards the balance.
  if (token.code == BasicCode::rem) token.text = take(cursor, cursor.size());
  return token;
}

BasicToken read_number(std::string_view& cursor) {
  double value = 0;
  const auto [end, error] = std::from_chars(cursor.data(), cursor.data() + cursor.size(), value);
  // `end` is past the whole number even when the value is out of range, so the cursor moves on
  // correctly in that case too.
  const std::string_view digits = take(cursor, end - cursor.data());
  // Out of range: too small is 0, too large is infinite.
  if (error != std::errc()) value = to_double(digits).value_or(HUGE_VAL);
  return {.code = BasicCode::number, .number = value};
}

/// None when the quote is not closed.
std::optional<BasicToken> read_string(std::string_view& cursor) {
  // The search starts behind the opening quote and looks for the same character, so the other kind
  // may stand inside. In "it's" within double quotes `close` is 5, and the 4 characters between
  // are kept.
  const std::size_t close = cursor.find(cursor.front(), 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view quoted = take(cursor, close + 1);
  return BasicToken{.code = BasicCode::string, .text = std::string(quoted.substr(1, close - 1))};
}

std::optional<BasicToken> read_token(BasicMachine& m, std::string_view& cursor) {
  if (is_quote(cursor.front())) return read_string(cursor);
  if (is_alpha(cursor.front())) return read_name(m, cursor);
  if (starts_with_number(cursor)) return read_number(cursor);
  // The first match wins: were "<" tried before "<=", the latter would be read as two tokens.
  for (const Symbol& symbol : SYMBOLS) {
    if (!cursor.starts_with(symbol.text)) continue;
    take(cursor, symbol.text.size());
    return BasicToken{.code = symbol.code};
  }
  const std::string_view character = take(cursor, 1);
  // `?` is short for `print`, which has to be among the keywords for this look-up.
  if (character == "?") return keyword_token(*m.keywords.find("print"));
  return BasicToken{.code = BasicCode::other, .text = std::string(character)};
}

int read_line_number(BasicMachine& m, std::string_view& cursor) {
  const std::string_view digits = take_while(cursor, is_digit);
  // 0 stands for a line without a number, so a written 0 counts as none.
  if (digits.empty()) return 0;
  const std::optional<int> number = to_int(digits);
  if (!number) m.error(sformat("Line number %s is too large", digits));
  return *number;
}

}  // namespace

BasicTokens basic_tokenize_line(BasicMachine& m, std::string_view text, int line_number) {
  const auto refuse = [&](std::string_view lacking) {
    m.sys.msg.fatal_msg(" missing %s in BASIC line\n %d %s", lacking, line_number, text);
  };
  BasicTokens tokens;
  std::string_view cursor = text;
  // Blanks are skipped before the first token and after each one, so `read_token` does not meet an
  // empty cursor, whose `front` would be undefined.
  for (take_while(cursor, is_blank); !cursor.empty(); take_while(cursor, is_blank)) {
    std::optional<BasicToken> token = read_token(m, cursor);
    if (!token) refuse("\" or '");
    tokens.push_back(std::move(*token));
  }
  // Only the counts are compared, and both shapes of bracket share their codes, so "(1]" passes
  // here.
  const auto opened = std::ranges::count(tokens, BasicCode::open, &BasicToken::code);
  const auto closed = std::ranges::count(tokens, BasicCode::close, &BasicToken::code);
  if (opened != closed) refuse(opened > closed ? ") or ]" : "( or [");
  // A default token is `end_of_line`, the end mark that keeps a cursor from running past the
  // tokens.
  tokens.emplace_back();
  return tokens;
}

std::optional<BasicLine> basic_enter_line(BasicMachine& m, std::string text) {
  std::ranges::replace_if(
      text, [](char c) { return c == '\t' || c == '\r'; }, ' ');
  std::string_view statements = string_trim(text);
  BasicLine line;
  // This also removes the digits from `statements`: "10 print x" gives number 10 and the text "
  // print x".
  line.number = read_line_number(m, statements);
  line.tokens = basic_tokenize_line(m, statements, line.number);
  // The cut shortens only the text kept for quoting; the tokens above come from the whole line.
  line.text = statements.substr(0, QUOTED_LINE_LENGTH);
  if (line.number == 0) return line;
  m.program->store_line(std::move(line), m.line);
  return std::nullopt;
}

}  // namespace lumivo
