/*
 * Reads one numbered solution. The header selects the entry in the store, `start_solution`
 * prepares it, and the lines of the block then either set a property or add an isotope or a total.
 * `finish_solution` has to run last, after every line has had its effect.
 */
#include "input/blocks.h"
#include "input/entity_header.h"
#include "input/options.h"
#include "input/solution_lines.h"

namespace lumivo {
namespace {

void read_temperature(Reader& reader, Solution& solution) {
  // Without a number this returns to the built-in default, not to a temperature set earlier in the
  // block.
  solution.tc = option_number(reader).value_or(SolutionDefaults().tc);
}

void read_isotope(Reader& reader, Solution& solution) {
  if (!expect_isotope_name(reader)) return;
  std::optional<Isotope> isotope = read_isotope_name(reader);
  // The tests run left to right and stop at the first failure, so an isotope is stored only when
  // its name, ratio and uncertainty have all been accepted.
  if (isotope && read_isotope_ratio(reader, *isotope) &&
      read_isotope_uncertainty(reader, isotope->ratio_uncertainty)) {
    solution.isotopes.push_back(*isotope);
  }
}

void read_data_line(Reader& reader, Solution& solution) {
  // Isotope names begin with their mass number, as in `13C`, so a leading digit tells them from
  // the name of an element.
  if (reader.peek().type == TokenClass::digit) {
    read_isotope(reader, solution);
  } else {
    read_total(reader, solution);
  }
}

}  // namespace

void read_solution(Reader& reader) {
  Store& store = reader.store;
  Solution& solution = define_entity(reader, store.entities.solution, store.use.solution);
  start_solution(store.db, solution, {});
  const Options options = {
      {"temp", into(solution, read_temperature)},
      {"temperature", same_as("temp")},
      {"dens", set_number(solution.density)},
      {"density", same_as("dens")},
      {"units", into(solution.units, read_units)},
      {"redox", into(solution, read_default_couple)},
      {"ph", into(solution, read_ph)},
      {"pe", into(solution, read_pe)},
      {"unit", same_as("units")},
      {"isotope", into(solution, read_isotope)},
      {"water", into(solution, read_water)},
  };
  read_options(reader, "SOLUTION", options, into(solution, read_data_line));
  finish_solution(reader, solution);
}

}  // namespace lumivo
