#pragma once

#include "basic/machine.h"

namespace lumivo {

/// Runs from the cursor until nothing is left. What stops it early is reported, with its line, and
/// left in `escape_code`.
void basic_execute(BasicMachine& m);

/// The line of that number; an error when there is none.
BasicLine& basic_line_numbered(BasicMachine& m, int number);

/// Evaluates a line number and answers its line.
BasicLine& basic_eval_line(BasicMachine& m);

/// Moves to the next token, passing on to the following line; false at the end of the program.
bool basic_advance(BasicPosition& position);

/// Clears the variables and goes to a line; to the end when it is null.
void basic_restart_at(BasicMachine& m, BasicLine* line);

}  // namespace lumivo
