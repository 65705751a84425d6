/*
 * Checks how equations, species, phases, named expressions and aqueous model tables are read into
 * the database. The first tests call the equation parser and its balance check directly; the
 * others read whole blocks, with a semicolon in place of each line end, and look up what was
 * stored. Faulty input is given as pairs of a text and a fragment of the message it must cause.
 */
#include "input/equation.h"
#include "reading.h"

namespace lumivo::testing {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using enum EquationKind;

TEST(Equation, PutsWhatItDefinesFirstAndSortsTheRest) {
  // Terms on the side of the defined species are negated and those on the other side keep their
  // sign, with the defined species first at -1. In the second case 2H+ stands beside Fe(OH)2+ and
  // becomes -2, while the subtracted e- on the far side stays -1. The elements are those of the
  // defined species alone: CaSO4:0.5H2O has 4 + 0.5 = 4.5 O.
  const std::tuple<std::string, EquationKind, Terms, Terms> cases[] = {
      {"H+ + CO3-2 = HCO3-",
       association,
       {{"HCO3-", -1}, {"CO3-2", 1}, {"H+", 1}},
       {{"C", 1}, {"H", 1}, {"O", 3}}},
      {"Fe++ + 2 H2O - e- = Fe(OH)2+ + 2H+",
       association,
       {{"Fe(OH)2+", -1}, {"Fe+2", 1}, {"H+", -2}, {"H2O", 2}, {"e-", -1}},
       {{"Fe", 1}, {"H", 2}, {"O", 2}}},
      {"CaSO4:0.5H2O = Ca+2 + SO4-2 + 0.5 H2O",
       dissociation,
       {{"CaSO4:0.5H2O", -1}, {"Ca+2", 1}, {"H2O", 0.5}, {"SO4-2", 1}},
       {{"Ca", 1}, {"H", 1}, {"O", 4.5}, {"S", 1}}},
      {"[13C]O2 + H2O = H[13C]O3- + H+",
       dissociation,
       {{"[13C]O2", -1}, {"H+", 1}, {"H2O", -1}, {"H[13C]O3-", 1}},
       {{"O", 2}, {"[13C]", 1}}},
  };
  for (const auto& [text, kind, tokens, elements] : cases) {
    Reading reading;
    const Equation equation = parse_eq(reading.db, text, kind).value();
    EXPECT_EQ(terms_of(equation.rxn.token), tokens) << text;
    EXPECT_EQ(terms_of(equation.elts), elements) << text;
    EXPECT_TRUE(check_eqn(reading.db, equation.rxn, kind)) << reading.out.errors();
  }
}

TEST(Equation, WhatCannotBeReadOrDoesNotBalanceIsNamed) {
  const Mistake mistakes[] = {
      {"Ca+2, CO3-2 = CaCO3", "Character is not allowed, , (octal: 54)."},
      {"Ca+2 + CO3-2", "Equation has no equal sign.\n\tCa+2+CO3-2"},
      {"H+ =", "Illegal equation construct detected in get_coef."},
      {"H+ = H+ = H+", "Illegal equation construct detected in get_coef.\n\t=H+."},
      {"1.2.3 H+ = H+", "Error converting coefficient in get_coef, 1.2.3."},
      {std::string(256, '1') + "H+ = H+", "Coefficient has more than MAX_LENGTH characters."},
      {"Ca+2 = Ca(OH", "Unbalanced parentheses."},
      {"H2 = 2H+ + 2e-", "Coefficient of first species on rhs is not equal to 1.0."},
      {"Fe+2 = Fe+3", "Equation is not charge balanced."},
      {"CO3-2 + H+ = HCO2-", "Equation does not balance for element, O."},
  };
  for (const auto& [text, message] : mistakes) {
    Reading reading;
    const std::optional<Equation> equation = parse_eq(reading.db, text, association);
    // A mistake may show at either stage: the parser gives no equation, or it gives one that the
    // balance check refuses. The check runs only on an equation that was parsed.
    EXPECT_FALSE(equation && check_eqn(reading.db, equation->rxn, association)) << text;
    EXPECT_THAT(reading.out.errors(), HasSubstr(message));
  }
  Reading reading;
  EXPECT_FALSE(parse_eq(reading.db, "=", dissociation));
}

TEST(MasterSpecies, ElementsValenceStatesAndSorbents) {
  Reading reading;
  reading.read(
      "SOLUTION_MASTER_SPECIES;Fe Fe+2 1 1 1;Fe Fe++ 0 55.8 55.845;Fe(+3) Fe+3 -2 Fe;E e- 0 0;"
      "EXCHANGE_MASTER_SPECIES;X X-;SURFACE_MASTER_SPECIES;Su_w Su_wOH;Su_s Su_sOH");
  const Database& db = reading.db;
  std::vector<std::string> names;
  for (const Master* master : db.master) names.push_back(master->element->name.str());
  // The second line for Fe replaces the first instead of adding an entry, and Fe(+3) is stored as
  // Fe(3). The first site of surface Su brings in three potential unknowns, which its second site,
  // Su_s, shares.
  EXPECT_THAT(names,
              ElementsAre("Fe", "Fe(3)", "E", "X", "Su_w", "Su_psi", "Su_psib", "Su_psid", "Su_s"));

  const Master& iron = *db.master_search("Fe");
  EXPECT_TRUE(iron.is_primary && iron.species == db.s_search("Fe+2") && iron.species->z == 2);
  EXPECT_EQ(std::pair(iron.gfw, iron.element->gfw), std::pair(55.8, 55.845));
  const Master& ferric = *db.master_search("Fe(3)");
  // The weight column may hold a formula in place of a number, and it is then kept as text.
  EXPECT_TRUE(!ferric.is_primary && ferric.alk == -2 && ferric.gfw_formula == "Fe");
  EXPECT_EQ(db.master_search("X")->type, SpeciesType::exchange);
  EXPECT_EQ(db.s_search("Su_psib")->type, SpeciesType::surface_psi1);
  // A potential is defined by itself, so its reaction names it on both sides.
  EXPECT_EQ(terms_of(db.s_search("Su_psi")->rxn.token), (Terms{{"Su_psi", -1}, {"Su_psi", 1}}));

  // The first argument opens the block for every pair, but a text that starts with another keyword
  // leaves that block for its own.
  expect_errors("SOLUTION_MASTER_SPECIES;",
                {{"ca Ca+2 0 1 1", "Reading element for master species.\nca Ca+2 0 1 1"},
                 {"Ca 0 1 1", "Reading master species name."},
                 {"Ca Ca+2 none", "Expected alkalinity for master species, Ca+2, in master"},
                 {"Ca Ca+2 0", "Expected gram formula weight for master species, Ca+2, in"},
                 {"Ca Ca+2 0 Ca", "Expected gram formula weight for element, Ca."},
                 {"SURFACE_MASTER_SPECIES;Su e-", "Reading surface master species name."},
                 {"SURFACE_MASTER_SPECIES;-x", "Unknown input in SURFACE_MASTER_SPECIES"}});
}

TEST(Species, TakeTheirOptionsUntilTheyAreRedefined) {
  Reading reading;
  reading.read(
      "SOLUTION_SPECIES;H2O = H2O;CO3-2 + 2H+ = CO2 + H2O;-gamma 1 2;"
      "CO3-2 + 2H+ = CO2 + H2O;log_k = 16.68;-a 1 2 3;"
      "2HS- = S2-2 + 2H+ + 2e-;-no_check;-mb S(-2)2;-gamma 4;-add_logk Shift;-add_c 0.5;"
      "-dw 1e-9;-erm_ddl -1;-millero 1 2");
  const Species& co2 = *reading.db.s_search("CO2");
  // The log K comes first and the enthalpy second, so the analytical coefficients 1, 2 and 3 start
  // at the third place.
  EXPECT_THAT(co2.logk, ElementsAre(16.68, 0, 1, 2, 3, 0, 0, 0));
  // The -gamma 1 2 belonged to the first definition of CO2. Defining it again drops that option
  // and brings back the defaults of a neutral species.
  EXPECT_TRUE(co2.gamma_model == GammaModel::neutral && co2.gamma_b == 0.1);
  EXPECT_EQ(std::tuple(co2.carbon, co2.hydrogen, co2.oxygen), std::tuple(1, 0, 2));
  EXPECT_EQ(reading.db.s_h2o->gamma_model, GammaModel::unity);

  const Species& sulfide = *reading.db.s_search("S2-2");
  EXPECT_TRUE(!sulfide.check && sulfide.gamma_model == GammaModel::debye_huckel);
  EXPECT_EQ(terms_of(sulfide.mole_balance_elts), (Terms{{"S(-2)", 2}}));
  // A plain constant is kept in the same list as named expressions, under a reserved name with the
  // constant as its coefficient.
  EXPECT_EQ(terms_of(sulfide.add_logk), (Terms{{"Shift", 1}, {"XconstantX", 0.5}}));
  EXPECT_TRUE(sulfide.dw == 1e-9 && sulfide.erm_ddl == 1 && reading.pr.print_density);
  EXPECT_EQ(reading.msg.count_warnings, 2);

  // Messages give the full option name even where the input abbreviates it. In the second case the
  // unreadable line H+ ends the species before it, so -logk has nothing to apply to.
  expect_errors("SOLUTION_SPECIES;",
                {{"-gam 1 2", "No reaction defined before option, gamma."},
                 {"H+ = H+;H+;-logk 1", "No reaction defined before option, logk."},
                 {"H+ = H+;-log_k", "Expecting log k."},
                 {"H+ = H+;-delta_h kJ", "Expecting numeric value for delta H."},
                 {"H+ = H+;-ae", "Expecting numeric values for analytical expression."},
                 {"H+ = H+;-add_logk", "Expected the name of a NAMED_EXPRESSION."},
                 {"H+ = H+;-add_constant", "Expected the constant to add for log_K definition."}});
}

TEST(Species, EnthalpiesAreStoredInKilojoules) {
  // Values are converted with 4.184 J per calorie, so -2.5 kcal becomes -10.46 and 500 cal becomes
  // 2.092, while the unit that was read is remembered beside the value. Text that is no unit, such
  // as (guess), leaves kilojoules.
  const std::tuple<std::string, double, DeltaHUnits> cases[] = {
      {"-2.5 kcal", -10.46, DeltaHUnits::kcal}, {"500 Calories", 2.092, DeltaHUnits::cal},
      {"= 1200 J/mol", 1.2, DeltaHUnits::j},    {"3 kJ", 3, DeltaHUnits::kj},
      {"3 (guess)", 3, DeltaHUnits::kj},
  };
  for (const auto& [text, value, units] : cases) {
    Reading reading;
    reading.read("SOLUTION_SPECIES;H+ = H+;-delta_h " + text);
    EXPECT_DOUBLE_EQ(reading.db.s_hplus->logk[LOGK_DELTA_H], value) << text;
    EXPECT_EQ(reading.db.s_hplus->delta_h_units, units) << text;
  }
}

TEST(Species, OnSorbentsTheyCountTheirSites) {
  Reading reading;
  reading.read(
      "EXCHANGE_SPECIES;X- = X-;Ca+2 + 2X- = CaX2;-log_k 0.75;-offset 0.25;-gamma 0 0;"
      "SURFACE_SPECIES;SuO- = SuO-;2SuO- + Cu+2 = (SuO)2Cu;-cd_music -1 0.25 0.5 0.25 2");
  const Database& db = reading.db;
  const Species& calcium = *db.s_search("CaX2");
  EXPECT_EQ(db.s_search("X-")->equivalents, 0);
  // The offset is added to the log K already read: 0.75 + 0.25 = 1.
  EXPECT_TRUE(calcium.equivalents == 2 && calcium.logk[LOGK_LOG_K] == 1);
  EXPECT_TRUE(calcium.exch_gamma_model == GammaModel::davies && calcium.gamma_b == 99.9);
  // An exchange species is also entered as a phase of the same name and reaction.
  EXPECT_EQ(terms_of(db.phases.search("CaX2")->rxn.token), terms_of(calcium.rxn.token));

  EXPECT_EQ(db.s_search("SuO-")->equivalents, 1);
  EXPECT_EQ(db.s_search("(SuO)2Cu")->equivalents, 2);
  // The fourth number is the share of the central charge, the fifth, that goes to the first plane:
  // -1 + 0.25 * 2 = -0.5, and 0.25 + 0.75 * 2 = 1.75 for the second.
  EXPECT_THAT(db.s_search("(SuO)2Cu")->rxn.dz, ElementsAre(-0.5, 1.75, 0.5));
  // An offset without its number ends the reading with an exception instead of being counted as an
  // input error.
  EXPECT_THROW(reading.try_read("SURFACE_SPECIES;SuO- = SuO-;-offset"), FatalError);
}

TEST(Phases, ReferToSpeciesOrToOtherPhases) {
  Reading reading;
  reading.read(
      "PHASES;-log_k 9;Lime;CaO(s) + CO2(g) + H2O(l) = Ca+2 + CO2(aq) + 2OH-;-log_k 2;Unfinished;"
      "SOLUTION 5");
  const Phase& lime = *reading.db.phases.search("lime");
  EXPECT_TRUE(lime.formula == "CaO" && lime.logk[LOGK_LOG_K] == 2);
  EXPECT_EQ(
      terms_of(lime.rxn.token),
      (Terms{{"CaO(s)", -1}, {"CO2", 1}, {"CO2(g)", -1}, {"Ca+2", 1}, {"H2O", -1}, {"OH-", 2}}));
  // The suffixes (aq) and (l) are dropped to find a species, but CO2(g) keeps its own and has no
  // species, since it refers to another phase.
  for (const RxnToken& term : lime.rxn.terms()) EXPECT_EQ(!term.species, term.name == "CO2(g)");
  // Unfinished has a name but no equation when the next keyword arrives. It must not be stored,
  // and the SOLUTION block after it must still be read.
  EXPECT_EQ(reading.db.phases.size(), 1U);
  EXPECT_TRUE(reading.entities.solution.bsearch(5));
}

TEST(NamedExpressions, ConvertAFractionationToLogK) {
  Reading reading;
  reading.read("NAMED_EXPRESSIONS;Alpha_18O;-ae 0 0 7;-ln_alpha1000 1000;-add_log_k Other -2");
  const NamedLogk& alpha = *reading.db.logk_search("alpha_18o");
  // A value of 1000 means ln alpha = 1, and log10 of e is 0.4343. It goes to the third place, the
  // first analytical coefficient, and the 7 read by -ae before it is gone.
  EXPECT_THAT(alpha.logk, ElementsAre(0, 0, DoubleNear(0.4342944819, 1e-10), 0, 0, 0, 0, 0));
  EXPECT_EQ(terms_of(alpha.add_logk), (Terms{{"Other", -2}}));
  EXPECT_THAT(reading.out.warnings(), HasSubstr("previously defined for alpha_18o in NAMED"));
}

TEST(AqueousModelTables, RunOverLinesAndMustAgree) {
  const std::string tables = "LLNL_AQUEOUS_MODEL;-dh_a 3*0.5;-dh_b 3*0.3;-bdot 3*0.04;-co2 5*1;";
  Reading reading;
  // Giving -temperatures again discards the 99, and the list then runs over two lines. Its three
  // values must match the three entries of the other tables.
  reading.read(tables + "-temp 99;-temperatures;0 25;60");
  EXPECT_THAT(reading.db.llnl.temp, ElementsAre(0, 25, 60));
  expect_errors(tables, {{"-temp 0 25", "Must define equal number (>0) of temperatures"},
                         {"-temp 25 0 60", "Temperatures must be in ascending order"},
                         {"-temp 0 25 60;-c_co2 1", "Must define 5 CO2 activity coefficient"},
                         {"-temp 0 25 60 hot", "Unknown input in LLNL_AQUEOUS_MODEL_PARAMETERS"}});
}

}  // namespace
}  // namespace lumivo::testing
