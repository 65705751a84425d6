#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "solver/system.h"

namespace lumivo {

enum class TallyBuffer { initial, final, difference };

struct TallyColumn {
  Name name;
  EntityType type = EntityType::unknown;
  Name add_formula;  // of an equilibrium phase
  EltList formula;   // of one mole of a phase, a solid-solution component or a kinetic reactant
  std::array<std::vector<double>, 3> buffers;  // moles by row

  std::vector<double>& moles(TallyBuffer buffer) { return buffers[static_cast<int>(buffer)]; }
};

/// A user number for each kind from `solution` to `kinetics`; a negative one skips its kind.
using TallyUserNumbers = std::span<const int, 8>;

/// How much of each element (a row) each reactant (a column) holds before and after a cell reacts,
/// for a host transport program. What fails without ending the run is an input error.
class TallyTable {
 public:
  explicit TallyTable(System& sys) : sys_(sys) {}

  /// Makes the rows and columns for all entities that are defined, with every amount 0.
  void build_tally_table();
  void free_tally_table();

  /// The first column takes solution `n_conservative`, the water before it reacted. This and the
  /// other operations on the amounts fail before the table is built.
  bool fill_tally_table(TallyUserNumbers n_user, int n_conservative, TallyBuffer buffer);
  bool zero_tally_table();
  bool diff_tally_table();

  /// Writes a column-major array: the two solutions' final moles, then each reactant's difference
  /// divided by `volume`, which must be finite and not 0.
  bool store_tally_table(double* array, int leading_dimension, int array_columns, double volume);
  bool print_tally_table();

  struct Size {
    int rows;
    int columns;
  };
  std::optional<Size> get_tally_table_rows_columns();
  std::optional<Name> get_tally_table_row_heading(int row);
  const TallyColumn* get_tally_table_column_heading(int column);

 private:
  void get_all_components();
  void add_reactant_columns();
  TallyColumn* extend_tally_table(EntityType type, Name name, Name add_formula = {});
  void elt_list_to_tally_table(const EltList& elts, std::vector<double>& moles);
  bool require(bool condition, std::string_view complaint);
  bool require_table(std::string_view operation);

  System& sys_;
  std::vector<const Master*> rows_;
  std::vector<TallyColumn> columns_;
};

}  // namespace lumivo
