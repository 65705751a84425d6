#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "basic/machine.h"

namespace lumivo {

/// Splits a line, whose number is for messages only. New names become variables of the program. An
/// open quote or an unbalanced bracket is fatal.
BasicTokens basic_tokenize_line(BasicMachine& m, std::string_view text, int line_number);

/// Stores a numbered line in the program. One without a number is answered for the caller to use.
std::optional<BasicLine> basic_enter_line(BasicMachine& m, std::string text);

/// The lister: tokens as program text, with keywords in upper case.
std::string basic_print_tokens(const BasicMachine& m, const BasicTokens& tokens);

}  // namespace lumivo
