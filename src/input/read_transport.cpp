/*
 * Reads a TRANSPORT block into the store's Column. Single settings are written to the column as
 * their options are met, while lists of cells, lengths, dispersivities and porosities, and the
 * name of the dump file, gather in a TransportBlock that finish_transport_block receives after the
 * last line. Some lists may run on over the data lines that follow their option, and the table
 * says which. Many handlers put a default in place of a missing or refused value, so reading goes
 * on after an error or warning.
 */
#include "input/blocks.h"
#include "input/column_options.h"
#include "input/entity_header.h"
#include "input/transport_block.h"

namespace lumivo {
namespace {

// Leaves out words of another class before to_int sees them, so a name is never taken for a
// number.
std::optional<int> as_integer(const Token& word) {
  return word.type == TokenClass::digit ? to_int(word.text) : std::nullopt;
}

/// Takes a word, and stores it if it is a number.
void take_number(Reader& reader, double& target) {
  target = option_number(reader).value_or(target);
}

/// One of a row of numbers, with the error for a word that stands in its place.
struct Field {
  // A reference, so read_fields writes straight into the member named in the row. The rows are
  // built inside the call and must not be kept beyond it.
  double& target;
  std::string_view error;
};

// Decides what the end of the line means within a row: optional stops without a message, required
// reports the field that is missing.
enum class Fields { optional, required };

/// Answers whether all were read. The first that fails ends the row.
bool read_fields(Reader& reader, Fields presence, std::initializer_list<Field> fields) {
  // Fields are stored one at a time, so those before a failing one keep their new values.
  for (const Field& field : fields) {
    if (presence == Fields::optional && reader.at_end()) return false;
    const std::optional<double> value = reader.number();
    if (!value) {
      // The text is passed as an argument, which keeps any percent sign in it from being read as a
      // format.
      reader.error("%s", field.error);
      return false;
    }
    field.target = *value;
  }
  return true;
}

// Takes a count and perhaps a direction. "-shifts 10 -1" stores 10 and casts -1 to a
// FlowDirection, so the values of that enum have to match the numbers accepted here. A refused
// direction becomes forward, and a line that ends after the count leaves the direction as it was.
void read_shifts(Reader& reader) {
  Column& column = reader.store.column;
  if (reader.at_end()) {
    reader.warning("Expected the number of shifts. One shift is assumed.");
    column.count_shifts = 1;
    return;
  }
  column.count_shifts = option_count(reader, 0).value_or(1);

  if (reader.at_end()) return;
  const std::optional<int> direction = as_integer(reader.token());
  if (direction && *direction >= -1 && *direction <= 1) {
    column.ishift = static_cast<FlowDirection>(*direction);
  } else {
    reader.error("Expected shift direction, -1, 0, 1. Use -direction instead.");
    column.ishift = FlowDirection::forward;
  }
}

// Goes by the first letter, with d and n both meaning no flow. It sets the same member as the
// second word of -shifts, so the later of the two wins. An unknown word leaves the direction
// alone.
void read_direction(Reader& reader) {
  FlowDirection& ishift = reader.store.column.ishift;
  switch (reader.token().initial()) {
    case 'f': ishift = FlowDirection::forward; break;
    case 'b': ishift = FlowDirection::back; break;
    case 'd':
    case 'n': ishift = FlowDirection::none; break;
    default: reader.error("Expected flow direction to be 'forward', 'back', or 'no_flow'.");
  }
}

void read_boundary_condition(Reader& reader, BoundaryCondition& end) {
  const Token word = reader.token();
  const std::string name = str_tolower(word.text);
  if (word.type == TokenClass::digit) {
    // An unreadable number becomes 0 and fails the range test. The cast relies on the enum
    // numbering constant, closed and flux as 1, 2 and 3.
    if (const int code = to_int(word.text).value_or(0); code >= 1 && code <= 3) {
      end = static_cast<BoundaryCondition>(code);
    } else {
      reader.error(
          "Expected boundary condition to be 'constant' (1), 'closed' (2) , or 'flux' (3).");
    }
  } else if (name.starts_with("co")) {
    end = BoundaryCondition::constant;
  } else if (name.starts_with("cl")) {
    end = BoundaryCondition::closed;
  } else if (name.starts_with('f') || name.empty()) {
    end = BoundaryCondition::flux;
  } else {
    reader.error("Expected boundary condition to be 'constant', 'closed', or 'flux'.");
  }
}

void read_boundary_conditions(Reader& reader) {
  read_boundary_condition(reader, reader.store.column.bcon_first);
  read_boundary_condition(reader, reader.store.column.bcon_last);
}

void read_time_step(Reader& reader) {
  Column& column = reader.store.column;
  read_time(reader, column.timest);
  take_number(reader, column.mcd_substeps);
  // Tested even if no factor was given, so the column never leaves here with fewer than one
  // substep. "-timest 3600 0.5" ends with a factor of 1 and a warning.
  if (column.mcd_substeps < 1) {
    column.mcd_substeps = 1;
    reader.warning("Substep factor in MCD must be >= 1.0\nmcd_substeps = 1.0 assumed.");
  }
}

void read_thermal_diffusion(Reader& reader) {
  Column& column = reader.store.column;
  take_number(reader, column.tempr);
  // The floor is applied before the second number is read, so "-tempr 0.5 1e-6" gives a factor of
  // 1 and still stores 1e-6 as heat_diffc.
  if (column.tempr < 1) {
    column.tempr = 1;
    reader.warning(
        "Temperature retardation factor < 1 is not possible.\n"
        "Temperature retardation factor = 1 assumed.");
  }
  take_number(reader, column.heat_diffc);
}

// Accepts nothing, the number of layers alone, or the layers with the three values behind them.
// Once a second word stands on the line, the whole row is required: "-stagnant 1 6.8e-6 0.3"
// reports the immobile porosity, although the first two values are stored.
void read_stagnant(Reader& reader) {
  if (reader.at_end()) return;
  StagData& stagnant = reader.store.column.stag_data;
  const std::optional<int> layers = reader.integer();
  if (!layers || *layers < 0) return reader.error("Expecting number of stagnant layers.");
  stagnant.count_stag = *layers;

  if (reader.at_end()) return;
  read_fields(reader, Fields::required,
              {{stagnant.exch_f, "Expecting exchange factor for stagnant layers."},
               {stagnant.th_m, "Expecting porosity in the mobile zone."},
               {stagnant.th_im, "Expecting porosity in the immobile zone."}});
}

// Takes the word even when it is refused, so the numbers behind the flag are still read in their
// places. The flag then keeps its old value.
void read_diffusion_flag(Reader& reader, bool& flag, std::string_view kind) {
  const char first = reader.token().initial();
  if (first == 't' || first == 'f') {
    flag = first == 't';
  } else {
    reader.error("Expected %s diffusion flag: 'true' or 'false'.", kind);
  }
}

void read_multi_d(Reader& reader) {
  Column& column = reader.store.column;
  read_diffusion_flag(reader, column.multi_Dflag, "multicomponent");
  // Defaults are put back before the row is read, so a short row does not mix with values from an
  // earlier block. "-multi_d true 2e-9 0.4" gives 2e-9 and 0.4, with a limit of 0 and an exponent
  // of 1.
  column.default_Dw = 1e-9;
  column.multi_Dpor = 0.3;
  column.multi_Dpor_lim = 0;
  column.multi_Dn = 1;
  const bool complete =
      read_fields(reader, Fields::optional,
                  {{column.default_Dw,
                    "Expected default species diffusion coefficient in water at 25oC, m2/s."},
                   {column.multi_Dpor, "Expected porosity to calculate diffusion coefficient."},
                   {column.multi_Dpor_lim, "Expected porosity limit for diffusive transport."},
                   {column.multi_Dn,
                    "Expected exponent for porosity reduction of diffusion coefficient "
                    "(Dp = Dw * (por)^n)."}});
  if (complete) reader.end_continuation();
}

// Works like read_multi_d: the flag first, then defaults of 0.1, 0 and 100 that the numbers
// present replace in order.
void read_interlayer_d(Reader& reader) {
  Column& column = reader.store.column;
  read_diffusion_flag(reader, column.interlayer_Dflag, "interlayer");
  column.interlayer_Dpor = 0.1;
  column.interlayer_Dpor_lim = 0;
  column.interlayer_tortf = 100;
  const bool complete = read_fields(
      reader, Fields::optional,
      {{column.interlayer_Dpor, "Expected interlayer porosity."},
       {column.interlayer_Dpor_lim, "Expected interlayer porosity limit for diffusive transport."},
       {column.interlayer_tortf, "Expected interlayer tortuosity factor (Dp = Dw /t_f)."}});
  if (complete) reader.end_continuation();
}

// The action holds a reference to the list and a view of the text, so both must outlive the option
// table. Here the list belongs to the caller's TransportBlock and the text is a literal.
Action append_numbers(std::vector<double>& values, std::string_view what) {
  return [&values, what](Reader& reader) {
    if (!read_number_list(reader, values)) reader.error("Reading %s in TRANSPORT keyword.\n", what);
  };
}

Action set_dump_file(std::string& file) {
  return [&file](Reader& reader) {
    reader.store.column.dump_in = true;
    // Takes the whole remainder of the line instead of one word, so a file name may contain
    // blanks.
    const std::string_view name = string_trim(reader.rest);
    file = name.empty() ? DEFAULT_DUMP_FILE : name;
  };
}

void read_dump_frequency(Reader& reader) {
  const bool given = !reader.at_end();
  if (!given) reader.warning("Expected integer value for dump_frequency.");
  reader.store.column.dump_in = true;
  // A missing frequency and one that option_count gives no value for both come out as 0.
  reader.store.column.dump_modulus = given ? option_count(reader, 1).value_or(0) : 0;
}

void read_dump_restart(Reader& reader) {
  const bool given = !reader.at_end();
  if (!given) reader.warning("Expected shift number to start calculations, 1 will be used.");
  reader.store.column.dump_in = true;
  // Falls back to 1, the value that read_transport sets at the start of the block.
  reader.store.column.transport_start = given ? option_count(reader, 1).value_or(1) : 1;
}

/// A value as a program PUTs it, with its subscripts, so that a dump gives back what programs
/// put aside.
void read_put(Reader& reader) {
  // The value stands first and the subscripts follow: "-put 3.5 1 2" stores 3.5 under the key {1,
  // 2}, and "-put 3.5" stores it under an empty key.
  const std::optional<double> value = reader.number();
  bool read = value.has_value();
  std::vector<int> subscripts;
  while (read && !reader.at_end()) {
    const std::optional<int> subscript = as_integer(reader.token());
    read = subscript.has_value();
    if (read) subscripts.push_back(*subscript);
  }
  if (!read) return reader.line_error("Expected a value and its integer subscripts for -put.");
  // Reached only when the whole line was good, so a bad subscript stores nothing. Equal subscripts
  // replace the earlier value.
  reader.store.save_values[subscripts] = *value;
}

void read_transport_options(Reader& reader, TransportBlock& block) {
  Column& column = reader.store.column;
  // CONTINUES lets the data lines that follow add to the option's list, whereas UNCHANGED leaves
  // alone whatever list is being continued.
  constexpr Continuation CONTINUES = Continuation::continues;
  constexpr Continuation UNCHANGED = Continuation::unchanged;
  const Options options = {
      {"cells", set_int(column.count_cells)},
      {"shifts", read_shifts},
      {"print", append_cells(block.print_cells), CONTINUES},
      {"selected_output", set_frequency(column.punch_modulus, CellOutput::punch)},
      {"bcond", read_boundary_conditions},
      {"timest", read_time_step},
      {"diffc", set_number(column.diffc)},
      {"tempr", read_thermal_diffusion},
      {"length", append_numbers(block.lengths, "lengths"), CONTINUES},
      {"disp", append_numbers(block.dispersivities, "dispersivities"), CONTINUES},
      {"punch", append_cells(block.punch_cells), CONTINUES},
      {"stagnant", read_stagnant},
      {"bc", same_as("bcond")},
      {"boundary_conditions", same_as("bcond")},
      {"time_step", same_as("timest")},
      {"temp_retardation_factor", same_as("tempr")},
      {"diffusion_coefficient", same_as("diffc")},
      {"dispersivity", same_as("disp")},
      {"direction", read_direction},
      {"temperature_retardation_factor", same_as("tempr")},
      {"print_cells", same_as("print")},
      {"selected_cells", same_as("punch")},
      {"flow_direction", same_as("direction")},
      {"flow", same_as("direction")},
      {"lengths", same_as("length")},
      {"dispersivities", same_as("disp")},
      {"dump", set_dump_file(block.dump_file)},
      {"output", set_frequency(column.print_modulus, CellOutput::print)},
      {"output_frequency", same_as("output")},
      {"selected_output_frequency", same_as("selected_output")},
      {"punch_cells", same_as("punch")},
      {"dump_frequency", read_dump_frequency},
      {"dump_restart", read_dump_restart},
      {"punch_frequency", same_as("selected_output")},
      {"print_frequency", same_as("output")},
      {"correct_disp", set_switch(column.correct_disp)},
      {"initial_time", set_number(reader.store.progress.initial_total_time)},
      {"warning", set_switch(column.transport_warnings), UNCHANGED},
      {"warnings", same_as("warning")},
      {"thermal_diffusion", same_as("tempr")},
      // These end a list only when all their numbers are given.
      {"multi_d", read_multi_d, UNCHANGED},
      {"interlayer_d", read_interlayer_d, UNCHANGED},
      {"porosities", append_numbers(block.porosities, "porosities"), CONTINUES},
      {"put", read_put},
  };
  read_options(reader, "TRANSPORT", options);
}

}  // namespace

void read_transport(Reader& reader) {
  read_number_description(reader);
  reader.store.use.trans_in = true;
  Column& column = reader.store.column;
  // Set afresh for each block, so a -dump_restart in one block does not carry over to the next.
  column.transport_start = 1;

  TransportBlock block;
  // The old number of cells has to be saved before the options are read, because -cells overwrites
  // it. If a first block had 40 cells and the second asks for 20, former_cells is 40 and
  // count_cells becomes 20.
  if (++column.simul_tr > 1) block.former_cells = column.count_cells;
  read_transport_options(reader, block);
  finish_transport_block(reader, block);
}

}  // namespace lumivo
