/*
 * Reads short keyword texts for the reactant blocks, from equilibrium phases to surfaces, and
 * checks the entities they leave in a store. Semicolons part the lines of a text, and a block
 * without a number becomes number 1, under which bsearch finds it. Bad input goes through
 * expect_errors, which joins a common start to each fragment and reads it into a fresh Reading, so
 * that one mistake can't hide another. OmittedAmounts goes further and runs a simulation through
 * TestRun to see what omitted amounts do to a solution.
 */
#include "reading.h"
#include "support/test_run.h"

namespace lumivo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::HasSubstr;

TEST(EquilibriumPhases, AreSortedAndKeepTheirOwnOptions) {
  Reading reading;
  // The phases come back sorted without regard to case; by character code gypsum would follow
  // Quartz. -force stands after the gypsum line and belongs to that phase alone, so sorting must
  // carry the option along.
  reading.read("EQUILIBRIUM_PHASES;Quartz;gypsum -0.5 CaSO4 0 Diss;-force;Calcite 0.1 2 p");
  const std::vector<PurePhase>& phases = reading.entities.pp_assemblage.bsearch(1)->pure_phases;
  ASSERT_THAT(names_of(phases), ElementsAre("Calcite", "gypsum", "Quartz"));
  // After the name come the saturation index, an optional formula, the moles and a word that may
  // be cut short, such as p or Diss. Gypsum's explicit 0 moles must survive, whereas Quartz, with
  // a bare name, gets index 0 and 10 moles.
  EXPECT_TRUE(phases[0].moles == 2 && phases[0].precipitate_only && !phases[0].force_equality);
  EXPECT_TRUE(phases[1].si == -0.5 && phases[1].add_formula == "CaSO4" && phases[1].moles == 0);
  EXPECT_TRUE(phases[1].dissolve_only && phases[1].force_equality);
  EXPECT_TRUE(phases[2].si == 0 && phases[2].moles == 10);

  expect_errors("EQUILIBRIUM_PHASES;",
                {{"-force_equality", "Force_equality defined before equilibrium phase"},
                 {"Calcite 0 CaO lots", "Expected amount of mineral."},
                 {"Calcite 0 10 x", "Unexpected data at end of equilibrium-phase definition."}});
}

TEST(Steps, AreListsOrEqualDivisions) {
  Reading reading;
  // Steps are a list and a count. Count 0 means that the list holds the steps themselves, and a
  // positive count asks for equal divisions. Lists grow across lines: 0.1, 2*0.5 and then 3 give
  // 0.1, 0.5, 0.5, 3, and the second -steps of KINETICS 1 appends 5 to 10, 10.
  reading.read(
      "REACTION 1;CaCO3 (NH4)2SO4 0.5;0.1 2*0.5;3 micromoles;REACTION 2;1.5 mmol in 5 steps;"
      "REACTION 3;NaCl;REACTION_TEMPERATURE 1;25;75 in 6 steps;REACTION_TEMPERATURE 2;"
      "KINETICS 1;-steps 2*10;-steps 5;KINETICS 2;-steps 3600 in 10 steps;KINETICS 3;-steps 60 s;"
      "KINETICS 4;-steps 0 3600 Seconds;KINETICS 5;-steps 1e4 sec in 4 steps");
  Entities& entities = reading.entities;
  EXPECT_EQ(terms_of(entities.irrev.bsearch(1)->list), (Terms{{"CaCO3", 1}, {"(NH4)2SO4", 0.5}}));
  EXPECT_THAT(entities.irrev.bsearch(1)->steps, FieldsAre(ElementsAre(0.1, 0.5, 0.5, 3), 0));
  // The unit is stored in its normal spelling and isn't applied to the numbers, which stay as
  // written.
  EXPECT_EQ(entities.irrev.bsearch(1)->units, "uMol");
  EXPECT_THAT(entities.irrev.bsearch(2)->steps, FieldsAre(ElementsAre(1.5), 5));
  EXPECT_THAT(entities.irrev.bsearch(3)->steps, FieldsAre(ElementsAre(1), 0));
  EXPECT_THAT(entities.temperature.bsearch(1)->t, FieldsAre(ElementsAre(25, 75), 6));
  EXPECT_THAT(entities.temperature.bsearch(2)->t, FieldsAre(ElementsAre(25), 0));
  EXPECT_THAT(entities.kinetics.bsearch(1)->steps, FieldsAre(ElementsAre(10, 10, 5), 0));
  EXPECT_THAT(entities.kinetics.bsearch(2)->steps, FieldsAre(ElementsAre(3600), 10));
  EXPECT_THAT(entities.kinetics.bsearch(3)->steps, FieldsAre(ElementsAre(60), 0));
  EXPECT_THAT(entities.kinetics.bsearch(4)->steps, FieldsAre(ElementsAre(0, 3600), 0));
  EXPECT_THAT(entities.kinetics.bsearch(5)->steps, FieldsAre(ElementsAre(1e4), 4));
}

TEST(Steps, Mistakes) {
  expect_errors("REACTION;", {{"0.5 1 in 4 steps", "only one reaction increment"},
                              {"1 in 4 steps;2", "only one reaction increment"},
                              {"1 in 0 steps", "Expecting positive number for number of equal"},
                              {"1 g", "Units of steps not in moles, g."},
                              {"2*x", "Format error in multiple, equal REACTION steps."},
                              {"NaCl %", "Reading relative coefficient of reactant."}});
  expect_errors("REACTION_TEMPERATURE;", {{"25 in 5", "exactly two temperatures"},
                                          {"25 75 in 5;80", "exactly two temperatures"},
                                          {"25 75 in steps", "of temperature increments."}});
  // A second -steps breaks a division because it adds to the same list. The sign check must also
  // reach a value behind a multiplier, as in 2*-5, and a total that is to be divided. Longer units
  // of time are refused, not converted.
  expect_errors("KINETICS;-steps ", {{"100 200 in 2", "only one total time"},
                                     {"100 in 2;-steps 5", "only one total time"},
                                     {"100 in -2", "Expecting positive number for number of"},
                                     {"2*", "Format error in multiple, equal KINETICS"},
                                     // Times run forward, and are seconds only.
                                     {"600 -500 600", "time steps of 0 or more for -steps."},
                                     {"-100", "time steps of 0 or more for -steps."},
                                     {"-400 in 4 steps", "time steps of 0 or more for -steps."},
                                     {"10 2*-5", "time steps of 0 or more for -steps."},
                                     {"1 hour", "Unknown unit of time for -steps, hour;"},
                                     {"2 day in 4 steps", "Unknown unit of time for -steps, day;"},
                                     {"10 20 min", "Unknown unit of time for -steps, min;"}});
  // Values with which the integration could never take a step.
  expect_errors("KINETICS;", {{"-step_divide 0", "positive numerical value for step_divide."},
                              {"-step_divide -10", "positive numerical value for step_divide."},
                              {"Rate;-tol 0", "positive numerical value for tolerance."},
                              {"Rate;-tol -1e-8", "positive numerical value for tolerance."},
                              {"-bad_step_max -1", "Expected an integer of 0 or more, found -1."}});
  expect_errors("MIX;", {{"", "Must define at least one solution number"},
                         {"one 0.5", "Expected a solution number in mix input."}});
}

TEST(KineticsBlock, FillsInAmountsAndFormulas) {
  Reading reading;
  reading.read(
      "KINETICS;Pyrite;-m0 2;-parms 1 fast -2e3;Organic;-m 0;-formula CH2O NH3 0.1;-tol 1e-10;Bare;"
      "-runge-kutta 6;-bad_step_max 1e9;-cvode;-cvode_order");
  const Kinetics& kinetics = *reading.entities.kinetics.bsearch(1);
  const std::vector<KineticsComp>& comps = kinetics.comps;
  ASSERT_EQ(comps.size(), 3U);
  // A given m or m0 fills in the other: Pyrite has m0 2 and so m 2. Organic's 0 must count as
  // given, or it would get the 1 that Bare has for both.
  EXPECT_TRUE(comps[0].m == 2 && comps[1].m0 == 0 && comps[2].m == 1 && comps[2].m0 == 1);
  EXPECT_THAT(comps[0].d_params, ElementsAre(1, -2000));
  EXPECT_THAT(comps[0].c_params, ElementsAre("fast"));
  EXPECT_EQ(terms_of(comps[0].list), (Terms{{"Pyrite", 1}}));
  EXPECT_EQ(terms_of(comps[1].list), (Terms{{"CH2O", 1}, {"NH3", 0.1}}));
  EXPECT_EQ(comps[1].tol, 1e-10);
  // -cvode without a value means true, and -cvode_order without one leaves 5. An integer may be
  // written with an exponent, as 1e9.
  EXPECT_TRUE(kinetics.rk == 6 && kinetics.bad_step_max == 1e9 && kinetics.use_stiff);
  EXPECT_EQ(kinetics.stiff_order, 5);

  expect_errors("KINETICS;",
                {{"-m 1", "No rate name has been defined."},
                 {"A;-m0 x", "Expecting numerical value for initial moles of reactant."},
                 {"A;-formula 2 H2O", "Reading relative coefficient of reactant."},
                 {"-rk high", "Expecting order for Runge-Kutta method."}});
}

TEST(GasPhaseBlock, AnOmittedPressureIsNotGiven) {
  Reading reading;
  reading.read("GAS_PHASE;N2(g);CO2(g) 0.1;-fixed_v;-pressure;-t 50;-equil with solution 3");
  const GasPhase& gas = *reading.entities.gas_phase.bsearch(1);
  ASSERT_THAT(names_of(gas.comps), ElementsAre("CO2(g)", "N2(g)"));
  EXPECT_TRUE(gas.comps[0].p_read == 0.1 && !gas.comps[1].p_read);
  EXPECT_TRUE(gas.type == GasPhaseType::fixed_volume && gas.total_p == 1);
  // The 50 is read as Celsius and kept in kelvin: 50 + 273.15 = 323.15.
  EXPECT_DOUBLE_EQ(gas.temperature, 323.15);
  EXPECT_TRUE(gas.equilibrate && gas.n_solution == 3);
  expect_errors("GAS_PHASE;",
                {{"-equilibrate", "with which to equilibrate gas phase."},
                 {"O2(g) 0.1;N2(g);O2(G) 0.2", "is listed more than once in GAS_PHASE."}});
}

TEST(SolidSolutionsBlock, IdealAndBinary) {
  Reading reading;
  reading.read(
      "SOLID_SOLUTIONS;Sulfates;-comp Barite 1;-comp Celestite;-comp Anglesite 0;"
      "Carbonates;-comp2 Strontianite 0.5;-comp1 Aragonite 2;-misc 0.1 0.9;-tempk 300");
  const std::vector<SS>& all = reading.entities.s_s_assemblage.bsearch(1)->s_s;
  ASSERT_THAT(names_of(all), ElementsAre("Carbonates", "Sulfates"));
  EXPECT_THAT(names_of(all[0].comps), ElementsAre("Aragonite", "Strontianite"));
  EXPECT_TRUE(all[0].input_case == SSInputCase::miscibility_gap && all[0].tk == 300);
  EXPECT_THAT(all[0].p, ElementsAre(0.1, 0.9, 0, 0));
  // Index 1 is Celestite, whose line has no moles. That reads as 0, and Barite's 1 on the line
  // before isn't carried over.
  EXPECT_EQ(all[1].comps.at(1).moles, 0);

  // Nonideal parameters describe a pair, so -parms with three components fails. A plain -comp A
  // takes place 1, which then clashes with -comp1 B. The last message names assemblage 4, the
  // number in the common start.
  expect_errors(
      "SOLID_SOLUTIONS 4;",
      {{"-comp Barite", "No solid solution defined before option, component."},
       {"S;-comp A;-comp B;-comp C;-parms 1", "Solid solution, S, is nonideal."},
       {"S;-comp1 A", "Solid solution, S, has a component without a name."},
       {"S;-comp A;-comp1 B;-comp2 C", "Component 1 of solid solution S is already defined."},
       {"S;-comp A;-comp B;-comp A", "A is listed more than once in solid solution S."},
       {"S;-comp A much", "Expected moles of solid solution."},
       {"S;-activity 1 2 3",
        "Expected 4 parameters to calculate a0 and a1 from two activity "
        "coefficients, assemblage 4, solid solution S"}});
}

TEST(OmittedAmounts, BringNothingIntoTheSystem) {
  TestRun run;
  // 0.01 mmol of Sr in 1 kg of water is 1e-5 mol, and it stays so because Celestite, a strontium
  // sulfate, brings no moles. The 0.001 mol of S therefore comes from Anhydrite. CO2(g) has no
  // pressure, so no carbon may appear at all, which is why that check is exact.
  run.simulate(
      "SOLUTION;Sr 0.01;GAS_PHASE;-fixed_volume;N2(g) 1;CO2(g);"
      "SOLID_SOLUTIONS;Sulfates;-comp Anhydrite 0.001;-comp Celestite;SAVE solution 2");
  EXPECT_NEAR(run.moles_in_solution(2, "Sr"), 1e-5, 1e-12);
  EXPECT_NEAR(run.moles_in_solution(2, "S"), 0.001, 1e-10);
  EXPECT_EQ(run.moles_in_solution(2, "C"), 0);
}

TEST(ExchangeBlock, AmountsAreGivenOrFollowAReactant) {
  Reading reading;
  reading.read("EXCHANGE;CaX2 0.5;Y- Illite 0.1;NaZ Peat kinetic 0.2;W 2 Clay 0.3;-gammas false");
  const Exchange& exchange = *reading.entities.exchange.bsearch(1);
  const std::vector<ExchangeComp>& comps = exchange.comps;
  ASSERT_EQ(comps.size(), 4U);
  // The amount multiplies the formula: 0.5 of CaX2 gives 0.5 Ca and 2 times 0.5 = 1 X.
  EXPECT_EQ(terms_of(comps[0].totals), (Terms{{"Ca", 0.5}, {"X", 1}}));
  // A name in place of the amount is taken as a phase unless the word kinetic follows it, and
  // moles is then 1. After an explicit amount, as for W, the name is a rate even without that
  // word.
  EXPECT_TRUE(comps[1].phase_name == "Illite" && comps[1].formula_z == -1 && comps[1].moles == 1);
  EXPECT_TRUE(comps[2].rate_name == "Peat" && !comps[2].phase_name);
  EXPECT_TRUE(comps[3].rate_name == "Clay" && comps[3].moles == 2);
  EXPECT_EQ(comps[3].phase_proportion, 0.3);
  EXPECT_TRUE(exchange.related_phases && exchange.related_rate && !exchange.pitzer_exchange_gammas);

  expect_errors("EXCHANGE;",
                {{"x 1", "Expected exchanger name to begin with a capital letter."},
                 {"X", "Expected concentration of exchanger, mineral name, or kinetic"},
                 {"X -", "Expected concentration of exchanger.\nX -"},
                 {"X( 1", "Unbalanced parentheses.\nX( 1"},
                 {"X Illite", "Expected a coefficient to relate exchanger to mineral or kinetic"},
                 {"X Illite mineral 1", "'kinetics' to relate exchange to mineral"},
                 {"X 1 Clay", "Expected a coefficient to relate exchange to kinetic reaction."}});
}

TEST(SurfaceBlock, SitesShareTheChargeOfTheirSurface) {
  Reading reading;
  // The part of a name before the underscore joins sites to a surface, so both Su sites share one
  // charge entry. The later line updates it: area 200 replaces 100, while grams, omitted there,
  // stays 1. -cap applies to Su, the surface read last at that point, and its single value leaves
  // the second capacitance at 5.
  reading.read(
      "SURFACE;Su_wOH 2e-4 100 1 dw 1e-13;Su_sOH 5e-6 200;-cap 0.9;Clay_aOH 1e-3 50 2;"
      "-donnan debye 2 visc 0.5 lim;-sites Density;-only");
  const Surface& surface = *reading.entities.surface.bsearch(1);
  ASSERT_THAT(names_of(surface.charge), ElementsAre("Clay", "Su"));
  const SurfaceCharge& su = surface.charge[1];
  EXPECT_EQ(std::tuple(su.specific_area, su.grams, su.capacitance0, su.capacitance1),
            std::tuple(200, 1, 0.9, 5));
  // A site's charge is an index into the sorted list: Su was read first but is 1, as Clay sorts
  // ahead of it. The dw given on one Su site must reach the other.
  std::vector<std::pair<int, double>> sites;
  for (const SurfaceComp& site : surface.comps) sites.emplace_back(site.charge, site.dw);
  EXPECT_THAT(sites, ElementsAre(FieldsAre(1, 1e-13), FieldsAre(1, 1e-13), FieldsAre(0, 0)));
  EXPECT_EQ(std::tuple(surface.thickness, surface.debye_lengths, surface.ddl_viscosity),
            std::tuple(1e-8, 2, 0.5));
  // No option in the text asks for transport; the dw of the Su sites turns it on.
  EXPECT_TRUE(surface.transport && surface.only_counter_ions);
  EXPECT_EQ(surface.sites_units, SitesUnits::density);
}

TEST(SurfaceBlock, TheDiffuseLayerMustSuitTheModel) {
  Reading reading;
  // With -cd_music, -diff becomes a Donnan layer that keeps the thickness 2e-9, and a warning says
  // so. In SURFACE 2, -no_edl wins although -donnan is read after it.
  reading.read("SURFACE 1;SuOH Goethite e 0.1 1e4;-cd_music;-diff 2e-9;SURFACE 2;-no_edl;-donnan");
  const Surface& planes = *reading.entities.surface.bsearch(1);
  EXPECT_TRUE(planes.dl_type == DlType::donnan && planes.thickness == 2e-9);
  EXPECT_TRUE(planes.related_phases && planes.comps[0].moles == 0 && planes.charge[0].grams == 1);
  EXPECT_EQ(reading.entities.surface.bsearch(2)->dl_type, DlType::none);
  EXPECT_THAT(reading.out.warnings(), HasSubstr("Using Donnan diffuse layer calculation."));

  // A dw needs a Donnan or diffuse layer, the default surface model and sites that don't follow a
  // phase. These options may come after the site line, as -no_edl does here, so the combination
  // can't be judged from that line alone.
  expect_errors("SURFACE;",
                {{"SuOH 1", "Surface area not defined for Su.\n"},
                 {"-capacitances 1", "Surface component has not been defined for capacitances."},
                 {"-ccm 1", "Constant capacitance model not implemented."},
                 {"-sites many", "expected to be 'Absolute' or 'Density'"},
                 {"-donnan 1e-8 debye 1", "You must enter EITHER thickness OR Debye lengths"},
                 {"-donnan visc thick", "Expected number for relative DDL viscosity."},
                 {"-donnan thin", "Expected diffuse layer thickness (m) or Debye lengths"},
                 {"-cd_music;-donnan debye 1", "Variable DDL thickness is not permitted"},
                 {"SuOH 1 1 1 dw", "Expected surface diffusion coefficient (m2/s)."},
                 {"SuOH 1 1 1 dw 1e-12", "Must use -donnan or -diffuse_layer for surface"},
                 {"SuOH 1 1 1 dw 1e-12;-no_edl", "Must use default Dzombak and Morel"},
                 {"SuOH Goethite 1 1 1 dw 1e-12", "Can't transport surfaces related to phases"}});
}

}  // namespace
}  // namespace lumivo::testing
