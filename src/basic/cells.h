#pragma once

#include <span>
#include <string>

#include "basic/machine.h"

// References to variables, and the stores into them.
namespace lumivo {

/// Reads a variable with its subscripts. An array that was never dimensioned gets 0 to 10 for each.
BasicCell basic_variable_ref(BasicMachine& m);

/// The number in a cell that was referenced some time ago.
double& basic_number_cell(BasicMachine& m, BasicCell cell);
void basic_store_text(BasicMachine& m, BasicCell cell, std::string text);
/// Evaluates the expression at the cursor into a cell of its type.
void basic_eval_into(BasicMachine& m, BasicCell cell);

/// "variable = expression"
void basic_assign(BasicMachine& m);
/// "name(bounds) {, name(bounds)}"
void basic_dim(BasicMachine& m);

/// Books `bytes` more that the run's programs leave in its stores, for good. Like the arrays and
/// texts of the programs, and the surface changes that wait for the column, these count toward
/// what BASIC may take; beyond it the program stops.
void basic_take_lasting_memory(BasicMachine& m, double bytes);
/// Stops the program if `bytes` more would take BASIC beyond its memory.
void basic_check_memory(BasicMachine& m, double bytes);

/// Gives a variable fresh elements, `counts` of them in each dimension.
void basic_dimension(BasicMachine& m, BasicVariable& variable, std::span<const int> counts);

}  // namespace lumivo
