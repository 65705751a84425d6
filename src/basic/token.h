#pragma once

#include <string>
#include <variant>
#include <vector>

#include "solver/queries.h"
#include "solver/system_total.h"

namespace lumivo {

struct BasicKeyword;
struct BasicLine;
struct BasicToken;
struct BasicVariable;

/// The kinds of token. A keyword has a code of its own only when something must recognise it.
enum class BasicCode {
  // These three end a statement.
  end_of_line,
  colon,
  else_,

  variable,
  number,
  string,
  other,  // a character without meaning, which is an error only when it is executed

  plus,
  minus,
  times,
  divide,
  power,
  open,
  close,
  comma,
  semicolon,
  equal,
  less,
  greater,
  less_equal,
  greater_equal,
  not_equal,
  and_,
  or_,
  xor_,
  mod,
  not_,
  then,
  to,
  step,

  function,
  statement,
  rem,
  if_,
  for_,
  next,
  while_,
  wend,
  goto_,
  gosub,
  data,
  restore,
  list,
  run,
  del,
};

/// A place in a program. The line is null in a command that is executed as it is entered.
struct BasicPosition {
  BasicLine* line = nullptr;
  BasicToken* token = nullptr;
};

struct BasicToken {
  bool ends_statement() const { return code <= BasicCode::else_; }

  /// What `find` answered for this token, asking again only when the revision has changed. This is
  /// how a run finds its jump targets and the records behind its names without searching.
  template <class T, class Find>
  const T& remembered(int revision, Find find) {
    if (memo_revision != revision || !std::holds_alternative<T>(memo)) {
      memo.emplace<T>(find());
      memo_revision = revision;
    }
    return *std::get_if<T>(&memo);
  }

  BasicCode code = BasicCode::end_of_line;
  double number = 0;
  BasicVariable* variable = nullptr;
  const BasicKeyword* keyword = nullptr;
  std::string text;  // of a string, a remark or an `other` character

  int memo_revision = 0;
  std::variant<std::monostate, BasicPosition, const Species*, const Phase*, const NamedLogk*,
               const CalculateValue*, TotalSource, std::vector<const Species*>, SurfaceShares,
               DiffLayerSource, SystemTotalSource>
      memo;
};

/// The tokens of one line. The last is always `end_of_line`, and a cursor never passes it.
using BasicTokens = std::vector<BasicToken>;

}  // namespace lumivo
