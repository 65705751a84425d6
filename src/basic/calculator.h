#pragma once

#include "basic/interpreter.h"
#include "solver/system.h"

namespace lumivo {

/// The system with the interpreter whose programs look at it.
struct Calculator : System {
  using System::System;

  Interpreter basic{*this};
};

}  // namespace lumivo
