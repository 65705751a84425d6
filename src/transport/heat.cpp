/*
 * Conducts heat along the mobile cells and between them and their stagnant partners, as explicit
 * mixing of temperatures. The constructor decides whether conduction matters and prepares factors
 * and a pass count; if it returns early, the count stays zero and `active()` is false.
 * Temperatures are held twice, in the cell's row and in its solution, and `set_temperature` keeps
 * the two equal. Between a shift and `retard_moved_water` they differ on purpose: the row still
 * has the old temperature and the solution that of the arriving water.
 */
#include "transport/heat.h"

#include <algorithm>
#include <cmath>

namespace lumivo {
namespace {

constexpr double NEGLIGIBLE_DIFFERENCE = 1;  // Celsius
constexpr double PASSES_PER_FACTOR = 3;

bool has_temperature_gradient(const Column& column, const Cells& cells) {
  const double reference = cells.solution(0).tc;
  for (int cell = 1; cell <= column.last_number(); ++cell) {
    if (!cells.exists(cell)) continue;
    // The boundary cells are judged by their solutions, the others by their rows.
    const double tc = column.is_boundary(cell) ? cells.solution(cell).tc : column.row(cell).temp;
    if (std::abs(tc - reference) > NEGLIGIBLE_DIFFERENCE) return true;
  }
  return false;
}

/// The factors of one mixing run.
std::vector<double> conduction_factors(const Column& column, int nmix, double diffc_tr) {
  const int n = column.count_cells;
  const double weight = boundary_weight(column) / std::max(nmix, 1);
  // Only the part of the heat diffusion that the mixing runs do not already carry is spread here.
  const double spread = weight * (column.heat_diffc - diffc_tr) * column.timest / column.tempr;
  const auto across = [spread](double distance) { return spread / (distance * distance); };

  std::vector<double> factor(n + 1);
  for (int i = 1; i < n; ++i) {
    factor[i] = across((column.row(i).length + column.row(i + 1).length) / 2);
  }
  // The boundary lies half a cell length from the centre, while the heat spreads over the whole
  // cell. For length L that gives 1 / (L/2 * L), or 2 / L^2.
  if (column.constant_first()) factor[0] = 2 * across(column.row(1).length);
  if (column.constant_last()) factor[n] = 2 * across(column.row(n).length);
  return factor;
}

void set_temperature(Column& column, const Cells& cells, int cell, double tc) {
  column.row(cell).temp = tc;
  cells.solution(cell).tc = tc;
}

}  // namespace

HeatConduction::HeatConduction(Store& store, const Cells& cells, const Mixing& mixing,
                               double diffc_tr) {
  const Column& column = store.column;
  if (column.heat_diffc <= column.diffc || column.count_cells < 2) return;
  if (!has_temperature_gradient(column, cells)) return;

  factor_ = conduction_factors(column, mixing.nmix, diffc_tr);
  const double largest = std::ranges::max(factor_);
  if (largest <= 0) return;
  // Keeps each factor below 1/3 if the count is used as computed, so a cell retains a positive
  // share of its own temperature. A largest factor of 0.5 gives 1 + floor(1.5) = 2 passes of 0.25
  // each.
  heat_nmix_ =
      count_of_runs(store.msg, 1 + std::floor(PASSES_PER_FACTOR * largest), column.count_cells);
  for (double& factor : factor_) factor /= heat_nmix_;
  temperature_.resize(column.count_cells + 2);

  if (const StagData& zone = column.stag_data; zone.is_first_order()) {
    // The exchange factor is taken to be proportional to the diffusion coefficient.
    const double rate =
        (column.heat_diffc - column.diffc) * zone.exch_f / column.diffc / column.tempr;
    stagnant_ = first_order_exchange(zone, rate, mixing.t_mix);
  }
}

void HeatConduction::retard_moved_water(Column& column, const Cells& cells) const {
  for (int cell = 1; cell <= column.count_cells; ++cell) {
    const double water = cells.solution(cell).tc;
    set_temperature(column, cells, cell,
                    retarded_temperature(column.row(cell).temp, water, column.tempr));
  }
}

void HeatConduction::mix_cell_temperatures(Store& store, const Cells& cells) {
  const int n = store.column.count_cells;
  std::vector<double>& t = temperature_;
  for (int cell = 0; cell <= n + 1; ++cell) t[cell] = cells.solution(cell).tc;

  for (int pass = 0; pass < heat_nmix_; ++pass) {
    store.hooks.poll_interrupt();
    // The left neighbour has already been overwritten when a cell is mixed, so its old value is
    // carried along here. With factors of 0.25 and temperatures 10, 10 and 30, the middle cell
    // becomes 2.5 + 7.5 + 5 = 15. The two boundary temperatures stay fixed through all passes.
    double previous = t[0];  // as it was before this pass
    for (int j = 1; j <= n; ++j) {
      const double before = factor_[j - 1];
      const double after = factor_[j];
      const double mixed = before * previous + after * t[j + 1] + (1 - before - after) * t[j];
      previous = std::exchange(t[j], mixed);
    }
  }
  for (int cell = 1; cell <= n; ++cell) set_temperature(store.column, cells, cell, t[cell]);
}

void HeatConduction::exchange_temperatures(Column& column, const Cells& cells, int mobile,
                                           int stagnant) const {
  // Both temperatures are read before either is written, so each side mixes with the other's old
  // value. With factors 0.1 and 0.2, a mobile cell at 20 and a stagnant one at 10 become 19 and
  // 12.
  const double t_m = cells.solution(mobile).tc;
  const double t_s = cells.solution(stagnant).tc;
  const auto [f_m, f_imm] = stagnant_;
  set_temperature(column, cells, mobile, t_s * f_m + t_m * (1 - f_m));
  set_temperature(column, cells, stagnant, t_m * f_imm + t_s * (1 - f_imm));
}

}  // namespace lumivo
