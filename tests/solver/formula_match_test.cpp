/*
 * Runs match_elts_in_species over a table of formula and pattern pairs, then over two malformed
 * patterns. Both tests hand it a Messages object for its reports: the first demands that no input
 * error was counted, the second compares the exact text.
 */
#include "solver/formula_match.h"

#include <gtest/gtest.h>

#include "support/capture.h"

namespace lumivo::testing {
namespace {

TEST(FormulaMatch, Patterns) {
  struct Case {
    const char* formula;
    const char* pattern;
    bool matches;
  };
  // Element counts are compared as sums, so CH3COO- equals CH3CO2-. Without a star the pattern
  // must cover the whole formula, which is why Ca does not match CaCO3.
  const Case cases[] = {
      {"Fe+++", "Fe+3", true},
      {"CO3--", "CO3-2", true},
      {"CH3COO-", "CH3CO2-", true},
      {"HCOOH", "HCO2H", true},
      {"e-", "*", true},
      {"CaCO3", "Ca*", true},
      {"CaHCO3+", "*CO3", false},
      {"CaHCO3+", "*CO3*", true},
      {"HCOOH", "*H", true},
      {"CaCO3", "Ca", false},
      {"CO2", "co2", false},
      {"[13C]O2", "{C, [13C]}O2", true},
      {"[14C]O2", "{C,[13C]}O2", false},
      {"[13C]O[18O]", "{C,[13C]}{O,[18O]}2", true},
  };
  Messages msg;
  for (const Case& c : cases) {
    EXPECT_EQ(match_elts_in_species(msg, c.formula, c.pattern), c.matches)
        << c.formula << " against " << c.pattern;
  }
  EXPECT_EQ(msg.input_error, 0);
}

TEST(FormulaMatch, MalformedPatternsAreReportedAndMatchNothing) {
  Messages msg;
  Capture out(msg);
  EXPECT_FALSE(match_elts_in_species(msg, "CO2", "*{,}*"));
  EXPECT_FALSE(match_elts_in_species(msg, "CO2", "{C}{O2"));
  // The second pattern leaves two messages: the unparsed rest {O2 first, then the whole pattern.
  EXPECT_EQ(out.errors(),
            "Expecting a nonempty list of element names in isotope sum. *{,}*\n"
            "No matching bracket (}) in isotope template string {O2\n"
            "No matching bracket (}) in isotope template string {C}{O2\n");
}

}  // namespace
}  // namespace lumivo::testing
