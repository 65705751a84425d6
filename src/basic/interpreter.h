#pragma once

#include <memory>

#include "solver/system.h"

namespace lumivo {

/// The BASIC of the user's programs. It owns their compiled forms and their variables.
class Interpreter {
 public:
  explicit Interpreter(System& sys);
  ~Interpreter();

  /// Runs a program, compiling it first when its text is new. Answers false after an error, which
  /// has been reported; what the program SAVEs is left in `rate.rate_moles`.
  bool run(Program& program);

 private:
  struct Machine;
  std::unique_ptr<Machine> machine_;
};

}  // namespace lumivo
