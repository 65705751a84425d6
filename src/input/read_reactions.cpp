/*
 * Reads three blocks line by line into an entity obtained from define_entity. Mixes collect pairs
 * of solution number and fraction, while reactions and temperatures fill a StepList with values
 * and, optionally, a number of equal divisions. The values add up over the lines of a block until
 * a division count is set, after which further step lines are refused. Step lists left empty get a
 * single default value at the end of the block.
 */
#include "input/blocks.h"
#include "input/entity_header.h"
#include "input/units.h"
#include "store/constants.h"

// MIX, REACTION and REACTION_TEMPERATURE: the entities without options.
namespace lumivo {
namespace {

void read_mix_line(Reader& reader, Mix& mix) {
  const Token first = reader.token();
  const std::optional<int> n_solution = to_int(first.text);
  // Being a digit token is not enough, since the word must also convert to an int; a line without
  // both numbers adds no component.
  if (first.type != TokenClass::digit || !n_solution) {
    return reader.line_error("Expected a solution number in mix input.");
  }
  const std::optional<double> fraction = reader.number();
  if (!fraction) return reader.line_error("Expected a mixing fraction.");
  mix.comps.push_back({*n_solution, *fraction});
}

/// The count of "in n steps", when it is a positive one.
bool read_divisions(Reader& reader, StepList& steps) {
  const std::optional<double> number = find_number(reader);
  // A missing number, or one that whole_number refuses, becomes 0 and so fails in the same way as
  // a count of 0 or less. On failure the divisions stay unchanged.
  const int count = number ? whole_number(*number).value_or(0) : 0;
  if (count > 0) steps.divisions = count;
  return count > 0;
}

/// Takes the next word if it is a unit; answers false when that unit is not one of moles.
bool read_reaction_units(Reader& reader, Irrev& irrev) {
  const std::string_view word = reader.peek().text;
  // The word is parsed as a concentration, so mmol is tried as mmol/l and the "/l" is taken off
  // again. A word that is no unit, such as "in", is only peeked at and stays for read_divisions.
  std::optional<std::string> units = parse_units(std::string(word) + "/l");
  if (!units) return true;
  replace("/l", "", *units);
  if (!contains(*units, "Mol")) {
    reader.error("Units of steps not in moles, %s.", word);
    return false;
  }
  irrev.units = reader.intern(*units);
  reader.token();
  return true;
}

/// amounts [unit] [in n steps]
void read_reaction_steps(Reader& reader, Irrev& irrev) {
  static constexpr char ONE_AMOUNT_ONLY[] =
      "To define equal increments, only one reaction increment should be defined.";
  StepList& steps = irrev.steps;
  if (steps.divisions > 0) return reader.line_error(ONE_AMOUNT_ONLY);

  read_step_values(reader, steps,
                   "Format error in multiple, equal REACTION steps.\n"
                   "Correct is (for example): 0.2 4*0.1 2*0.5 0.3\n");
  if (!read_reaction_units(reader, irrev) || reader.at_end()) return;
  // The size includes amounts from earlier lines. "1 in 4 steps" is accepted as the first line,
  // but "1 2 in 4 steps" is not, as it leaves open which amount to divide.
  if (steps.values.size() != 1) return reader.error(ONE_AMOUNT_ONLY);
  if (!read_divisions(reader, steps)) {
    reader.line_error("Expecting positive number for number of equal increments to add.");
  }
}

/// temperatures [in n steps]
void read_temperatures(Reader& reader, StepList& steps) {
  static constexpr char TWO_TEMPERATURES_ONLY[] =
      "To define equal increments, exactly two temperatures should be defined.";
  if (steps.divisions > 0) return reader.line_error(TWO_TEMPERATURES_ONLY);

  for (const double tc : read_list_doubles(reader)) steps.values.push_back(tc);
  if (reader.at_end()) return;
  // The two values are the ends of the range, as in "10 50 in 5 steps"; they may also come from
  // two successive lines.
  if (steps.values.size() != 2) return reader.line_error(TWO_TEMPERATURES_ONLY);
  if (!read_divisions(reader, steps)) {
    reader.line_error("Expecting positive number for calculation of temperature increments.");
  }
}

}  // namespace

void read_mix(Reader& reader) {
  Mix& mix = define_entity(reader, reader.store.entities.mix, reader.store.use.mix);
  while (reader.next_line()) read_mix_line(reader, mix);
  // Also reached when every line was refused, in which case this error follows those of the lines.
  if (mix.comps.empty()) {
    reader.error("Must define at least one solution number and mixing fraction for MIX input.");
  }
}

void read_reaction(Reader& reader) {
  Irrev& irrev = define_entity(reader, reader.store.entities.irrev, reader.store.use.irrev);
  // Set before the lines are read, so that a unit given on a step line overrides it.
  irrev.units = reader.intern("Mol");
  while (reader.next_line()) {
    // The first word alone decides what the line holds; it is only peeked at, so the chosen reader
    // still sees it.
    if (starts_like_formula(reader.peek().text)) {
      read_name_coefs(reader, irrev.list);
    } else {
      read_reaction_steps(reader, irrev);
    }
  }
  if (irrev.steps.values.empty()) irrev.steps.values = {1};
}

void read_reaction_temperature(Reader& reader) {
  Store& store = reader.store;
  StepList& steps = define_entity(reader, store.entities.temperature, store.use.temperature).t;
  while (reader.next_line()) read_temperatures(reader, steps);
  if (steps.values.empty()) steps.values = {DEFAULT_CELSIUS};
}

}  // namespace lumivo
