/*
 * Runs the statements that move the cursor about a BASIC program: jumps, branches, loops and
 * subroutines. FOR, WHILE and GOSUB push an entry with a place to come back to on one shared
 * stack, and NEXT, WEND and RETURN unwind that stack to the entry that matches them. A branch or
 * loop body that is not entered is skipped by scanning the tokens ahead, and the statement's own
 * token remembers where the scan ended. The table at the end binds the keywords to these
 * functions, which start with the cursor just after their keyword.
 */
#include "basic/cells.h"
#include "basic/executor.h"
#include "basic/expression.h"

namespace lumivo {
namespace {

/// Generous, because every jump out of a FOR loop leaves an entry behind.
constexpr std::size_t MAX_OPEN_LOOPS = 1'000'000;

void push_loop(BasicMachine& m, const BasicLoop& loop) {
  if (m.program->loops.size() == MAX_OPEN_LOOPS) m.error("Too many open loops and subroutines");
  m.program->loops.push_back(loop);
}

/// Discards open loops down to the one sought, but never leaves a subroutine to find it.
template <class IsSought>
const BasicLoop& unwind_to(BasicMachine& m, IsSought is_sought, std::string_view error_text) {
  // The entry found stays on the stack, and the caller pops it when the loop is over.
  std::vector<BasicLoop>& loops = m.program->loops;
  for (; !loops.empty(); loops.pop_back()) {
    if (is_sought(loops.back())) return loops.back();
    // Tested after `is_sought`, so that RETURN can still find the GOSUB entry itself.
    if (loops.back().kind == BasicLoopKind::gosub) break;
  }
  m.error(error_text);
}

const BasicLoop& unwind_to_kind(BasicMachine& m, BasicLoopKind kind, std::string_view error_text) {
  return unwind_to(
      m, [=](const BasicLoop& loop) { return loop.kind == kind; }, error_text);
}

/// Goes to the place that `search` finds for a statement, searching only the first time.
template <class Search>
void skip_ahead(BasicMachine& m, BasicToken& statement, Search search) {
  // The remembered place points to a line and a token, so it is tied to the program's revision.
  m.resume_at(statement.remembered<BasicPosition>(m.program->revision(), search));
}

/// The end of the first statement after the cursor whose keyword `closes` the loop.
template <class Closes>
BasicPosition find_loop_end(BasicMachine& m, Closes closes, std::string_view error_text) {
  BasicPosition place = m.position();
  // `closes` must see each token once and in order, since the callers count nested loops in it.
  while (!closes(place.token)) {
    if (!basic_advance(place)) m.error(error_text);
  }
  while (!place.token->ends_statement()) ++place.token;
  return place;
}

BasicLine& eval_sole_target(BasicMachine& m) {
  BasicLine& target = basic_eval_line(m);
  // Checked before the jump, while the cursor is still in this statement.
  m.expect_statement_end();
  return target;
}

void call(BasicMachine& m, BasicLine& subroutine) {
  // Skipping first makes the end of the calling statement the place of return, past the unused
  // targets of an ON ... GOSUB.
  m.skip_statement();
  push_loop(m, {BasicLoopKind::gosub, m.position()});
  m.jump_to(subroutine);
}

void execute_goto(BasicMachine& m) { m.jump_to(eval_sole_target(m)); }

void execute_gosub(BasicMachine& m) { call(m, eval_sole_target(m)); }

void execute_return(BasicMachine& m) {
  m.resume_at(unwind_to_kind(m, BasicLoopKind::gosub, "RETURN without GOSUB").home);
  // Popped last, because `home` is read through a reference into the stack.
  m.program->loops.pop_back();
}

void execute_on(BasicMachine& m) {
  int choice = basic_eval_integer(m);
  const bool is_call = m.accept(BasicCode::gosub);
  if (!is_call) m.expect(BasicCode::goto_);
  if (choice < 1) m.skip_statement();
  // ON 3 GOTO 100, 200, 300 passes over two numbers and leaves the cursor at 300. With 4 the list
  // runs out, and execution goes on with the next statement.
  for (; choice > 1 && !m.at_statement_end(); --choice) {
    m.expect(BasicCode::number);
    if (!m.at_statement_end()) m.expect(BasicCode::comma);
  }
  if (m.at_statement_end()) return;
  BasicLine& target = basic_eval_line(m);
  if (is_call) {
    call(m, target);
  } else {
    m.jump_to(target);
  }
}

/// Just after the ELSE that belongs to the IF before the cursor, or else the end of the line.
BasicPosition find_else_branch(BasicPosition place) {
  // In IF a THEN IF b THEN x ELSE y ELSE z the count goes 1, 0, -1 from the first THEN, so the
  // second ELSE is the one found.
  for (int inner = 0; inner >= 0 && place.token->code != BasicCode::end_of_line; ++place.token) {
    if (place.token->code == BasicCode::if_) ++inner;
    if (place.token->code == BasicCode::else_) --inner;
  }
  return place;
}

void execute_if(BasicMachine& m) {
  // The IF token itself, taken before evaluating the condition moves the cursor.
  BasicToken& statement = m.token[-1];
  const double condition = basic_eval_number(m);
  m.expect(BasicCode::then);
  // NaN is not equal to 0, so it takes the THEN branch.
  if (condition == 0) skip_ahead(m, statement, [&] { return find_else_branch(m.position()); });
  // A number here, after THEN or after ELSE, is the target of an implied GOTO.
  if (m.at(BasicCode::number)) execute_goto(m);
  // Lets a statement follow THEN or ELSE directly, without the check for a statement end.
  m.at_statement_start = true;
}

// A false condition resumes past its ELSE, so meeting one here means that the THEN branch is done.
void execute_else(BasicMachine& m) {
  while (!m.at(BasicCode::end_of_line)) ++m.token;
}

// A step of 0 needs both comparisons, so such a loop goes on only while the value equals the
// limit.
bool goes_on(const BasicLoop& loop, double value) {
  return (loop.step < 0 || value <= loop.limit) && (loop.step > 0 || value >= loop.limit);
}

BasicPosition find_next(BasicMachine& m, const BasicVariable* counter) {
  int same = 0;
  int others = 0;
  const auto closes = [&](const BasicToken* token) {
    if (token->code != BasicCode::for_ && token->code != BasicCode::next) return false;
    // A NEXT without a variable counts among the others: in FOR J, NEXT, NEXT they go 1, 0, -1,
    // and the second NEXT closes the loop.
    int& open_loops = token[1].variable == counter ? same : others;
    open_loops += token->code == BasicCode::for_ ? 1 : -1;
    return open_loops < 0;
  };
  return find_loop_end(m, closes, "FOR without NEXT");
}

void execute_for(BasicMachine& m) {
  BasicToken& statement = m.token[-1];
  BasicLoop loop{.kind = BasicLoopKind::for_loop, .counter = basic_variable_ref(m)};
  if (loop.counter.variable->is_string) m.syntax_error(": error in FOR command");
  m.expect(BasicCode::equal);
  // Assigned before the limit is evaluated, so FOR I = 1 TO I + 4 ends at 5.
  basic_eval_into(m, loop.counter);
  m.expect(BasicCode::to);
  loop.limit = basic_eval_number(m);
  loop.step = m.accept(BasicCode::step) ? basic_eval_number(m) : 1;
  // Behind the whole head, so that NEXT does not evaluate the limit and step again.
  loop.home = m.position();
  // Tested before the first pass: FOR I = 5 TO 1 skips its body.
  if (goes_on(loop, basic_number_cell(m, loop.counter))) {
    push_loop(m, loop);
  } else {
    skip_ahead(m, statement, [&] { return find_next(m, loop.counter.variable); });
  }
}

void execute_next(BasicMachine& m) {
  const BasicCell named = m.at_statement_end() ? BasicCell{} : basic_variable_ref(m);
  // A bare NEXT takes the innermost FOR; a named one also discards the loops opened inside its
  // own.
  const auto is_its_loop = [&](const BasicLoop& loop) {
    return loop.kind == BasicLoopKind::for_loop &&
           (!named.variable || loop.counter.variable == named.variable);
  };
  const BasicLoop& loop = unwind_to(m, is_its_loop, "NEXT without FOR");
  double& value = basic_number_cell(m, named.variable ? named : loop.counter);
  // The counter ends beyond the limit: after FOR I = 1 TO 2 it is 3.
  value += loop.step;
  if (goes_on(loop, value)) {
    m.resume_at(loop.home);
  } else {
    m.program->loops.pop_back();
  }
}

BasicPosition find_wend(BasicMachine& m) {
  int inner = 0;
  const auto closes = [&](const BasicToken* token) {
    if (token->code == BasicCode::while_) ++inner;
    // `inner` goes down at a WEND only, thanks to the short circuit.
    return token->code == BasicCode::wend && --inner < 0;
  };
  return find_loop_end(m, closes, "WHILE without WEND");
}

bool eval_while_condition(BasicMachine& m) {
  // A WHILE without a condition always holds, which leaves the exit to a condition after WEND.
  return m.at_statement_end() || basic_eval_number(m) != 0;
}

void execute_while(BasicMachine& m) {
  BasicToken& statement = m.token[-1];
  const BasicPosition condition = m.position();
  if (eval_while_condition(m)) {
    push_loop(m, {BasicLoopKind::while_loop, condition});
  } else {
    skip_ahead(m, statement, [&] { return find_wend(m); });
  }
}

void execute_wend(BasicMachine& m) {
  const BasicLoop& loop = unwind_to_kind(m, BasicLoopKind::while_loop, "WEND without WHILE");
  // A condition after WEND ends the loop when it is true, the reverse of one after WHILE.
  const bool leave = !m.at_statement_end() && basic_eval_number(m) != 0;
  if (!leave) {
    const BasicPosition after_wend = m.position();
    m.resume_at(loop.home);
    // If the condition holds, the cursor is already at the start of the body and the entry stays
    // for the next round.
    if (eval_while_condition(m)) return;
    m.resume_at(after_wend);
  }
  m.program->loops.pop_back();
}

// Keywords that a scan or another statement looks for have a code of their own.
constexpr BasicKeyword STATEMENTS[] = {
    {"rem", BasicCode::rem, [](BasicMachine&) {}},
    {"goto", BasicCode::goto_, execute_goto},
    {"gosub", BasicCode::gosub, execute_gosub},
    {"return", BasicCode::statement, execute_return},
    {"on", BasicCode::statement, execute_on},
    {"if", BasicCode::if_, execute_if},
    {"else", BasicCode::else_, execute_else},
    {"for", BasicCode::for_, execute_for},
    {"next", BasicCode::next, execute_next},
    {"while", BasicCode::while_, execute_while},
    {"wend", BasicCode::wend, execute_wend},
    {"end", BasicCode::statement, [](BasicMachine& m) { m.finish(); }},
    {"stop", BasicCode::statement, [](BasicMachine&) { throw BasicEscape{BasicResult::stopped}; }},
};

}  // namespace

BasicKeywords control_statements() { return STATEMENTS; }

}  // namespace lumivo
