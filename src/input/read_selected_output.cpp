/*
 * Reads the settings for the selected-output file: its name, the lists of items to print and the
 * switches for the standard columns. read_selected_output first empties the lists, then lets the
 * option table fill the PunchSettings in the store, and last opens the default file if no name has
 * been given. The switches are not reset between blocks, so a later block changes just those it
 * mentions.
 */
#include <algorithm>

#include "input/blocks.h"
#include "input/options.h"

namespace lumivo {
namespace {

constexpr std::string_view DEFAULT_FILE = "selected.out";
// An upper bound on the convergence tolerance, applied when high precision is switched on.
constexpr double HIGH_PRECISION_TOLERANCE = 1e-12;

using Columns = std::vector<PunchItem>;

// Takes names without checking their first letter, unlike the element and species readers. The
// loop relies on reader.name() to use up a word each time.
void read_any_names(Reader& reader, Columns& columns) {
  while (!reader.at_end()) columns.push_back({reader.name()});
}

void read_elements(Reader& reader, Columns& columns) {
  while (const Token word = reader.token()) {
    if (word.type == TokenClass::upper) {
      columns.push_back({reader.intern(word.text)});
    } else {
      // The word is skipped and the rest of the line is still read: "Ca mg Na" gives Ca and Na,
      // with one warning.
      reader.warning("Expected element name to begin with upper case letter.");
    }
  }
}

void read_species(Reader& reader, Columns& columns) {
  while (const Token word = reader.token()) {
    // The bracket lets through species whose formula begins with a group, such as (UO2)2(OH)2+2.
    if (word.type == TokenClass::upper || word.text.starts_with('(')) {
      columns.push_back({reader.intern(word.text)});
    } else {
      reader.warning("Expected species name to begin with upper case letter.");
    }
  }
}

// Reports a failure itself; the result lets the caller record whether the file is open.
bool open_file(Reader& reader, std::string_view name) {
  const bool opened = reader.msg.output_open(OutputKind::selected_output, name);
  if (!opened) reader.error("Can't open file, %s.", name);
  return opened;
}

void read_file(Reader& reader, PunchSettings& punch) {
  // The whole rest of the line is the name, so a file name may contain spaces. An empty name
  // changes nothing and leaves the default file possible.
  const std::string_view name = string_trim(reader.rest);
  if (name.empty()) return;
  // Set before the file is opened, so a name that cannot be opened gives an error and no fallback
  // to the default file.
  punch.have_punch_name = true;
  open_file(reader, name);
}

// Sets the standard columns all at once, so the order of options matters: reset false and then ph
// true prints pH, while the reverse order turns it off again. The name lists and the inverse,
// user_punch and high_precision switches are not touched.
void reset_identifiers(Reader& reader, PunchSettings& punch) {
  const bool on = reader.true_false();
  punch.sim = punch.state = punch.soln = punch.dist = punch.time = punch.step = punch.rxn = on;
  punch.temp = punch.ph = punch.pe = punch.alk = punch.mu = punch.water = on;
  punch.charge_balance = punch.percent_error = on;
}

void read_high_precision(Reader& reader, PunchSettings& punch) {
  punch.high_precision = reader.true_false();
  double& tolerance = reader.store.knobs.convergence_tolerance;
  // Taking the minimum can only tighten the tolerance: 1e-8 becomes 1e-12, while 1e-15 stays.
  // Switching high precision off leaves the tolerance as it is.
  if (punch.high_precision) tolerance = std::min(tolerance, HIGH_PRECISION_TOLERANCE);
}

void read_punch_options(Reader& reader, PunchSettings& punch) {
  // Given with every handler in the table except that of file, which takes the rest of its line as
  // one name.
  constexpr Continuation CONTINUES = Continuation::continues;
  const Options options = {
      {"file", into(punch, read_file)},
      {"totals", into(punch.totals, read_elements), CONTINUES},
      {"molalities", into(punch.molalities, read_species), CONTINUES},
      {"activities", into(punch.activities, read_species), CONTINUES},
      {"pure_phases", into(punch.pure_phases, read_any_names), CONTINUES},
      {"si", into(punch.si, read_any_names), CONTINUES},
      {"saturation_indices", same_as("si")},
      {"gases", into(punch.gases, read_any_names), CONTINUES},
      {"equilibrium_phases", same_as("pure_phases")},
      {"equilibria", same_as("pure_phases")},
      {"equilibrium", same_as("pure_phases")},
      {"pure", same_as("pure_phases")},
      {"inverse", set_switch(punch.inverse), CONTINUES},
      {"kinetic_reactants", into(punch.kinetics, read_any_names), CONTINUES},
      {"kinetics", same_as("kinetic_reactants")},
      {"solid_solutions", into(punch.s_s, read_any_names), CONTINUES},
      {"inverse_modeling", same_as("inverse")},
      {"reset", into(punch, reset_identifiers), CONTINUES},
      {"simulation", set_switch(punch.sim), CONTINUES},
      {"sim", same_as("simulation")},
      {"state", set_switch(punch.state), CONTINUES},
      {"solution", set_switch(punch.soln), CONTINUES},
      {"soln", same_as("solution")},
      {"distance", set_switch(punch.dist), CONTINUES},
      {"dist", same_as("distance")},
      {"time", set_switch(punch.time), CONTINUES},
      {"step", set_switch(punch.step), CONTINUES},
      {"reaction", set_switch(punch.rxn), CONTINUES},
      {"rxn", same_as("reaction")},
      {"temperature", set_switch(punch.temp), CONTINUES},
      {"temp", same_as("temperature")},
      {"ph", set_switch(punch.ph), CONTINUES},
      {"pe", set_switch(punch.pe), CONTINUES},
      {"alkalinity", set_switch(punch.alk), CONTINUES},
      {"alk", same_as("alkalinity")},
      {"ionic_strength", set_switch(punch.mu), CONTINUES},
      {"mu", same_as("ionic_strength")},
      {"water", set_switch(punch.water), CONTINUES},
      {"high_precision", into(punch, read_high_precision), CONTINUES},
      {"user_punch", set_switch(punch.user_punch), CONTINUES},
      {"mol", same_as("molalities")},
      {"kin", same_as("kinetic_reactants")},
      {"charge_balance", set_switch(punch.charge_balance), CONTINUES},
      {"percent_error", set_switch(punch.percent_error), CONTINUES},
      {"selected_out", set_switch(reader.store.pr.selected_output), CONTINUES},
      {"selected_output", same_as("selected_out")},
      {"isotopes", into(punch.isotopes, read_elements), CONTINUES},
      {"calculate_values", into(punch.calculate_values, read_any_names), CONTINUES},
      {"equilibrium_phase", same_as("pure_phases")},
  };
  read_options(reader, "SELECTED_OUTPUT", options);
}

}  // namespace

void read_selected_output(Reader& reader) {
  PunchSettings& punch = reader.store.punch;
  punch.in = true;
  punch.new_def = true;
  // The readers append to these lists, so without clearing them the items of an earlier block
  // would be printed as well.
  for (Columns* columns :
       {&punch.totals, &punch.molalities, &punch.activities, &punch.pure_phases, &punch.si,
        &punch.gases, &punch.s_s, &punch.kinetics, &punch.isotopes, &punch.calculate_values}) {
    columns->clear();
  }

  read_punch_options(reader, punch);

  // Opening the file again would lose the rows of earlier simulations.
  if (!punch.have_punch_name && !punch.default_file_open) {
    // Stores the result of the attempt, so a failed opening is tried again by the next block,
    // while a successful one is not repeated.
    punch.default_file_open = open_file(reader, DEFAULT_FILE);
  }
}

}  // namespace lumivo
