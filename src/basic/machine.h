#pragma once

#include <string_view>
#include <vector>

#include "basic/interpreter.h"
#include "basic/keywords.h"
#include "basic/program_store.h"
#include "solver/system_total.h"

namespace lumivo {

/// Stops the running program. The message of an error is out before it is thrown.
struct BasicEscape {
  BasicResult code;
};

/// Why a file could not be loaded, as the "I/O Error" warning quotes it.
constexpr int BASIC_FILE_NOT_FOUND = 10;

/// The state of the interpreter while it works on one program.
struct BasicMachine {
  explicit BasicMachine(System& system) : sys(system) {}

  bool at(BasicCode code) const { return token->code == code; }
  bool at_statement_end() const { return token->ends_statement(); }
  /// Steps over the token at the cursor if it is of that kind.
  bool accept(BasicCode code) {
    if (!at(code)) return false;
    ++token;
    return true;
  }
  void expect(BasicCode code) {
    if (!accept(code)) missing(code);
  }
  void expect_statement_end() {
    if (!at_statement_end()) error("Extra information on line");
  }
  void skip_statement() {
    while (!at_statement_end()) ++token;
  }

  BasicPosition position() const { return {line, token}; }
  void resume_at(BasicPosition place) {
    line = place.line;
    token = place.token;
  }
  void jump_to(BasicLine& target) {
    resume_at(target.start());
    at_statement_start = true;
  }
  /// Leaves nothing more to execute.
  void finish() { resume_at({nullptr, &nothing_left}); }

  /// Lets the host interrupt a long run. A statement is one unit of work.
  void count_work(long units = 1) {
    work_until_poll -= units;
    if (work_until_poll < 0) poll();
  }

  // Each reports a BASIC error and throws `BasicEscape`.
  [[noreturn]] void error(std::string_view text);
  [[noreturn]] void syntax_error(std::string_view detail);
  [[noreturn]] void type_error(std::string_view detail);
  [[noreturn]] void missing(BasicCode code);

  System& sys;
  const BasicCommandHash keywords;

  BasicProgram* program = nullptr;
  BasicLine* line = nullptr;  // null in a command that is executed as it is entered
  BasicToken* token = nullptr;
  std::string_view command_text;    // of such a command
  bool at_statement_start = false;  // the statement has moved the cursor to the next one
  bool exit_flag = false;           // BYE: take no more lines
  BasicResult escape_code = BasicResult::ok;
  int depth = 0;  // of the evaluator's recursion

  // Scratch whose capacity is kept from run to run.
  std::vector<int> pending_subscripts;
  std::vector<int> saved_value_key;
  std::vector<SystemRow> system_rows;
  SystemTotalSource system_source;  // of a request that is not a literal

 private:
  static constexpr long WORK_BETWEEN_POLLS = 2000;

  void poll();

  BasicToken nothing_left;
  long work_until_poll = WORK_BETWEEN_POLLS;
};

}  // namespace lumivo
