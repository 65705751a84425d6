/*
 * Turns compiled tokens back into program text, as LIST shows it. `basic_print_tokens` walks the
 * tokens in order and `token_text` spells each. Blanks come from two places: symbols such as `<`
 * bring their own, while two words in a row get one between them from the walk.
 */
#include "basic/expression.h"
#include "basic/tokenizer.h"
#include "util/text.h"

namespace lumivo {
namespace {

/// Whether a blank must part the token from a neighbour of the same sort.
bool is_word(BasicCode code) {
  return code == BasicCode::variable || code == BasicCode::number || code == BasicCode::not_ ||
         code >= BasicCode::function;
}

std::string keyword_text(const BasicKeyword& keyword) {
  if (keyword.name == "sum_s_s") return "SUM_s_s";
  // QUIT and BYE run the same action, so both list as BYE.
  return keyword.name == "quit" ? "BYE" : str_toupper(keyword.name);
}

std::string token_text(const BasicMachine& m, const BasicToken& token) {
  switch (token.code) {
    case BasicCode::end_of_line: return "";
    case BasicCode::variable: return token.variable->name;
    case BasicCode::number: return std::string(string_trim(basic_number_to_text(m, token.number)));
    case BasicCode::string: return sformat("\"%s\"", token.text);
    case BasicCode::other: return sformat("{%s}", token.text);
    case BasicCode::rem: return "REM" + token.text;
    case BasicCode::not_: return "NOT ";
    case BasicCode::open: return "(";
    case BasicCode::close: return ")";
    case BasicCode::not_equal: return " <> ";
    case BasicCode::plus:
    case BasicCode::minus:
    case BasicCode::times:
    case BasicCode::divide:
    case BasicCode::power:
    case BasicCode::comma:
    case BasicCode::semicolon: return std::string(basic_code_name(token.code));
    default: break;
  }
  // Words go by their own entry because many share one code: a lookup of `function` by code would
  // give the same name for all functions.
  if (is_word(token.code)) return keyword_text(*token.keyword);
  return sformat(" %s ", str_toupper(basic_code_name(token.code)));
}

}  // namespace

std::string basic_print_tokens(const BasicMachine& m, const BasicTokens& tokens) {
  std::string text;
  bool after_word = false;
  for (const BasicToken& token : tokens) {
    if (after_word && is_word(token.code)) text += ' ';
    text += token_text(m, token);
    // NOT already ends in a blank; counted as a word, it would list NOT x with two.
    after_word = is_word(token.code) && token.code != BasicCode::not_;
  }
  return text;
}

}  // namespace lumivo
