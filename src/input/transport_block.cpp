/*
 * Completes the column after a TRANSPORT block has been read. The cell count is settled first,
 * because it sets how many rows the later steps index; lengths follow, and the cell positions are
 * computed from them. Then come dispersivities, output selections, porosities and the checks that
 * compare one setting with another. The steps share the column in the reader's store, where values
 * from an earlier block can carry over when they are not given again. Apart from a bad cell count,
 * a reported problem does not end the sequence, so one block can report several.
 */
#include "input/transport_block.h"

#include <algorithm>
#include <span>

#include "input/column_options.h"
#include "store/headings.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

// Mobile cells fill the front of the rows. The rows must already be resized to the settled count,
// or the span would reach past their end.
std::span<CellData> mobile_rows(Column& column) {
  return std::span(column.cell_data).first(column.count_cells);
}

std::span<CellData> rows_in_use(Column& column) {
  return std::span(column.cell_data).first(column.rows_in_use());
}

/// Settles the number of cells; answers false when no column can be made of what was read.
bool settle_cell_count(Reader& reader, const TransportBlock& block, Column& column) {
  if (!check_cell_count(reader, column.count_cells, "TRANSPORT")) return false;
  // A longer list raises the count, and a shorter one never lowers it: 3 cells with 5 lengths and
  // 4 dispersivities become 5. If both lists are equally long, the message names the lengths.
  const int n = std::max({column.count_cells, isize(block.lengths), isize(block.dispersivities)});
  if (n > column.count_cells && n == isize(block.lengths)) {
    reader.warning("Number of cells is increased to number of 'lengths' %d.", n);
  } else if (n > column.count_cells) {
    reader.warning("Number of cells is increased to number of dispersivities %d.", n);
  }
  column.count_cells = n;
  if (n == 0) {
    reader.error("Expected at least one cell in TRANSPORT keyword.");
    return false;
  }
  // Each stagnant layer adds n cells, so 10 cells with 2 layers are checked as 30. The 1LL makes
  // the product a long long, which keeps it from overflowing int before it is checked.
  return check_cell_count(reader, (column.stag_data.count_stag + 1LL) * n, "TRANSPORT");
}

/// A property that each mobile cell takes from a list.
struct CellProperty {
  // The member pointer lets one loop in fill_property serve both properties.
  double CellData::*field;
  double assumed;
  std::string_view none_read;
  std::string_view plural;
};

constexpr CellProperty LENGTH = {
    &CellData::length, 1.0, "No cell-lengths were read; length = 1 m assumed.", "Cell-lengths"};
constexpr CellProperty DISPERSIVITY = {
    &CellData::disp, 0.0, "No dispersivities were read; disp = 0 assumed.", "Dispersivities"};

void fill_property(Reader& reader, const CellProperty& property, const std::vector<double>& values,
                   int former_cells) {
  Column& column = reader.store.column;
  const int count_read = isize(values);
  if (count_read == 0) {
    // Without a list, the values of the former block stay if it had at least as many cells. If
    // there are more cells now, all of them get the assumed value, including those that had one
    // before.
    if (former_cells >= column.count_cells) return;
    reader.warning("%s", property.none_read);
  } else if (count_read < column.count_cells) {
    reader.warning("%s were read for %d cells. Last value is used till cell %d.", property.plural,
                   count_read, column.count_cells);
  }
  for (int i = 0; i < column.count_cells; ++i) {
    // Values 1 and 2 read for 4 cells give 1, 2, 2, 2.
    column.cell_data[i].*property.field =
        count_read == 0 ? property.assumed : values[std::min(i, count_read - 1)];
  }
}

// Needs the lengths in place and at least one cell. Lengths 1, 2 and 1 give midpoints 0.5, 2 and
// 3.5.
void place_cells(Column& column) {
  std::vector<CellData>& rows = column.cell_data;
  const int n = column.count_cells;
  rows[0].mid_cell_x = rows[0].length / 2;
  for (int i = 1; i < n; ++i) {
    rows[i].mid_cell_x = rows[i - 1].mid_cell_x + (rows[i - 1].length + rows[i].length) / 2;
  }
  // The row behind the last mobile cell gets a position as well, one whole length further on (4.5
  // in the example), so at least n + 1 rows must exist.
  rows[n].mid_cell_x = rows[n - 1].mid_cell_x + rows[n - 1].length;
  for (int layer = 1; layer <= column.stag_data.count_stag; ++layer) {
    for (int cell = 1; cell <= n; ++cell) {
      // Stagnant cells lie beside their mobile cell and not further along the column, so they
      // share its position.
      column.row(column.stagnant_cell(cell, layer)).mid_cell_x = column.row(cell).mid_cell_x;
    }
  }
}

/// A list stays in force until another replaces it; one that is given empty selects no cell.
void select_cells(Reader& reader, const CellList& cells, CellOutput output) {
  Column& column = reader.store.column;
  const bool print = output == CellOutput::print;
  bool& has_list = print ? column.has_print_list : column.has_punch_list;
  if (!cells && has_list) return;
  has_list = cells.has_value();

  const int count = column.rows_in_use();
  const std::vector<bool> flags = flag_cells(reader, cells, count, output);
  for (int i = 0; i < count; ++i) {
    (print ? column.cell_data[i].print : column.cell_data[i].punch) = flags[i];
  }
}

// Overwrites every row in use, so give_porosities has to run after it.
void set_porosities(Column& column) {
  column.multi_Dpor = std::max(column.multi_Dpor, MIN_POROSITY);
  column.interlayer_Dpor = std::max(column.interlayer_Dpor, MIN_POROSITY);
  for (CellData& row : rows_in_use(column)) {
    row.por = column.multi_Dpor;
    row.por_il = column.interlayer_Dpor;
  }
}

/// Porosities given row by row replace that of -multi_d, so that a dump gives back those that
/// programs changed. The rows that are not given keep it.
void give_porosities(Reader& reader, const std::vector<double>& porosities) {
  std::span<CellData> rows = rows_in_use(reader.store.column);
  if (porosities.size() > rows.size()) {
    reader.warning("Porosities were read for %d cells; only %d are in use.", isize(porosities),
                   isize(rows));
  }
  for (std::size_t i = 0; i < std::min(rows.size(), porosities.size()); ++i) {
    rows[i].por = porosities[i];
  }
}

// The tests are independent of each other, so a block with several bad values gets an error for
// each kind.
void check_divisors(Reader& reader, Column& column) {
  if (std::ranges::any_of(mobile_rows(column), [](auto& row) { return row.length <= 0; })) {
    reader.error("Cell-lengths must be greater than zero.");
  }
  const StagData& stagnant = column.stag_data;
  if (stagnant.is_first_order() && (stagnant.th_m <= 0 || stagnant.th_im <= 0)) {
    reader.error("Porosities of the mobile and immobile zone must be greater than zero.");
  }
  if (column.multi_Dflag && stagnant.count_stag > 0 && column.default_Dw <= 0) {
    reader.error("Default diffusion coefficient must be greater than zero with stagnant zones.");
  }
  if (column.interlayer_Dflag && column.interlayer_tortf <= 0) {
    reader.error("Interlayer tortuosity factor must be greater than zero.");
  }
}

void check_dump(Reader& reader, Column& column) {
  if (column.dump_modulus == 0) {
    reader.warning("Expected dump_modulus. Value of 'shifts/2' will be used.");
    // Integer division turns half of a single shift into 0, which is raised to 1; 5 shifts give 2.
    column.dump_modulus = column.count_shifts / 2 == 0 ? 1 : column.count_shifts / 2;
  }
  // A dump taken at the last shift restarts with nothing left to run.
  if (column.transport_start > column.count_shifts + 1LL) {
    reader.error("Starting shift for transport, %d, is greater than number of shifts, %d.",
                 column.transport_start, column.count_shifts);
  }
}

// Both ends are changed before the warning, so two closed ends give it just once.
void open_closed_ends(Reader& reader, Column& column) {
  bool opened = false;
  for (BoundaryCondition* end : {&column.bcon_first, &column.bcon_last}) {
    if (*end != BoundaryCondition::closed) continue;
    *end = BoundaryCondition::flux;
    opened = true;
  }
  if (!opened) return;
  reader.warning(
      "Boundary condition = 'closed' not possible with advective transport.\n"
      "\t Boundary condition = 'flux' assumed.");
}

void check_heat(Reader& reader, Column& column) {
  // A negative value counts as not given. Heat then spreads with diffc itself, and the comparisons
  // below do not apply.
  if (column.heat_diffc < 0) {
    column.heat_diffc = column.diffc;
    return;
  }
  const StagData& stagnant = column.stag_data;
  // Comes before the warning below, which names diffc as the basis of the exchange factor and so
  // needs a value above zero.
  if (stagnant.is_first_order() && column.diffc <= 0 && column.heat_diffc > 0) {
    return reader.error(
        "Must enter diffusion coefficient (-diffc) when modeling thermal diffusion.");
  }
  if (column.heat_diffc <= column.diffc) return;
  if (stagnant.is_first_order()) {
    reader.warning(
        "Thermal diffusion is calculated assuming exchange factor was for\n"
        "\t effective (non-thermal) diffusion coefficient = %e.",
        column.diffc);
  } else if (stagnant.count_stag == 1) {
    reader.error(
        "Must enter value for mobile/stagnant exchange factor when modeling thermal diffusion.");
  } else if (stagnant.count_stag > 1) {
    reader.error("Only one stagnant layer permitted (-stag) when modeling thermal diffusion.");
  }
}

}  // namespace

void finish_transport_block(Reader& reader, const TransportBlock& block) {
  Column& column = reader.store.column;
  if (!settle_cell_count(reader, block, column)) {
    // Whatever is read before the run stops must still find a row for every cell.
    column.count_cells = 1;
    column.stag_data.count_stag = 0;
    return;
  }
  // Resizing keeps the rows that remain, which is how fill_property can leave the values of a
  // former block in force.
  column.cell_data.resize(column.last_number());
  fill_property(reader, LENGTH, block.lengths, block.former_cells);
  place_cells(column);
  fill_property(reader, DISPERSIVITY, block.dispersivities, block.former_cells);
  select_cells(reader, block.punch_cells, CellOutput::punch);
  select_cells(reader, block.print_cells, CellOutput::print);
  check_divisors(reader, column);

  if (column.interlayer_Dflag && !column.multi_Dflag) {
    reader.error("-multi_D must be defined, when -interlayer_D true.");
  }
  set_porosities(column);
  give_porosities(reader, block.porosities);
  if (column.dump_in) check_dump(reader, column);
  if (column.has_flow()) open_closed_ends(reader, column);
  if (column.simul_tr > 1 && block.lengths.empty() && block.dispersivities.empty()) {
    dup_print(reader.store, "Column data retained from former run", Frame::dashes);
  }
  check_heat(reader, column);

  // Without report files nothing would be written to it.
  if (column.dump_in && reader.msg.fileprint &&
      !reader.msg.output_open(OutputKind::dump, block.dump_file)) {
    reader.error("Can't open file, %s.", block.dump_file);
  }
}

}  // namespace lumivo
