/*
 * Keeps a table of moles with a row for each element and a column for each reactant, where a
 * column has parallel buffers for the initial and final amounts and their difference. Building
 * makes the rows first, because a new column sizes its buffers by them, and puts the two solution
 * columns in front, because later steps know them by position. The table is then filled once
 * before and once after the cell reacts, and storing works out the differences itself. Operations
 * on the amounts need a built table and otherwise record an input error.
 */
#include "driver/tally_table.h"

#include <algorithm>
#include <cmath>

#include "driver/tally_contents.h"
#include "store/reactant_elements.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// Water, the hydrogen ion, the electron and the sites of sorbents are not transported as elements.
bool is_component(const Master& master) { return master.species->type == SpeciesType::aqueous; }

// The conservative and the reacted solution. They must stay the first columns: fill_tally_table
// knows the conservative one by its place, and store_tally_table writes final moles for these two
// and differences for the rest.
constexpr int COUNT_SOLUTION_COLUMNS = 2;

}  // namespace

void TallyTable::build_tally_table() {
  // Without this a second build would find its columns known already and keep them, with buffers
  // sized for the old rows.
  free_tally_table();
  get_all_components();

  Entities& entities = sys_.entities;
  const auto add_column = [&](EntityType type, std::string_view name) {
    extend_tally_table(type, sys_.names.string_hsave(name));
  };
  add_column(EntityType::solution, "Solution_conservative");
  add_column(EntityType::solution, "Solution_reaction");
  if (!entities.irrev.empty()) add_column(EntityType::reaction, "Reaction");
  if (!entities.exchange.empty()) add_column(EntityType::exchange, "Exchange");
  if (!entities.surface.empty()) add_column(EntityType::surface, "Surface");
  if (!entities.gas_phase.empty()) add_column(EntityType::gas_phase, "Gas_phase");
  add_reactant_columns();
}

void TallyTable::free_tally_table() {
  rows_.clear();
  columns_.clear();
}

void TallyTable::get_all_components() {
  // Solutions numbered below STAGED_SYSTEM are removed from the system itself, not just left out
  // of the table. The loop stops at the first number that is not below it, so it relies on
  // ascending order.
  EntityStore<Solution>& solutions = sys_.entities.solution;
  while (!solutions.empty() && solutions.begin()->n_user < STAGED_SYSTEM) solutions.remove_at(0);

  const EltList present = add_all_components_tally(sys_);
  // Going through the database's masters, not through the list of elements, gives a master one row
  // however many entities hold it, and puts the rows in database order. The rows are pointers, so
  // the masters must outlive the table.
  for (const Master* master : sys_.db.master) {
    const auto counts_toward = [&](const EltCoef& entry) {
      return entry.element->primary == master;
    };
    if (is_component(*master) && std::ranges::any_of(present, counts_toward)) {
      rows_.push_back(master);
    }
  }
}

void TallyTable::add_reactant_columns() {
  // The first entity that names a component sets the formula of its column. For a later one
  // extend_tally_table answers null, and the column stays as it is.
  Database& db = sys_.db;
  for (const PpAssemblage& assemblage : sys_.entities.pp_assemblage) {
    for (const PurePhase& comp : assemblage.pure_phases) {
      TallyColumn* column =
          extend_tally_table(EntityType::pure_phase, comp.phase->name, comp.add_formula);
      if (column) column->formula = reacting_elements(db, comp);
    }
  }
  for (const SSAssemblage& assemblage : sys_.entities.s_s_assemblage) {
    for (const SS& s_s : assemblage.s_s) {
      for (const SSComp& comp : s_s.comps) {
        TallyColumn* column = extend_tally_table(EntityType::ss_phase, comp.phase->name);
        if (column) column->formula = comp.phase->elts;
      }
    }
  }
  for (const Kinetics& kinetics : sys_.entities.kinetics) {
    for (const KineticsComp& comp : kinetics.comps) {
      TallyColumn* column = extend_tally_table(EntityType::kinetics, comp.rate_name);
      if (column) column->formula = reactant_elements(db, comp.list);
    }
  }
}

/// Answers null when the table has that column already.
TallyColumn* TallyTable::extend_tally_table(EntityType type, Name name, Name add_formula) {
  // The type is part of the key, since the same phase may be both a pure phase and an end member
  // of a solid solution, with a column for each.
  const bool known = std::ranges::any_of(columns_, [&](const TallyColumn& column) {
    return column.type == type && equal_nocase(column.name, name) &&
           column.add_formula == add_formula;
  });
  if (known) return nullptr;
  columns_.push_back({name, type, add_formula});
  // Every buffer starts with a 0 for each row, so a column that is never filled gives differences
  // of 0.
  columns_.back().buffers.fill(std::vector<double>(rows_.size()));
  // The pointer holds only until the next column is added, as the vector may then move its
  // elements.
  return &columns_.back();
}

bool TallyTable::fill_tally_table(TallyUserNumbers n_user, int n_conservative, TallyBuffer buffer) {
  if (!require_table("fill_tally_table")) return false;
  EltList elts;
  for (TallyColumn& column : columns_) {
    // The type is itself the index, so the types used for columns must have values from 0 to 7.
    const int number = n_user[static_cast<int>(column.type)];
    // Solutions are stored as final moles and not as differences, so they need no initial amounts.
    // A negative solution number skips both solution columns, whatever n_conservative is.
    if (number < 0 || (column.type == EntityType::solution && buffer == TallyBuffer::initial)) {
      continue;
    }
    elts.clear();
    const bool conservative = &column == &columns_.front();
    // When the entity or component is absent, the buffer keeps the amounts it had;
    // zero_tally_table is there to clear them.
    if (collect_contents(sys_, column, conservative ? n_conservative : number, buffer, elts)) {
      elt_list_to_tally_table(elts, column.moles(buffer));
    }
  }
  return true;
}

void TallyTable::elt_list_to_tally_table(const EltList& elts, std::vector<double>& moles) {
  // The list may name an element more than once, so the column is cleared first and then summed:
  // entries of 0.1 and 0.3 give 0.4.
  std::ranges::fill(moles, 0);
  for (const EltCoef& entry : elts) {
    const Master* primary = entry.element->primary;
    if (primary && !is_component(*primary)) continue;
    const auto row = std::ranges::find(rows_, primary);
    // Elements that are not transported were passed over above. What gets here without a row has
    // no primary master, or came with an entity defined after the table was built, and ends the
    // run.
    if (row == rows_.end()) sys_.msg.fatal_msg("Should not be here in elt_list_to_tally_table");
    moles[row - rows_.begin()] += entry.coef;
  }
}

bool TallyTable::zero_tally_table() {
  if (!require_table("zero_tally_table")) return false;
  for (TallyColumn& column : columns_) {
    for (std::vector<double>& moles : column.buffers) std::ranges::fill(moles, 0);
  }
  return true;
}

bool TallyTable::diff_tally_table() {
  if (!require_table("diff_tally_table")) return false;
  for (TallyColumn& column : columns_) {
    // The final amounts are the first operand, so a reactant that goes from 0.5 to 0.3 mol shows
    // -0.2, a loss.
    std::ranges::transform(column.moles(TallyBuffer::final), column.moles(TallyBuffer::initial),
                           column.moles(TallyBuffer::difference).begin(), std::minus());
  }
  return true;
}

bool TallyTable::store_tally_table(double* array, int leading_dimension, int array_columns,
                                   double volume) {
  // The checks stop at the first that fails, so one complaint is recorded and nothing has been
  // written to the array.
  if (!require_table("store_tally_table") ||
      !require(std::isfinite(volume) && volume != 0,
               "Volume must be finite and not zero, store_tally_table") ||
      !require(leading_dimension >= isize(rows_),
               "Too many tally table rows for Fortran storage, store_tally_table") ||
      !require(array_columns >= isize(columns_),
               "Too many tally table columns for Fortran storage, store_tally_table")) {
    return false;
  }
  diff_tally_table();
  for (std::ptrdiff_t j = 0; j < isize(columns_); ++j) {
    // With a leading dimension of 10, row 3 of column 2 lands at index 23, counting from 0. Places
    // beyond the last row are left untouched. The wide type of j keeps the product from
    // overflowing an int.
    double* target = array + j * leading_dimension;
    if (j < COUNT_SOLUTION_COLUMNS) {
      std::ranges::copy(columns_[j].moles(TallyBuffer::final), target);
    } else {
      std::ranges::transform(columns_[j].moles(TallyBuffer::difference), target,
                             [=](double moles) { return moles / volume; });
    }
  }
  return true;
}

bool TallyTable::print_tally_table() {
  if (!require_table("print_tally_table")) return false;
  Messages& msg = sys_.msg;
  msg.report("Tally_table\n\n");
  for (const TallyColumn& column : columns_) {
    msg.report("%s\tType: %d\n\n", column.name, column.type);
    msg.report("\t%15s\t%15s\t%15s\n", "Initial", "Final", "Difference");
    // The names follow the order of the TallyBuffer enumerators. The difference is printed as last
    // worked out, since printing does not renew it.
    const auto& [initial, final, difference] = column.buffers;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      msg.report("%5s\t%15g\t%15g\t%15g\n", rows_[i]->element->name, initial[i], final[i],
                 difference[i]);
    }
    msg.report("\n");
  }
  return true;
}

std::optional<TallyTable::Size> TallyTable::get_tally_table_rows_columns() {
  if (!require(!columns_.empty(), "tally table not defined, get_tally_table_rows_columns")) {
    return std::nullopt;
  }
  return Size{isize(rows_), isize(columns_)};
}

std::optional<Name> TallyTable::get_tally_table_row_heading(int row) {
  if (!require(!columns_.empty(), "Tally table not defined, get_tally_table row_heading") ||
      !require(row >= 0 && row < isize(rows_),
               "Row exceeds tally table size, get_tally_table row_heading")) {
    return std::nullopt;
  }
  return rows_[row]->element->name;
}

const TallyColumn* TallyTable::get_tally_table_column_heading(int column) {
  if (!require(!columns_.empty(), "tally table not defined, get_tally_table_column_heading") ||
      !require(column >= 0 && column < isize(columns_),
               "column exceeds tally table size, get_tally_table_column_heading")) {
    return nullptr;
  }
  // Points into the table, so it holds only until the table is built again or freed.
  return &columns_[column];
}

bool TallyTable::require(bool condition, std::string_view complaint) {
  if (!condition) sys_.msg.input_error_msg("%s", complaint);
  return condition;
}

bool TallyTable::require_table(std::string_view operation) {
  // A build always adds the two solution columns, so no columns means no table, while a built
  // table may well have no rows.
  return require(!columns_.empty(), sformat("Tally table not defined, %s", operation));
}

}  // namespace lumivo
