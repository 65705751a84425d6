/*
 * Serves the statements that assign, declare and read stored values. READ takes its items in
 * program order through the program's data position, which moves on with each item and which
 * RESTORE sets anew. Items are evaluated as expressions where they stand.
 */
#include "basic/cells.h"
#include "basic/executor.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

BasicPosition find_next_item(BasicMachine& m) {
  BasicPosition place = m.program->data;
  // No line means that reading starts at the top of the program.
  if (!place.line) {
    if (!m.program->first_line()) m.error("Out of Data");
    place = m.program->first_line()->start();
  }
  // At a comma the current DATA has another item; otherwise the next DATA that is not empty is
  // sought.
  if (place.token->code != BasicCode::comma) {
    while (place.token->code != BasicCode::data || place.token[1].ends_statement()) {
      if (!basic_advance(place)) m.error("Out of Data");
    }
  }
  ++place.token;
  return place;
}

void read_item(BasicMachine& m) {
  const BasicCell target = basic_variable_ref(m);
  const BasicPosition item = find_next_item(m);
  // Only the token moves, so a message still names the line of the READ.
  const ScopedValue cursor(m.token, item.token);
  basic_eval_into(m, target);
  m.program->data = {item.line, m.token};
}

void execute_read(BasicMachine& m) {
  for (read_item(m); !m.at_statement_end(); read_item(m)) m.expect(BasicCode::comma);
}

void execute_restore(BasicMachine& m) {
  m.program->data = m.at_statement_end() ? BasicPosition{} : basic_eval_line(m).start();
}

constexpr BasicKeyword STATEMENTS[] = {
    {"let", BasicCode::statement, basic_assign},
    {"dim", BasicCode::statement, basic_dim},
    {"data", BasicCode::data, [](BasicMachine& m) { m.skip_statement(); }},
    {"read", BasicCode::statement, execute_read},
    {"restore", BasicCode::restore, execute_restore},
};

}  // namespace

BasicKeywords data_statements() { return STATEMENTS; }

}  // namespace lumivo
