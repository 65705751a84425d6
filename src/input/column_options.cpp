/*
 * Supplies the option actions and checks for calculations over a column of cells: output
 * frequency, cell lists, times and cell counts. The actions keep references to their targets,
 * which must outlive them.
 */
#include "input/column_options.h"

#include "input/values.h"

namespace lumivo {

Action set_frequency(int& modulus, CellOutput output) {
  constexpr int FALLBACK_FREQUENCY = 1000;
  return [&modulus, output](Reader& reader) {
    // A missing number keeps the old value, which is tested too. An entry of 0 gives 1000 and a
    // warning.
    modulus = option_integer(reader).value_or(modulus);
    if (modulus > 0) return;
    modulus = FALLBACK_FREQUENCY;
    reader.warning("%s frequency must be greater than 0. Frequency set to %d.",
                   output == CellOutput::print ? "Print" : "Punch", modulus);
  };
}

Action append_cells(CellList& cells) {
  return [&cells](Reader& reader) {
    // Created once, so that repeated options add to the same list.
    if (!cells) cells.emplace();
    read_list_ints_range(reader, Sign::positive, *cells);
  };
}

// No list means all cells. For 5 cells and a list of 2, 5 and 7, flags 1 and 4 are set and 7 draws
// a warning.
std::vector<bool> flag_cells(Reader& reader, const CellList& cells, int count, CellOutput output) {
  std::vector<bool> flags(count, !cells);
  if (!cells) return flags;
  for (const int cell : *cells) {
    if (cell >= 1 && cell <= count) {
      flags[cell - 1] = true;
    } else {
      reader.warning("Cell number for %s is out of range, %d. Request ignored.",
                     output == CellOutput::print ? "print" : "punch", cell);
    }
  }
  return flags;
}

void read_time(Reader& reader, double& target) {
  const std::optional<double> time = option_number(reader);
  if (!time) return;
  // The clock would run backwards.
  if (*time < 0) {
    return reader.line_error("Expecting a time of 0 or more for -%s.", reader.option_name);
  }
  target = *time;
  // Any other unit would be taken for seconds, and give another time than was meant.
  const Token unit = reader.peek();
  // The unit is consumed only if it is known; a token that is no name is left for the next read.
  if (is_unit_of_seconds(unit.text)) {
    reader.token();
  } else if (unit.is_name()) {
    reader.line_error("Unknown unit of time for -%s, %s; times are in seconds.", reader.option_name,
                      unit.text);
  }
}

bool check_cell_count(Reader& reader, long long count, std::string_view block) {
  if (count >= 0 && count <= MAX_ENTITIES) return true;
  reader.error("Number of cells in %s keyword is negative or greater than %d.", block,
               MAX_ENTITIES);
  return false;
}

}  // namespace lumivo
