/*
 * Checks how units, SOLUTION blocks and tab-separated SOLUTION_SPREAD tables become solutions in
 * the store. lines_of and isotopes_of turn a solution's concentrations and isotopes into short
 * strings, so that a test compares many fields at once. The spread tests build on the same fields
 * but add headings, a row of units and defaults that hold for the rows after them.
 */
#include "input/units.h"
#include "reading.h"

namespace lumivo::testing {
namespace {

using ::testing::ElementsAre;

/// Every field that a concentration line can set.
std::vector<std::string> lines_of(const Solution& solution) {
  std::vector<std::string> lines;
  for (const Conc& conc : solution.totals) {
    // n_pe is an index into the solution's own pe list; at() throws on a bad one, and the name is
    // easier to compare than the number.
    const Name couple = solution.pe.at(static_cast<std::size_t>(conc.n_pe)).name;
    // The places are description, amount, units, as, gfw, redox couple, equation name and
    // saturation index. What a line leaves out shows as an empty place or 0.
    lines.push_back(sformat("%s|%g|%s|%s|%g|%s|%s|%g", conc.description, conc.input_conc,
                            conc.units, conc.as, conc.gfw, couple, conc.equation_name,
                            conc.phase_si));
  }
  return lines;
}

std::vector<std::string> isotopes_of(const Solution& solution) {
  std::vector<std::string> lines;
  for (const Isotope& isotope : solution.isotopes) {
    lines.push_back(sformat("%g%s %g", isotope.isotope_number, isotope.elt_name, isotope.ratio));
    if (isotope.ratio_uncertainty) lines.back() += sformat(" +-%g", *isotope.ratio_uncertainty);
  }
  return lines;
}

TEST(Units, SpellingsHaveOneNormalForm) {
  // Without a denominator there is no unit, and mg/kg is refused because it doesn't say whether
  // the kilogram is of water or of solution.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"milligrams/Liter", "mg/l"},
      {"micromoles / kgH2O", "uMol/kgw"},
      {"MOL/kgsolution", "Mol/kgs"},
      {"milliequivalents/L", "meq/l"},
      {"ppt", "g/kgs"},
      {"ppb", "ug/kgs"},
      {"mg/kg", std::nullopt},
      {"mmol", std::nullopt},
      {"ng/l", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, units] : cases) EXPECT_EQ(parse_units(text), units) << text;
}

TEST(SolutionBlock, ReadsEveryFormOfConcentration) {
  Reading reading;
  // -u and -redox come after the concentrations and still apply to lines that name no unit or
  // couple of their own. The couple is put in a fixed order, so Fe(+3)/Fe(+2) becomes Fe(2)/Fe(3).
  // pe has a phase to follow and so also makes an entry, E, while the plain pH makes none.
  reading.read(
      "SOLUTION 2;Na 10 charge;Ca 40 mg/Kg  water Calcite 0.5;Alkalinity 2.5 mmol/kgw as HCO3;"
      "Fe(+2) Fe(+3) 0.1 gfw 56 Fe(+3)/Fe(+2);N 1 PE;-pH 8.1;pe 3 O2(g) -0.7;"
      "-u umol/kgw;-redox O(0)/O(-2);-t 12;-water 0.5;13C -12.5;-isotope 34S(6) 9 0.5");
  const Solution& solution = *reading.entities.solution.bsearch(2);
  EXPECT_THAT(
      lines_of(solution),
      ElementsAre("Na|10|uMol/kgw||0|O(-2)/O(0)|charge|0", "Ca|40|mg/kgw||0|O(-2)/O(0)|Calcite|0.5",
                  "Alkalinity|2.5|meq/kgw|HCO3|0|O(-2)/O(0)||0",
                  "Fe(2) Fe(3)|0.1|uMol/kgw||56|Fe(2)/Fe(3)||0", "N|1|uMol/kgw||0|pe||0",
                  "E|3|uMol/kgw||0|O(-2)/O(0)|O2(g)|-0.7"));
  EXPECT_EQ(std::tuple(solution.ph, solution.solution_pe, solution.tc, solution.mass_water),
            std::tuple(8.1, 3, 12, 0.5));
  EXPECT_THAT(isotopes_of(solution), ElementsAre("13C -12.5", "34S(6) 9 +-0.5"));
  EXPECT_EQ(reading.out.warnings(), "Alkalinity given in moles, assumed to be equivalents.\n");

  // The new block replaces solution 2 in place, so the reference above shows the new values. An
  // unreadable or missing value puts back the default, 25 or 1, and not the value read just
  // before.
  reading.read("SOLUTION 2;-temp 5;-temp warm;-water 2;-water;-ph 6 charge");
  EXPECT_THAT(lines_of(solution), ElementsAre("H(1)|6|mMol/kgw||0|pe|charge|0"));
  EXPECT_EQ(std::pair(solution.tc, solution.mass_water), std::pair(25.0, 1.0));
}

TEST(SolutionBlock, Mistakes) {
  expect_errors("SOLUTION;",
                {{"Ca 40 mg/L",
                  "Units for master species, mg/L, are not compatible with default units, "
                  "mmol/kg water."},
                 {"S(6) 1 meq/kgw", "Only alkalinity can be entered in equivalents."},
                 {"-units grains/gallon", "Unknown unit, grains/gallon."},
                 {"Ca", "Concentration data error for ca in solution input."},
                 {"-pH acid", "Concentration data error for ph in solution input."},
                 {"calcium 1", "No element or master species given for concentration input."},
                 {"Ca 1 gfw heavy", "Expecting gram formula weight."},
                 {"Ca 1 Calcite x", "Expected saturation index."},
                 {"Fe 1 Fe(2)/S(6)", "Redox couple must be two redox states of the same element"},
                 {"-water some", "Expected numeric value for mass of water in solution."},
                 {"-water 0", "Mass of water in solution must be greater than zero."},
                 {"-water -1", "Mass of water in solution must be greater than zero."},
                 {"-isotope C 1", "Expected isotope name to begin with an isotopic number."},
                 {"13C", "Expected numeric value for isotope ratio."},
                 {"13C 1 small", "Expected numeric value for uncertainty in isotope ratio."}});
}

TEST(SolutionSpread, ARowIsASolution) {
  const std::string site = "the spring behind the old saw mill";
  Reading reading;
  // The row without numbers below the headings qualifies its columns: Na balances charge and Ca is
  // in mmol/l despite -units. An option between rows, like -ph 6, holds for the rows after it. The
  // third row reuses number 9 and replaces the first, so four rows leave three solutions.
  reading.read(
      "SOLUTION_SPREAD\n-units mg/l\ntemp 10\n-isotope 2H -20 3\n"
      "pH\tNumber\tNa\tC a\talkalinity\tdescription\t13C\tuncertainty\t2H\t14C\n"
      "\t\tcharge\tmmol/l\n"
      "7.5\t9\t23\t1\t5\t" +
      site +
      "\t-8\t0.2\t-30\t60\n"
      "-ph 6\n"
      "\t2-3 my well\t\t2\t\t\t-9\n"
      "8\t9\n"
      "8\t4\t\t\t\t" +
      site + "\t-8\t0.2\t-30\t60\n");
  EntityStore<Solution>& solutions = reading.entities.solution;
  EXPECT_EQ(solutions.size(), 3U);
  EXPECT_EQ(reading.use.solution.n_user, 9);
  EXPECT_EQ(solutions.bsearch(9)->ph, 8);

  const Solution& well = *solutions.bsearch(2);
  EXPECT_EQ(std::tuple(well.n_user_end, well.description.str(), well.ph, well.tc),
            std::tuple(3, "my well", 6, 10));
  EXPECT_THAT(lines_of(well), ElementsAre("Ca|2|mMol/l||0|pe||0"));
  // An empty cell adds nothing, not even the 2H ratio of -20 from -isotope. An omitted uncertainty
  // does get a default: 1 for 13C here, and the 3 from -isotope for 2H in solution 4.
  EXPECT_THAT(isotopes_of(well), ElementsAre("13C -9 +-1"));
  EXPECT_EQ(solutions.bsearch(4)->description.str(), site);
  EXPECT_THAT(isotopes_of(*solutions.bsearch(4)),
              ElementsAre("13C -8 +-0.2", "14C 60", "2H -30 +-3"));
}

TEST(SolutionSpread, RowsWithoutNumbersWaitForThem) {
  Reading reading;
  // Without a Number column the rows wait in unnumbered_solutions, and -1 marks the selection. The
  // field notes column is passed over, and a cell may hold a number and a word, as 2 charge does.
  reading.read("SOLUTION_S\n-temp 10 (estimated)\nNa\tCl\tfield notes\n1\t2 charge\t3\n4\n");
  const std::vector<Solution>& rows = reading.entities.unnumbered_solutions;
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_THAT(lines_of(rows[0]),
              ElementsAre("Cl|2|mMol/kgw||0|pe|charge|0", "Na|1|mMol/kgw||0|pe||0"));
  EXPECT_EQ(rows[1].tc, 10) << "a line with a dash is an option, whatever its shape";
  EXPECT_TRUE(reading.use.solution.in && reading.use.solution.n_user == -1);
}

TEST(SolutionSpread, Mistakes) {
  // A heading is read like the start of a SOLUTION line, so -x is an unknown option and 13c, with
  // its small letter, names no isotope.
  expect_errors("SOLUTION_SPREAD\n",
                {{"Number\tNa\nfirst\t1", "in 'number' column, found:  first."},
                 {"Number\tNa\n3-\t1", "Reading number range for keyword."},
                 {"Na\tCl\n1\t<0.1", "Concentration data error for cl in solution input."},
                 {"Na\t-x\n1\t2", "Unknown option.\n-x 2\nUnknown input in SOLUTION keyword."},
                 {"Na\t13c\n1\t2", "Expecting element name."},
                 {"-isotope 13C low", "Expected numeric value for default isotope ratio."},
                 {"-uncertainty 13C low", "Expected numeric value for uncertainty in isotope"},
                 {"-water", "Expected numeric value for mass of water in solution."}});
}

}  // namespace
}  // namespace lumivo::testing
