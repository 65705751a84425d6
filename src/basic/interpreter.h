#pragma once

#include <memory>
#include <string_view>

#include "solver/system.h"

namespace lumivo {

/// How a text of BASIC ended. Whatever went wrong has been reported.
enum class BasicResult { ok = 0, error = 42, stopped = -20, file_error = -10 };

/// The BASIC of the user's programs. It owns their compiled forms and their variables, and builds
/// nothing until it is first used. One program never starts another.
class Interpreter {
 public:
  explicit Interpreter(System& sys);
  ~Interpreter();

  /// Compiles a program if its text is new; lines without a number are executed meanwhile. Answers
  /// false after an error, which has been reported.
  bool compile(Program& program);

  /// Runs a program, compiling it first when its text is new. Answers false after an error, which
  /// has been reported; what the program SAVEs is left in `rate.rate_moles`.
  bool run(Program& program);

  /// Types lines, separated by ';' or line ends, at a program: numbered ones edit it, and others
  /// such as "run" or "new" are executed.
  BasicResult basic_run(std::string_view commands, Program& program);
  /// The same at an empty program, which is then discarded.
  BasicResult basic_main(std::string_view commands);
  /// Lists a program text on the report, numbered from 10 in steps of 10.
  BasicResult basic_renumber(std::string_view text);

 private:
  struct Workspace;
  Workspace& workspace();
  BasicResult compile_if_new(Program& program);

  System& sys_;
  std::unique_ptr<Workspace> workspace_;
};

}  // namespace lumivo
