/*
 * Checks that a number in keyword input is taken as a whole word or refused with an error,
 * whichever block it stands in. A table of places pairs an input text holding a "#" with a
 * function that fetches the stored value. The tests list words with the name of a place and either
 * the value or the error expected, and one shared loop puts the word into the text, reads it and
 * compares. A new case for a known place needs just a row in a word table, while a new kind of
 * input needs a place first.
 */
#include <functional>
#include <map>
#include <span>

#include "reading.h"

namespace lumivo::testing {
namespace {

/// Where a number is written: a text in which "#" stands for the word, and what the word sets.
struct Place {
  // Must contain the mark, since the position found is passed on to replace, which throws when
  // there is none. The first "#" is the one replaced, so a comment in front of it would take the
  // word instead.
  std::string text;
  // Returns double for integer and flag fields too, so that one comparison serves them all. It is
  // called just for words that should be accepted, because it goes straight to entities and list
  // elements that a refused word may not have created.
  std::function<double(Reading&)> value;
};

// Dereferences the search result, so it is meant for texts that have stored a solution 1.
Solution& solution_1(Reading& reading) { return *reading.entities.solution.bsearch(1); }

// Built on the first call and shared by the tests after that. The map is constant and its
// functions take the Reading as an argument, so no state passes from one word to the next.
const std::map<std::string, Place>& places() {
  // Some texts carry lines that the checked value depends on: -cells 2 comes before the
  // dispersivities so that row 2 exists, and 2*# has to repeat the word to reach it. The
  // analytical expression puts the word third in its list and fetches it from index 4 of logk. The
  // transport time step multiplies two fields, so the word 1.8e3 with the 2 behind it must give
  // 3600, which fails if either the step or the count is lost.
  static const std::map<std::string, Place> places = {
      {"pH", {"SOLUTION 1\n pH #\n", [](Reading& r) { return solution_1(r).ph; }}},
      {"concentration",
       {"SOLUTION 1\n Na #\n", [](Reading& r) { return solution_1(r).totals.at(0).input_conc; }}},
      {"temperature", {"SOLUTION 1\n -temp #\n", [](Reading& r) { return solution_1(r).tc; }}},
      {"solution number",
       {"SOLUTION #\n", [](Reading& r) { return r.entities.solution.begin()->n_user; }}},
      {"mixing fraction",
       {"MIX 1\n 2 #\n",
        [](Reading& r) { return r.entities.mix.bsearch(1)->comps.at(0).fraction; }}},
      {"mixed solution",
       {"MIX 1\n # 0.5\n",
        [](Reading& r) { return r.entities.mix.bsearch(1)->comps.at(0).n_solution; }}},
      {"reaction steps",
       {"REACTION 1\n NaCl 1\n 1 mmol in # steps\n",
        [](Reading& r) { return r.entities.irrev.bsearch(1)->steps.divisions; }}},
      {"kinetic steps",
       {"KINETICS 1\n Pyrite\n -steps 3600 in # steps\n",
        [](Reading& r) { return r.entities.kinetics.bsearch(1)->steps.divisions; }}},
      {"kinetic parameter",
       {"KINETICS 1\n Pyrite\n -parms # 2\n",
        [](Reading& r) { return r.entities.kinetics.bsearch(1)->comps.at(0).d_params.at(0); }}},
      {"saturation index",
       {"EQUILIBRIUM_PHASES 1\n Calcite # 1\n",
        [](Reading& r) { return r.entities.pp_assemblage.bsearch(1)->pure_phases.at(0).si; }}},
      {"exchanger",
       {"EXCHANGE 1\n X #\n",
        [](Reading& r) { return r.entities.exchange.bsearch(1)->comps.at(0).moles; }}},
      {"partial pressure",
       {"GAS_PHASE 1\n CO2(g) #\n",
        [](Reading& r) { return *r.entities.gas_phase.bsearch(1)->comps.at(0).p_read; }}},
      {"cells", {"TRANSPORT\n -cells #\n", [](Reading& r) { return r.column.count_cells; }}},
      {"shifts", {"TRANSPORT\n -shifts #\n", [](Reading& r) { return r.column.count_shifts; }}},
      {"dispersivities",
       {"TRANSPORT\n -cells 2\n -dispersivities 2*#\n",
        [](Reading& r) { return r.column.row(2).disp; }}},
      {"analytical expression",
       {"SOLUTION_SPECIES\nH+ = H+\n-analytic 1 2 #\n",
        [](Reading& r) { return r.db.s_search("H+")->logk.at(4); }}},
      {"equilibrate with",
       {"EXCHANGE 1\n X 1\n -equilibrate with solution #\n",
        [](Reading& r) { return r.entities.exchange.bsearch(1)->n_solution; }}},
      {"used solution", {"USE solution #\n", [](Reading& r) { return r.use.solution.n_user; }}},
      {"saved solutions", {"SAVE solution #\n", [](Reading& r) { return r.save.solution.last; }}},
      {"copy targets",
       {"COPY solution 1 #\n", [](Reading& r) { return r.entities.solution.copier.at(0).end; }}},
      {"uncertainties",
       {"INVERSE_MODELING\n -uncertainty 0.05 #\n",
        [](Reading& r) { return r.entities.inverse.begin()->uncertainties.at(1); }}},
      {"inverse range",
       {"INVERSE_MODELING\n -range #\n",
        [](Reading& r) { return r.entities.inverse.begin()->range_max; }}},
      {"precision tolerance",
       {"INVERSE_MODELING\n -mp_tolerance #\n",
        [](Reading& r) { return r.entities.inverse.begin()->mp_tolerance; }}},
      {"advection time step",
       {"ADVECTION\n -time_step #\n", [](Reading& r) { return r.advection.advection_kin_time; }}},
      {"layer thickness",
       {"SURFACE 1\n Hfo_w 1 600 1\n -diffuse_layer #\n",
        [](Reading& r) { return r.entities.surface.bsearch(1)->thickness; }}},
      {"capacitance",
       {"SURFACE 1\n Hfo_w 1 600 1\n -capacitances #\n",
        [](Reading& r) { return r.entities.surface.bsearch(1)->charge.at(0).capacitance0; }}},
      {"inverse solutions",
       {"INVERSE_MODELING\n -solutions 1 #\n",
        [](Reading& r) { return r.entities.inverse.begin()->solns.at(1); }}},
      {"print frequency",
       {"TRANSPORT\n -print_frequency #\n", [](Reading& r) { return r.column.print_modulus; }}},
      {"printed cells",
       {"TRANSPORT\n -cells 3\n -print_cells 1 #\n",
        [](Reading& r) { return static_cast<double>(r.column.row(3).print); }}},
      {"advection shifts",
       {"ADVECTION\n -shifts #\n", [](Reading& r) { return r.advection.count_ad_shifts; }}},
      {"dump frequency",
       {"TRANSPORT\n -shifts 100\n -dump_frequency #\n",
        [](Reading& r) { return r.column.dump_modulus; }}},
      {"restart shift",
       {"TRANSPORT\n -shifts 100\n -dump_restart #\n",
        [](Reading& r) { return r.column.transport_start; }}},
      {"runge-kutta order",
       {"KINETICS 1\n -runge_kutta #\n",
        [](Reading& r) { return r.entities.kinetics.bsearch(1)->rk; }}},
      {"bad steps",
       {"KINETICS 1\n -bad_step_max #\n",
        [](Reading& r) { return r.entities.kinetics.bsearch(1)->bad_step_max; }}},
      {"stiff order",
       {"KINETICS 1\n -cvode_order #\n",
        [](Reading& r) { return r.entities.kinetics.bsearch(1)->stiff_order; }}},
      {"stiff steps",
       {"KINETICS 1\n -cvode_steps #\n",
        [](Reading& r) { return r.entities.kinetics.bsearch(1)->stiff_steps; }}},
      {"transport time step",
       {"TRANSPORT\n -time_step # Seconds 2\n",
        [](Reading& r) { return r.column.timest * r.column.mcd_substeps; }}},
      {"censored fraction",
       {"PRINT\n -censor_species #\n", [](Reading& r) { return r.pr.censor; }}},
  };
  return places;
}

// One row of a word table. It is filled by position, so the order of the fields matters: a row for
// an accepted word stops after the value, and a row for a refused word writes {} there and adds
// the message.
struct Word {
  std::string word;
  // A key of the places table; a misspelt one throws at the lookup instead of skipping the row.
  std::string place;
  std::optional<double> value;  // else `error` is reported
  // Part of the message is enough, and it stays empty for a word that is accepted.
  std::string error;
};

// Runs each row on its own. For example "10-5" at "copy targets" turns "COPY solution 1 #" into
// "COPY solution 1 10-5", which must report the range message and raise the error count.
void expect_words(std::span<const Word> words) {
  for (const auto& [word, place_name, value, error] : words) {
    const Place& place = places().at(place_name);
    // A copy, because the table is shared and its "#" has to survive for the next word.
    std::string text = place.text;
    text.replace(text.find('#'), 1, word);
    SCOPED_TRACE(text);
    // A new Reading for each word keeps errors and entities of the previous row out of the checks.
    Reading reading;
    // Refused words are part of the table, so the errors are looked at afterwards.
    reading.try_read(text);
    // Asks whether a value is present, not whether it differs from zero, so the row that expects 0
    // shifts is checked here as well.
    if (value) {
      // Checked before the value: a word that is stored but also complained about counts as a
      // failure.
      EXPECT_EQ(reading.out.errors(), "");
      // Exact equality works because the expected numbers are either written as the same decimal
      // value or are whole numbers that a double holds exactly.
      EXPECT_EQ(place.value(reading), *value);
    } else {
      EXPECT_THAT(reading.out.errors(), ::testing::HasSubstr(error));
      // The message alone is not enough; the mistake must also be counted in input_error.
      EXPECT_GT(reading.msg.input_error, 0);
    }
  }
}

// Pairs words that are nearly numbers with the places that read them. A decimal comma, a unit
// stuck to the digits as in 1e3s, or a d as exponent must not be cut down to the leading digits:
// 25,5 may not become 25. Whole numbers may be written with an exponent, so 1e1 gives 10 cells.
TEST(Numbers, EveryReaderTakesAWholeWordOrRefusesIt) {
  // The rows add the word and a full stop, so a message that names only the part before the comma
  // would not match.
  const std::string not_a_number = "Expected a number, found ";
  // The message depends on the place, since some blocks report in their own words and others use
  // the general text. Where both general messages occur, the number is checked before the integer:
  // 1,5 cells is not a number, while 2.5 cells is a number but no integer. Ranges have separate
  // messages too: as copy targets, 5-x fails on its end and 10-5 on its order.
  const Word words[] = {
      {"7.5", "pH", 7.5},
      {"7,5", "pH", {}, "Concentration data error for ph in solution input."},
      {"1.5", "concentration", 1.5},
      {"1,5", "concentration", {}, "Concentration data error for na in solution input."},
      {"2.5e-1", "concentration", 0.25},
      {"1.5d-3", "concentration", {}, "Concentration data error for na in solution input."},
      {"25,5", "temperature", {}, not_a_number + "25,5."},
      {"1e1", "solution number", 10},
      {"1,5", "solution number", {}, "Reading number range for solution."},
      {"0.25", "mixing fraction", 0.25},
      {"0,25", "mixing fraction", {}, "Expected a mixing fraction."},
      {"1.5", "mixed solution", {}, "Expected a solution number in mix input."},
      {"1e3", "reaction steps", 1000},
      {"2.5", "reaction steps", {}, "Expecting positive number for number of equal increments"},
      {"1e1", "kinetic steps", 10},
      {"2.5", "kinetic steps", {}, "Expecting positive number for number of equal time increments"},
      {"1.5", "kinetic parameter", 1.5},
      {"1,5", "kinetic parameter", {}, not_a_number + "1,5."},
      {"-0.5", "saturation index", -0.5},
      {"0,5", "saturation index", {}, "Expected saturation index."},
      {"0,1", "exchanger", {}, "Expected concentration of exchanger."},
      {"-3,5", "partial pressure", {}, "Expected partial pressure of gas in gas phase."},
      {"1e1", "cells", 10},
      {"1,5", "cells", {}, not_a_number + "1,5."},
      {"2.5", "cells", {}, "Expected an integer, found 2.5."},
      {"1e2", "shifts", 100},
      {"3e6", "dispersivities", 3e6},
      {"0,1", "dispersivities", {}, "Reading dispersivities in TRANSPORT keyword."},
      {"3e0", "analytical expression", 3},
      {"3,4", "analytical expression", {}, not_a_number + "3,4."},
      {"2e0", "equilibrate with", 2},
      {"1.5", "equilibrate with", {}, "Expected a solution number with which to equilibrate"},
      {"1,5", "kinetic steps", {}, "Expecting positive number for number of equal time increments"},
      {"5-3", "solution number", {}, "Reading number range for solution."},
      {"2-x", "used solution", {}, "Number must be a positive integer."},
      {"2-x", "saved solutions", {}, "Number must be a positive integer."},
      {"5-x", "copy targets", {}, "Target index number must be a positive integer."},
      {"10-5", "copy targets", {}, "Expected an integer range n-m, with n <= m."},
      {"10-5", "saved solutions", {}, "Expected an integer range n-m, with n <= m."},
      {"0,1", "uncertainties", {}, not_a_number + "0,1."},
      {"1,5", "inverse range", {}, not_a_number + "1,5."},
      {"1e-12,5", "precision tolerance", {}, not_a_number + "1e-12,5."},
      {"1e3s", "advection time step", {}, not_a_number + "1e3s."},
      {"1e-8m", "layer thickness", {}, not_a_number + "1e-8m."},
      {"0,8", "capacitance", {}, not_a_number + "0,8."},
      {"1e-3,5", "censored fraction", {}, not_a_number + "1e-3,5."},
      {"2,5", "inverse solutions", {}, not_a_number + "2,5."},
      {"2.5", "inverse solutions", {}, "Expected an integer, found 2.5."},
      {"1,5", "print frequency", {}, not_a_number + "1,5."},
      {"2.5", "print frequency", {}, "Expected an integer, found 2.5."},
      {"2,3", "printed cells", {}, not_a_number + "2,3."},
      {"2.5", "printed cells", {}, "Expected an integer, found 2.5."},
      {"1.8e3", "transport time step", 3600},
  };
  expect_words(words);
}

// Each is run as a count: a fraction or a value out of range would run another one than was meant.
TEST(Numbers, WholeNumbersOutOfRangeOrWithAFractionAreRefused) {
  // Used for words with a fractional part and for "many", which gets the integer message although
  // it is no number at all.
  const std::string fraction = "Expected an integer, found ";
  // Tests the limits from both sides where it can: a Runge-Kutta order of 0 or 7 is refused and 6
  // is taken, and 0 is a valid number of shifts but not a valid dump frequency. Size fails in two
  // ways. 1e400 does not fit a double and is reported as no number, whereas 1e30 is a valid double
  // far beyond the integer range and gets the message about the allowed integers.
  const Word words[] = {
      {"2.5", "shifts", {}, fraction + "2.5."},
      {"2,5", "shifts", {}, "Expected a number, found 2,5."},
      {"1e400", "shifts", {}, "Expected a number, found 1e400."},
      {"many", "shifts", {}, fraction + "many."},
      {"-1", "shifts", {}, "Expected an integer of 0 or more, found -1."},
      {"0", "shifts", 0},
      {"-2", "advection shifts", {}, "Expected an integer of 0 or more, found -2."},
      {"1e1", "advection shifts", 10},
      {"2.5", "dump frequency", {}, fraction + "2.5."},
      {"0", "dump frequency", {}, "Expected an integer of 1 or more, found 0."},
      {"1e1", "dump frequency", 10},
      {"-1", "restart shift", {}, "Expected an integer of 1 or more, found -1."},
      {"0", "restart shift", {}, "Expected an integer of 1 or more, found 0."},
      {"1e400", "restart shift", {}, "Expected a number, found 1e400."},
      {"5", "restart shift", 5},
      {"2.5", "runge-kutta order", {}, fraction + "2.5."},
      {"0", "runge-kutta order", {}, "Expected an integer from 1 to 6, found 0."},
      {"7", "runge-kutta order", {}, "Expected an integer from 1 to 6, found 7."},
      {"6", "runge-kutta order", 6},
      {"2.5", "bad steps", {}, fraction + "2.5."},
      {"1e30", "bad steps", {}, "Expected an integer of 0 or more, found 1e30."},
      {"-1", "bad steps", {}, "Expected an integer of 0 or more, found -1."},
      {"1e3", "bad steps", 1000},
      {"4.5", "stiff order", {}, fraction + "4.5."},
      {"6", "stiff order", {}, "Expected an integer from 1 to 5, found 6."},
      {"1", "stiff order", 1},
      {"99.9", "stiff steps", {}, fraction + "99.9."},
      {"0", "stiff steps", {}, "Expected an integer of 1 or more, found 0."},
      {"2e2", "stiff steps", 200},
  };
  expect_words(words);
}

}  // namespace
}  // namespace lumivo::testing
