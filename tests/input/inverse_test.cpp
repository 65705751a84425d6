/*
 * Feeds option lines of an INVERSE_MODELING block to the reader and checks the entity that comes
 * out, or the error text when a line is wrong. A small wrapper puts the keyword and the number 3
 * in front of the lines and looks that entity up on access, so a test writes a string of options
 * and reads the fields straight away. The tests run from defaults through lists spread over lines
 * to single mistakes.
 */
#include "reading.h"

namespace lumivo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct InverseBlock : Reading {
  explicit InverseBlock(const std::string& lines) { try_read("INVERSE_MODELING 3\n" + lines); }
  // The number must match the 3 in the header line that the constructor writes.
  const Inverse* operator->() { return entities.inverse.search(3); }
};

TEST(ReadInverse, EmptyListsKeepTheDefaults) {
  InverseBlock inverse("-uncertainty; -balances pH; -lon; -tolerance word");
  EXPECT_THAT(inverse->solns, ElementsAre(1, 2));
  EXPECT_THAT(inverse->uncertainties, ElementsAre(0.05));
  EXPECT_THAT(inverse->ph_uncertainties, ElementsAre(0.05));
  EXPECT_EQ(inverse->lon_root, "varloke");
  EXPECT_EQ(inverse->tolerance, 1e-10);
  EXPECT_EQ(inverse.out.errors(), "");
}

TEST(ReadInverse, ReadsListsOverSeveralLines) {
  InverseBlock inverse(R"(-s 4 5 6; -force t F; -r -500; -mp_tol -1e-15; -pat  my wells
    -b Fe(+3) 0.1 -1e-6; PH 0.2 0.3
    -p Calcite pre force 13C 1 0.5; Gypsum Force Dis
    -i 14C 5; 13C(4) 1 2; 13C; 2H)");
  EXPECT_THAT(inverse->solns, ElementsAre(4, 5, 6));
  EXPECT_THAT(inverse->force_solns, ElementsAre(true, false));
  EXPECT_EQ(inverse->range_max, -500);
  // The sign is dropped: -1e-15 is stored as 1e-15.
  EXPECT_EQ(inverse->mp_tolerance, 1e-15);
  EXPECT_EQ(inverse->pat_root, "my wells");
  EXPECT_EQ(inverse->elts.at(0).name, "Fe(3)");
  EXPECT_THAT(inverse->ph_uncertainties, ElementsAre(0.2, 0.3));

  const InversePhase& calcite = inverse->phases.at(0);
  EXPECT_TRUE(calcite.force && calcite.constraint == PhaseConstraint::precipitate);
  EXPECT_EQ(calcite.isotopes.at(0).ratio_uncertainty, 0.5);
  const InversePhase& gypsum = inverse->phases.at(1);
  // "Force" with a capital is not taken as the flag and draws the warning below, while "Dis" still
  // selects dissolve.
  EXPECT_TRUE(!gypsum.force && gypsum.constraint == PhaseConstraint::dissolve);
  EXPECT_THAT(inverse.out.warnings(), HasSubstr("Unknown option for inverse modeling phase."));

  std::vector<double> balanced;
  for (const InverseIsotope& isotope : inverse->isotopes) {
    balanced.push_back(isotope.isotope_number);
  }
  // The order is not that of the input, where 14C comes first, and 13C(4) and 13C share one entry.
  EXPECT_THAT(balanced, ElementsAre(13, 14, 2));
  EXPECT_EQ(inverse->i_u.size(), 4U);
}

TEST(ReadInverse, CountsEachMistake) {
  const std::pair<const char*, const char*> cases[] = {
      {"-solutions 1 2; 4 5", "Unknown input in INVERSE_MODELING keyword."},
      {"-solutions 0 2", "Expected an integer greater than zero."},
      {"-force t yes", "Expected TRUE or FALSE."},
      {"-balances ca", "Expecting element name."},
      {"-phases Calcite 13c 1 1", "Expecting element name: c."},
      {"-phases Calcite 13C", "Expecting isotope ratio for phase."},
      {"-phases Calcite 13C 1 dissolve",
       "Expected numeric value for uncertainty in isotope ratio."},
      {"-isotopes C13", "Expecting isotope to begin with isotope number."},
      {"-isotopes 13", "Expecting element name."},
  };
  for (const auto& [lines, message] : cases) {
    InverseBlock inverse(lines);
    // An exact count also catches a mistake that sets off a second error.
    EXPECT_EQ(inverse.msg.input_error, 1) << lines;
    EXPECT_THAT(inverse.out.errors(), HasSubstr(message));
  }
}

}  // namespace
}  // namespace lumivo::testing
