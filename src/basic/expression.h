#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "basic/machine.h"

// Expressions are evaluated straight from the tokens at the cursor, which ends just after them.
namespace lumivo {

BasicValue basic_eval_expression(BasicMachine& m);
double basic_eval_number(BasicMachine& m);
std::string basic_eval_text(BasicMachine& m);
int basic_eval_integer(BasicMachine& m);

/// One operand: a literal, a variable, a function, a signed factor or an expression in brackets.
BasicValue basic_eval_factor(BasicMachine& m);
double basic_number_factor(BasicMachine& m);
std::string basic_text_factor(BasicMachine& m);

/// A factor that names something. A literal is not copied, and can remember what it names.
struct BasicName {
  std::string_view text() const { return literal ? literal->text : computed; }

  /// What `find` answers for the text; for a literal it is asked once per revision.
  template <class T, class Find>
  T resolve(int revision, Find find) const {
    const auto look_up = [&] { return find(text()); };
    return literal ? literal->remembered<T>(revision, look_up) : look_up();
  }

  BasicToken* literal = nullptr;
  std::string computed;
};
BasicName basic_name_factor(BasicMachine& m);

/// Reads "subscript {, subscript}" as the key of a saved value, valid until the next such call.
const std::vector<int>& basic_eval_subscripts(BasicMachine& m);

// What does not fit an int is an error.
int basic_truncate(BasicMachine& m, double x);
int basic_round(BasicMachine& m, double x);

/// An error for a text that would be too long.
void basic_check_length(BasicMachine& m, std::size_t length);

/// Right-aligned, in the precision of the selected output.
std::string basic_number_to_text(const BasicMachine& m, double x);

}  // namespace lumivo
