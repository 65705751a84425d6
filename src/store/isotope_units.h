/*
 * Turns the unit text of an isotope into an enum value by a case-blind search of a small table.
 */
#pragma once

#include <string_view>
#include <utility>

#include "store/isotopes.h"
#include "util/text.h"

namespace lumivo {

enum class IsotopeUnits { permil, percent, tritium_units, picocuries, unknown };

inline IsotopeUnits units_of(const MasterIsotope& isotope) {
  static constexpr std::pair<std::string_view, IsotopeUnits> NAMES[] = {
      {"permil", IsotopeUnits::permil},    {"pct", IsotopeUnits::percent},
      {"pmc", IsotopeUnits::percent},      {"tu", IsotopeUnits::tritium_units},
      {"pci/l", IsotopeUnits::picocuries},
  };
  for (const auto& [name, units] : NAMES) {
    if (equal_nocase(isotope.units, name)) return units;
  }
  // Text outside the table, which holds two spellings for percent, is reported as `unknown`, not
  // as an error.
  return IsotopeUnits::unknown;
}

}  // namespace lumivo
