/*
 * Carries out the commands that act on the program as a whole: running, listing, loading, merging,
 * deleting and renumbering. A command may stand inside the program it changes, so its arguments
 * are read before the edit, and deletions are told `m.line` to keep the executing line alive. NEW,
 * LOAD and DEL call `finish` once that line is gone, which ends the run.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "basic/executor.h"
#include "basic/expression.h"
#include "basic/tokenizer.h"
#include "util/file.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr int FILE_LINE_LENGTH = 255;  // a longer line continues as the next one
constexpr int DEFAULT_LINE_STEP = 10;
constexpr int MAX_LINE_NUMBER = std::numeric_limits<int>::max();

void tell_user(BasicMachine& m, std::string_view text) {
  m.sys.msg.output_message(OutputKind::screen, text);
}

void basic_clear_program(BasicMachine& m) {
  m.program->clear(m.line);
  m.finish();
}

/// The next line of a file with its end, or as much of it as one line may hold.
std::optional<std::string> read_file_line(File& file) {
  std::string line;
  // The length is tested before `getc`, so no character is lost at the limit: a line of 300 comes
  // back as 255, then 45 with the newline. The newline stays in the text, which tells a blank line
  // from the end of the file.
  for (int c = 0; isize(line) < FILE_LINE_LENGTH && c != '\n' && (c = file.getc()) != EOF;) {
    line += static_cast<char>(c);
  }
  return line.empty() ? std::nullopt : std::optional(std::move(line));
}

void merge_file(BasicMachine& m, const std::string& name) {
  const std::string file_name = name + ".TEXT";
  // A folder or a device is no program, and a pipe would wait for a writer.
  if (is_special_file(file_name)) m.sys.msg.error_msg("Not a regular file, %s.", file_name);
  File file(file_name, File::Mode::read, File::Accept::regular);
  if (!file) throw BasicEscape{BasicResult::file_error};
  while (const std::optional<std::string> line = read_file_line(file)) {
    m.count_work();
    if (basic_enter_line(m, *line)) tell_user(m, "Bad line in file\n");
  }
}

void load_file(BasicMachine& m, const std::string& name) {
  // Clearing comes before the file is opened, so a name that cannot be opened leaves an empty
  // program.
  basic_clear_program(m);
  merge_file(m, name);
}

BasicLine* load_to_run(BasicMachine& m) {
  const std::string name = basic_eval_text(m);
  std::optional<int> start;
  if (m.accept(BasicCode::comma)) start = basic_eval_integer(m);
  if (!m.at(BasicCode::end_of_line)) m.error("Extra information on line");
  // Loading clears the variables and moves the cursor away, so name and start must be evaluated
  // before it. The start is looked up afterwards, among the new lines.
  load_file(m, name);
  return start ? &basic_line_numbered(m, *start) : m.program->first_line();
}

void execute_run(BasicMachine& m) {
  BasicLine* start = m.program->first_line();
  if (!m.at_statement_end()) start = m.at(BasicCode::number) ? &basic_eval_line(m) : load_to_run(m);
  m.expect_statement_end();
  basic_restart_at(m, start);
}

/// Nothing, "n", "n-", "-m" or "n-m".
BasicRange read_range(BasicMachine& m) {
  // Begins as all lines, 0 to the maximum. Thus 20 gives 20 to 20, 20- leaves the end open, and
  // -50 gives 0 to 50.
  BasicRange range;
  if (m.at(BasicCode::number)) range.first = range.last = basic_truncate(m, m.token++->number);
  if (m.accept(BasicCode::minus)) {
    range.last = m.at(BasicCode::number) ? basic_truncate(m, m.token++->number) : MAX_LINE_NUMBER;
  }
  return range;
}

std::vector<BasicRange> read_ranges(BasicMachine& m) {
  std::vector<BasicRange> ranges;
  do {
    ranges.push_back(read_range(m));
    if (!m.at_statement_end()) m.expect(BasicCode::comma);
  } while (!m.at_statement_end());
  return ranges;
}

void execute_list(BasicMachine& m) {
  Messages& msg = m.sys.msg;
  for (const BasicRange range : read_ranges(m)) {
    for (const auto& line : m.program->lines()) {
      if (!range.contains(line->number)) continue;
      m.count_work();
      msg.report("%d ", line->number);
      msg.output_msg(OutputKind::basic_listing, "%s", basic_print_tokens(m, line->tokens));
      msg.report("\n");
    }
  }
}

void execute_del(BasicMachine& m) {
  // An empty range means all lines, so a bare DEL is refused instead of emptying the program.
  if (m.at_statement_end()) m.syntax_error(": no variable name after del");
  for (const BasicRange range : read_ranges(m)) {
    m.program->delete_lines(range, m.line);
    // `m.line` can still be read here, as `delete_lines` keeps the executing line alive.
    if (m.line && range.contains(m.line->number)) m.finish();
  }
}

bool takes_line_numbers(BasicCode code) {
  constexpr std::array codes = {BasicCode::goto_, BasicCode::gosub,  BasicCode::then,
                                BasicCode::else_, BasicCode::list,   BasicCode::run,
                                BasicCode::del,   BasicCode::restore};
  return std::ranges::find(codes, code) != codes.end();
}

/// The new number of every line, by its old one.
using Renumbering = std::map<double, int>;

void renumber_references(BasicMachine& m, BasicLine& line, const Renumbering& new_numbers) {
  bool reference_may_follow = false;
  bool after_reference = false;
  for (BasicToken& token : line.tokens) {
    const bool is_reference = reference_may_follow && token.code == BasicCode::number;
    // In GOTO 100,200 the word admits 100 and the comma after it admits 200. This must come before
    // `after_reference` is updated, which still describes the previous token when the comma is
    // judged.
    reference_may_follow =
        takes_line_numbers(token.code) || (after_reference && token.code == BasicCode::comma);
    after_reference = is_reference;
    if (!is_reference) continue;

    const double old_number = std::floor(token.number + 0.5);
    if (const auto found = new_numbers.find(old_number); found != new_numbers.end()) {
      token.number = found->second;
    } else {
      // The reference keeps its old number. The message names the line by its new one, since the
      // lines are renumbered already.
      tell_user(m, sformat("Undefined line %.0f in line %d\n", old_number, line.number));
    }
  }
}

void execute_renum(BasicMachine& m) {
  const int start = m.at_statement_end() ? DEFAULT_LINE_STEP : basic_eval_integer(m);
  const int step = m.accept(BasicCode::comma) ? basic_eval_integer(m) : DEFAULT_LINE_STEP;

  Renumbering new_numbers;
  // Wider than int, so that a number past the limit is caught before the cast.
  long long number = start;
  for (const auto& line : m.program->lines()) {
    if (start < 1 || step < 1 || number > MAX_LINE_NUMBER) m.error("Bad line numbers for RENUM");
    new_numbers[line->number] = static_cast<int>(number);
    number += step;
  }
  m.program->renumber(start, step);
  for (const auto& line : m.program->lines()) renumber_references(m, *line, new_numbers);
}

void execute_bye(BasicMachine& m) { m.exit_flag = true; }

// RUN, LIST and DEL have codes of their own because `takes_line_numbers` must tell them from other
// statements.
constexpr BasicKeyword COMMANDS[] = {
    {"run", BasicCode::run, execute_run},
    {"list", BasicCode::list, execute_list},
    {"new", BasicCode::statement, basic_clear_program},
    {"load", BasicCode::statement, [](BasicMachine& m) { load_file(m, basic_eval_text(m)); }},
    {"merge", BasicCode::statement, [](BasicMachine& m) { merge_file(m, basic_eval_text(m)); }},
    {"del", BasicCode::del, execute_del},
    {"renum", BasicCode::statement, execute_renum},
    {"bye", BasicCode::statement, execute_bye},
    {"quit", BasicCode::statement, execute_bye},
};

}  // namespace

BasicKeywords program_commands() { return COMMANDS; }

}  // namespace lumivo
