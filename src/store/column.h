#pragma once

#include <map>
#include <optional>
#include <vector>

#include "store/reactants.h"
#include "store/sorbents.h"

namespace lumivo {

/// The settings of ADVECTION.
struct AdvectionSettings {
  int count_ad_cells = 1;
  int count_ad_shifts = 1;
  int print_ad_modulus = 1;
  int punch_ad_modulus = 1;
  std::vector<bool> advection_print{true};  // by cell - 1
  std::vector<bool> advection_punch{true};
  double advection_kin_time = 0;  // s
  bool advection_kin_time_defined = false;
  bool advection_warnings = true;
};

/// The porosity that stands in for zero, which would be divided by.
constexpr double MIN_POROSITY = 1e-10;

enum class BoundaryCondition { constant = 1, closed, flux };
enum class FlowDirection { back = -1, none = 0, forward = 1 };

struct CellData {
  double length = 0;      // m
  double mid_cell_x = 0;  // m from the inlet
  double disp = 0;        // dispersivity, m
  double temp = 0;        // Celsius
  double por = 0;
  double por_il = 0;  // of the interlayers
  bool punch = false;
  bool print = false;
};

struct StagData {
  int count_stag = 0;  // layers
  double exch_f = 0;   // 1/s
  double th_m = 0;     // mobile porosity
  double th_im = 0;    // immobile porosity

  /// The exchange follows from `exch_f`, and not from the user's mixes.
  bool is_first_order() const { return count_stag == 1 && exch_f > 0; }
};

/// The temperature of a cell, C, once water at `water` C has taken the place of water at `solids` C
/// among solids that hold `tempr` - 1 times the heat of the water per degree.
inline double retarded_temperature(double solids, double water, double tempr) {
  return solids + (water - solids) / tempr;
}

/// The settings of TRANSPORT. Mobile cells are numbered 1 to `count_cells`, between the boundary
/// solutions; layer n of cell i is number i + 1 + n * `count_cells`.
struct Column {
  int stagnant_cell(int mobile_cell, int layer) const {
    return mobile_cell + 1 + layer * count_cells;
  }
  /// The highest number of a cell or a boundary solution.
  int last_number() const { return (stag_data.count_stag + 1) * count_cells + 1; }
  /// The rows of `cell_data` that describe a cell; with stagnant layers the column's end lies among
  /// them.
  int rows_in_use() const { return stag_data.count_stag > 0 ? last_number() : count_cells; }
  bool is_boundary(int cell) const { return cell == 0 || cell == count_cells + 1; }

  /// The row of a cell. A boundary solution has none, and borrows that of its neighbour.
  CellData& row(int cell) { return cell_data[row_index(cell)]; }
  const CellData& row(int cell) const { return cell_data[row_index(cell)]; }
  int row_index(int cell) const {
    return cell == 0 ? 0 : cell == count_cells + 1 ? count_cells - 1 : cell - 1;
  }

  /// The row of a number that a program gives; null when that is not a cell.
  CellData* find_cell(int cell) {
    const bool is_cell = cell > 0 && cell <= last_number() && !is_boundary(cell);
    return is_cell && cell <= std::ssize(cell_data) ? &row(cell) : nullptr;
  }

  bool has_flow() const { return ishift != FlowDirection::none; }
  bool constant_first() const { return bcon_first == BoundaryCondition::constant; }
  bool constant_last() const { return bcon_last == BoundaryCondition::constant; }

  int count_cells = 1;
  int count_shifts = 1;
  int transport_start = 1;
  int simul_tr = 0;  // TRANSPORT blocks read
  FlowDirection ishift = FlowDirection::forward;
  BoundaryCondition bcon_first = BoundaryCondition::flux;
  BoundaryCondition bcon_last = BoundaryCondition::flux;
  bool correct_disp = false;
  double timest = 0;         // s
  double diffc = 3e-10;      // m2/s
  double tempr = 2;          // retardation of heat
  double heat_diffc = -0.1;  // m2/s; negative stands for `diffc`
  int print_modulus = 1;
  int punch_modulus = 1;
  bool has_print_list = false;  // until a block lists cells, all are printed
  bool has_punch_list = false;
  bool dump_in = false;
  int dump_modulus = 0;
  bool transport_warnings = true;

  bool multi_Dflag = false;
  double mcd_substeps = 1;
  double default_Dw = 0;
  double multi_Dpor = 0;
  double multi_Dpor_lim = 0;
  double multi_Dn = 0;
  bool interlayer_Dflag = false;
  double interlayer_Dpor = 0.1;
  double interlayer_Dpor_lim = 0;
  double interlayer_tortf = 100;

  StagData stag_data;
  std::vector<CellData> cell_data = std::vector<CellData>(1);  // by cell - 1
  std::vector<ChangeSurfRequest> change_surf;

  // The mixes that a run of the column generates for itself.
  std::vector<Mix> dispersion_mix;                 // by cell - 1
  std::optional<std::map<int, Mix>> stagnant_mix;  // by cell; when set, it hides the user's mixes
};

}  // namespace lumivo
