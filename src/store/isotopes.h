#pragma once

#include <array>
#include <string_view>

#include "store/constants.h"
#include "store/elt_list.h"
#include "store/program.h"

namespace lumivo {

/// An entry of CALCULATE_VALUES.
struct CalculateValue {
  Name name;
  Program program;
  double value = MISSING;
  bool calculated = false;  // the program has run in the current evaluation
};

/// An element line (the major isotope) or a minor isotope of ISOTOPES.
struct MasterIsotope {
  Name name;
  Master* master = nullptr;  // of a minor isotope; set by tidying
  Element* elt = nullptr;
  Name units;
  double standard = 0;
  double ratio = 0;  // of the current solution, in `units`
  double moles = 0;
  bool minor_isotope = false;
};

struct IsotopeRatio {
  Name name;  // also that of the calculated value that supplies it
  Name isotope_name;
  double ratio = MISSING;
  double converted_ratio = MISSING;  // in the isotope's units

  // Resolved by the first evaluation.
  const CalculateValue* source = nullptr;
  const MasterIsotope* isotope = nullptr;
};

struct IsotopeAlpha {
  Name name;  // also that of the calculated value that supplies it
  Name named_logk;
  double value = MISSING;
  const CalculateValue* source = nullptr;  // resolved by the first evaluation
};

struct IsotopeDefault {
  std::string_view name;
  double value;
  double uncertainty;
};

inline constexpr std::array<IsotopeDefault, 10> iso_defaults = {{
    {"13C", -10, 1},
    {"13C(4)", -10, 1},
    {"13C(-4)", -50, 5},
    {"34S", 10, 1},
    {"34S(6)", 10, 1},
    {"34S(-2)", -30, 5},
    {"2H", -28, 1},
    {"18O", -5, 0.1},
    {"87Sr", 0.71, 0.01},
    {"11B", 20, 5},
}};

}  // namespace lumivo
