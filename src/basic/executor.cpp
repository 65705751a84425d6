/*
 * Drives a program statement by statement and turns line numbers into lines. The main loop brings
 * the cursor to a statement, counts the work and calls the keyword's function, which may move the
 * cursor elsewhere. Errors arrive as exceptions, which end the loop and leave their code in the
 * machine.
 */
#include "basic/executor.h"

#include "basic/cells.h"
#include "basic/expression.h"

namespace lumivo {
namespace {

/// Brings the cursor to the first token of a statement; false when none is left.
bool find_statement(BasicMachine& m) {
  while (true) {
    if (m.accept(BasicCode::colon)) continue;
    if (!m.at(BasicCode::end_of_line)) return true;
    // A command typed without a number has no line, so it ends with its own tokens.
    if (!m.line || !m.line->next) return false;
    m.resume_at(m.line->next->start());
  }
}

void execute_statement(BasicMachine& m) {
  m.at_statement_start = false;
  if (m.at(BasicCode::variable)) {
    basic_assign(m);
  } else {
    const BasicKeyword* keyword = m.token++->keyword;
    if (!keyword || !keyword->execute) m.error("Illegal command");
    keyword->execute(m);
  }
  // IF sets the flag because another statement follows it without a separator.
  if (!m.at_statement_start) m.expect_statement_end();
}

void report_escape(BasicMachine& m) {
  Messages& msg = m.sys.msg;
  if (m.escape_code == BasicResult::stopped) msg.warning_msg("Break");
  if (m.escape_code == BasicResult::file_error) {
    msg.warning_msg("I/O Error %d", BASIC_FILE_NOT_FOUND);
  }
  if (m.line) msg.error_msg(" in BASIC line\n %d %s", m.line->number, m.line->text);
}

}  // namespace

void basic_execute(BasicMachine& m) {
  // An error amid a list of subscripts leaves them behind, and they must not leak into this run.
  m.pending_subscripts.clear();
  try {
    while (find_statement(m)) {
      m.count_work();
      execute_statement(m);
    }
  } catch (const BasicEscape& escape) {
    m.escape_code = escape.code;
    report_escape(m);
  }
  m.finish();
}

BasicLine& basic_line_numbered(BasicMachine& m, int number) {
  BasicLine* line = m.program->find_line(number);
  if (!line) m.error(sformat("Undefined line %d", number));
  return *line;
}

BasicLine& basic_eval_line(BasicMachine& m) {
  BasicToken& first = *m.token;
  // GOTO 100 can remember its line, but in GOTO 100 + X the number is only the start of an
  // expression.
  const bool is_literal = first.code == BasicCode::number &&
                          (m.token[1].ends_statement() || m.token[1].code == BasicCode::comma);
  if (!is_literal) return basic_line_numbered(m, basic_eval_integer(m));
  ++m.token;
  const auto find = [&] { return basic_line_numbered(m, basic_round(m, first.number)).start(); };
  return *first.remembered<BasicPosition>(m.program->revision(), find).line;
}

bool basic_advance(BasicPosition& position) {
  // Tokens behind an end of line are never touched.
  if (position.token->code != BasicCode::end_of_line) {
    ++position.token;
  } else if (position.line && position.line->next) {
    position = position.line->next->start();
  } else {
    return false;
  }
  return true;
}

void basic_restart_at(BasicMachine& m, BasicLine* line) {
  m.program->restart();
  if (line) {
    m.jump_to(*line);
  } else {
    m.finish();
  }
}

}  // namespace lumivo
