/*
 * Checks how chemical text is read: formulas into element counts, species names into a name and
 * charge, and redox couples into one canonical spelling. The readers report faults through
 * `store.msg`, where the fixture's capture picks them up, so a case can expect either a result or
 * the exact message.
 */
#include "store/formula.h"

#include <gmock/gmock.h>

#include "store/store.h"
#include "support/capture.h"

namespace lumivo {
namespace {

using ::testing::HasSubstr;

class Formula : public ::testing::Test {
 protected:
  /// The combined elements, or the error.
  std::string read(decltype(get_elts_in_species) reader, std::string_view formula) {
    // Without this, a failing formula would also return the messages of the cases before it.
    out.clear();
    EltList elts;
    if (!reader(store.db, formula, 1, elts)) return out.errors();
    // Combining sums repeated elements and puts them in order, so the expected text does not
    // depend on the order within the formula.
    elt_list_combine(elts);
    std::string text;
    for (const EltCoef& entry : elts) text += sformat("%s %g;", entry.element->name, entry.coef);
    return text;
  }

  Store store;
  // Has to follow `store`, since members are constructed in the order of declaration and this one
  // registers with `store.msg`.
  testing::Capture out{store.msg};
};

TEST_F(Formula, ElementsAreCountedOrTheFaultIsNamed) {
  // Factors multiply through groups and hydrates: in K(Al(OH)2)3.:.5H2O hydrogen is 2 * 3 + 0.5 *
  // 2 = 7 and oxygen 2 * 3 + 0.5 = 6.5. A charge at the end adds nothing.
  const std::pair<std::string, std::string_view> cases[] = {
      {"CaSO4:2H2O", "Ca 1;H 4;O 6;S 1;"},
      {"Fe(OH)2.5+0.5", "Fe 1;H 2.5;O 2.5;"},
      {"K(Al(OH)2)3.:.5H2O", "Al 3;H 7;K 1;O 6.5;"},
      {"H[13C]O2[18O]-", "H 1;O 2;[13C] 1;[18O] 1;"},
      {"Hfo_wOH2+", "H 2;Hfo_w 1;O 1;"},
      {"e-", "e 1;"},
      {"Ca(OH))2", "Too many right parentheses.\n"},
      {"Ca(OH", "Unbalanced parentheses.\n"},
      {"Fe(+2)", "Unbalanced parentheses.\n"},
      {"[13C", "No ending bracket (]) for element name\n"},
      {"Ca*", "Parsing error in get_elts_in_species, unexpected character, *.\n"},
      {"H" + std::string(256, '1'), "Number was greater than MAX_LENGTH characters.\n"},
      {std::string(100000, '('), "Formula is nested too deeply.\n"},
  };
  for (const auto& [formula, expected] : cases) {
    EXPECT_EQ(read(get_elts_in_species, formula), expected) << formula;
  }
  // This reader keeps a valence as part of the element's name, without its plus sign, yet still
  // takes (OH)2 as a group.
  EXPECT_EQ(read(get_secondary_in_species, "Fe(+3)2S(-2)(OH)2"), "Fe(3) 2;H 2;O 2;S(-2) 1;");
}

TEST_F(Formula, ASpeciesNameEndsWithItsChargeInTheUsualForm) {
  const struct {
    std::string_view text, name;
    double z;
    std::string_view rest;
  } cases[] = {
      {"Ca+2+CO3-2=CaCO3", "Ca+2", 2, "+CO3-2=CaCO3"},
      {"Ca+++2Cl-", "Ca+2", 2, "+2Cl-"},
      {"H2O-0.5O2", "H2O", 0, "-0.5O2"},
      {"Na+1=", "Na+", 1, "="},
      {"SO4-2.00", "SO4-2", -2, ""},
      {"Goe_uniOH-0.5", "Goe_uniOH-0.5", -0.5, ""},
      {"[a+b]O2+0", "[a+b]O2", 0, ""},
  };
  for (const auto& expected : cases) {
    // `get_token` moves the view past the species it reads, so what is left of it is checked as
    // well. In Ca+++2Cl- the third plus belongs to the next term because a coefficient follows it.
    std::string_view cursor = expected.text;
    const std::optional<SpeciesName> species = get_token(store.msg, cursor);
    // An assertion, because the lines below dereference the optional.
    ASSERT_TRUE(species) << expected.text;
    EXPECT_EQ(species->name, expected.name);
    EXPECT_EQ(species->z, expected.z);
    EXPECT_EQ(cursor, expected.rest);
  }
  // In turn: no name, an open bracket, a second sign after the charge, two decimal points and a
  // charge too large. The loop variable is a copy that the reader may advance.
  for (std::string_view broken : {"+2", "[13C", "Ca+2-", "Ca+2.5.1", "Ca+99999999999"}) {
    EXPECT_FALSE(get_token(store.msg, broken)) << broken;
  }
}

TEST_F(Formula, RedoxCouplesAreMadeCanonical) {
  EXPECT_EQ(parse_couple(store.msg, "PE"), "pe");
  // The lower valence comes first whichever way the couple is written, plus signs are dropped, and
  // text after the second parenthesis is ignored.
  EXPECT_EQ(parse_couple(store.msg, "Fe(+3)/Fe(+2)x"), "Fe(2)/Fe(3)");
  EXPECT_EQ(parse_couple(store.msg, "N(5)/N(-3)"), "N(-3)/N(5)");
  const std::pair<std::string_view, std::string> broken[] = {
      {"Fe/Fe(3)", "must be followed by parentheses"},
      {"Fe(2/Fe(3)", "End of line or  / encountered"},
      {"Fe(2)Fe(3)", " / must follow parentheses"},
      {"Fe(2)/Mn(3)", "two redox states of the same element"},
      {"Fe(2)/Fe(3", "End of line or / encountered"},
      {"Fe(2)/Fe(+2)", "Both parts of redox couple are the same"},
  };
  for (const auto& [couple, message] : broken) {
    out.clear();
    EXPECT_FALSE(parse_couple(store.msg, couple));
    EXPECT_THAT(out.errors(), HasSubstr(message));
  }
}

}  // namespace
}  // namespace lumivo
