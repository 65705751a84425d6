#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/messages.h"

// Concentration units. In normal form they are Mol, g or eq, with m or u before it, per l, kgs
// (kilogram of solution) or kgw (kilogram of water): "mMol/kgw".
namespace lumivo {

/// The normal form of a unit in any of its spellings, such as "milligrams/liter" or "ppm".
std::optional<std::string> parse_units(std::string_view text);

/// As `parse_units`, but an unknown unit is a counted error.
std::optional<std::string> check_units(Messages& msg, std::string_view text);

enum class Quantity { alkalinity, concentration };

/// The units, in normal form, that one line of a solution is to be taken in. Units that do not
/// suit the quantity or the solution's default units are a counted error.
std::optional<std::string> check_units(Messages& msg, std::string_view units, Quantity quantity,
                                       std::string_view default_units);

}  // namespace lumivo
