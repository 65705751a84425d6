/*
 * Gathers the keyword tables of the language into one index by name, and finds the name that
 * belongs to a code. The index holds pointers to the table entries themselves, so a table must
 * stay in place as long as a machine uses it.
 */
#include "basic/keywords.h"

#include <array>

namespace lumivo {
namespace {

// These names also serve messages: a missing `open` is reported as "missing ( or [", one name for
// both spellings.
constexpr BasicKeyword SYNTAX[] = {
    {"+", BasicCode::plus},        {"-", BasicCode::minus},   {"*", BasicCode::times},
    {"/", BasicCode::divide},      {"^", BasicCode::power},   {"( or [", BasicCode::open},
    {") or ]", BasicCode::close},  {",", BasicCode::comma},   {";", BasicCode::semicolon},
    {":", BasicCode::colon},       {"=", BasicCode::equal},   {"<", BasicCode::less},
    {"<=", BasicCode::less_equal}, {">", BasicCode::greater}, {">=", BasicCode::greater_equal},
    {"and", BasicCode::and_},      {"or", BasicCode::or_},    {"xor", BasicCode::xor_},
    {"not", BasicCode::not_},      {"mod", BasicCode::mod},   {"then", BasicCode::then},
    {"to", BasicCode::to},         {"step", BasicCode::step},
};

std::array<BasicKeywords, 8> basic_keywords() {
  return {SYNTAX,
          control_statements(),
          data_statements(),
          result_statements(),
          program_commands(),
          standard_functions(),
          chemistry_functions(),
          context_functions()};
}

}  // namespace

BasicCommandHash::BasicCommandHash() {
  for (const BasicKeywords table : basic_keywords()) {
    for (const BasicKeyword& keyword : table) table_.enter(keyword.name, &keyword);
  }
}

const BasicKeyword* BasicCommandHash::find(std::string_view lower_case_name) const {
  const BasicKeyword* const* found = table_.find(lower_case_name);
  return found ? *found : nullptr;
}

std::string_view basic_code_name(BasicCode code) {
  for (const BasicKeywords table : basic_keywords()) {
    for (const BasicKeyword& keyword : table) {
      // The first match wins, so a code that many words share, such as `function`, gives just the
      // first of their names.
      if (keyword.code == code) return keyword.name;
    }
  }
  return "unknown command";
}

}  // namespace lumivo
