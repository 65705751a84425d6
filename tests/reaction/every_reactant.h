/*
 * Builds the input text shared by tests that react all these reactants together: one text defines
 * them, one uses them and one saves the results under a chosen number.
 */
#pragma once

#include <string>

namespace lumivo::testing {

/// A simulation that defines one reactant of every kind as number 1, without reacting them.
inline std::string every_reactant(const std::string& surface_options) {
  // The options land inside the SURFACE block, so they must be lines of that block, or empty. USE
  // solution none lets -equilibrate work against solution 1 without a reaction step following.
  return R"(
SOLUTION 1
  pH 7.2
  Na 12
  K 1
  Ca 2
  Zn 0.01
  Cl 12 charge
  C(4) 3
  S(6) 1
SOLUTION 2
  temp 35
  pH 6
  Mg 3
  Cl 6
  -water 0.5
END
USE solution none
EXCHANGE 1
  X 0.02
  -equilibrate 1
SURFACE 1
  Hfo_w 2e-3 600 1
  Hfo_s 5e-5
  -equilibrate 1
  )" + surface_options +
         R"(
GAS_PHASE 1
  -fixed_volume
  -volume 0.5
  CO2(g) 0.05
  O2(g) 0.2
EQUILIBRIUM_PHASES 1
  Gypsum 0 0.05
  Quartz 0 1
  Dolomite 0 0
SOLID_SOLUTIONS 1
  Carbonate
  -comp Aragonite 0.01
  -comp Strontianite 0.001
END
)";
}

inline const std::string USE_EVERY_REACTANT = R"(
USE exchange 1
USE surface 1
USE gas_phase 1
USE equilibrium_phases 1
USE solid_solutions 1
)";

inline std::string save_everything(int n_user) {
  std::string text;
  for (const char* kind :
       {"solution", "exchange", "surface", "gas_phase", "equilibrium_phases", "solid_solutions"}) {
    text += "SAVE " + std::string(kind) + " " + std::to_string(n_user) + "\n";
  }
  return text;
}

}  // namespace lumivo::testing
