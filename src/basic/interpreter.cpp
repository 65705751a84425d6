/*
 * Turns program texts into compiled programs and runs them, all on one machine created at first
 * use. Each entry point installs a program in that machine, then either starts it at its first
 * line or feeds it text line by line. A numbered line is stored, while any other comes back as a
 * command and is executed at once. The compiled forms stay in the workspace, found by the index
 * kept in each `Program`.
 */
#include "basic/interpreter.h"

#include <algorithm>

#include "basic/executor.h"
#include "basic/tokenizer.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

void install(BasicMachine& m, BasicProgram& program) {
  m.program = &program;
  m.escape_code = BasicResult::ok;
  m.exit_flag = false;
  m.finish();
}

void execute_at_once(BasicMachine& m, BasicLine& command) {
  // Lets messages quote the command, which has no line of its own.
  const ScopedValue text(m.command_text, command.text);
  m.resume_at({nullptr, command.tokens.data()});
  basic_execute(m);
  // The command's tokens go away with it, so no open loop may keep a place in them.
  m.program->forget_loops_in(nullptr);
}

void feed_line(BasicMachine& m, std::string_view text) {
  try {
    // Errors of a running command are caught in `basic_execute`; those caught here come from
    // entering the line.
    if (auto command = basic_enter_line(m, std::string(text))) execute_at_once(m, *command);
  } catch (const BasicEscape& escape) {
    m.escape_code = escape.code;
    m.sys.msg.warning_msg("%d/%d", escape.code, 0);
  }
}

/// An error in one line does not keep the following ones from being read.
BasicResult feed_text(BasicMachine& m, std::string_view text) {
  while (!text.empty() && !m.exit_flag) {
    const std::string_view line = text.substr(0, text.find_first_of(";\n"));
    // The last line has no separator to remove, hence the minimum.
    text.remove_prefix(std::min(line.size() + 1, text.size()));
    feed_line(m, line);
  }
  // The code is set back to ok in `install`, not between lines, so an early error is still the
  // result at the end.
  return m.escape_code;
}

}  // namespace

struct Interpreter::Workspace {
  explicit Workspace(System& sys) : machine(sys) {}

  BasicMachine machine;
  BasicMemory memory;  // before the programs, which give their memory back to it
  std::vector<std::unique_ptr<BasicProgram>> programs;  // by `Program::compiled`
};

Interpreter::Interpreter(System& sys) : sys_(sys) {}

Interpreter::~Interpreter() = default;

bool Interpreter::compile(Program& program) { return compile_if_new(program) == BasicResult::ok; }

bool Interpreter::run(Program& program) {
  if (!compile(program)) return false;
  BasicMachine& m = workspace_->machine;
  install(m, *workspace_->programs[*program.compiled]);
  // Clears the variables, so a run does not see those of the one before.
  basic_restart_at(m, m.program->first_line());
  basic_execute(m);
  return m.escape_code == BasicResult::ok;
}

BasicResult Interpreter::basic_run(std::string_view commands, Program& program) {
  if (const BasicResult result = compile_if_new(program); result != BasicResult::ok) return result;
  install(workspace_->machine, *workspace_->programs[*program.compiled]);
  return feed_text(workspace_->machine, commands);
}

BasicResult Interpreter::basic_main(std::string_view commands) {
  BasicProgram program(workspace().memory);
  install(workspace().machine, program);
  return feed_text(workspace().machine, commands);
}

BasicResult Interpreter::basic_renumber(std::string_view text) {
  return basic_main(sformat("%s;renum;list", text));
}

Interpreter::Workspace& Interpreter::workspace() {
  if (!workspace_) workspace_ = std::make_unique<Workspace>(sys_);
  return *workspace_;
}

BasicResult Interpreter::compile_if_new(Program& program) {
  if (program.compiled && !program.new_def) return BasicResult::ok;
  Workspace& work = workspace();
  if (!program.compiled) {
    program.compiled = work.programs.size();
    work.programs.emplace_back();
  }
  std::unique_ptr<BasicProgram>& slot = work.programs[*program.compiled];
  // A changed text starts from an empty program, so no line of the old one survives.
  slot = std::make_unique<BasicProgram>(work.memory);
  install(work.machine, *slot);

  // Only a run gives a result: a SAVE without a line number is executed here, once.
  const ScopedValue result_of_run(sys_.rate.rate_moles);
  program.new_def = true;
  const BasicResult result = feed_text(work.machine, program.commands);
  // After an error the text still counts as new and is compiled again at the next use.
  program.new_def = result != BasicResult::ok;
  return result;
}

}  // namespace lumivo
