/*
 * Divides the spreading of one shift into equal mixing runs and builds the mixes that carry it
 * out. plan_mixing gathers a factor for every face, derives the number of runs from the largest
 * limiting value, and divides factors and time by that number. build_dispersion_mixes then turns
 * the finished plan into one mix per cell, replacing those of an earlier plan.
 */
#include "transport/mixing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivo {
namespace {

// Runs per unit of mixing factor. Three keep a cell's own share above each neighbour's; a constant
// boundary lies half a cell away and so counts twice.
constexpr double RUNS_PER_FACTOR = 3;
// With a largest factor f, an end cell takes up to 2f from the boundary and f from its inner
// neighbour. Over more than 4.5f runs that is below 2/3 per run, so more than 1/3 of the cell
// stays.
constexpr double RUNS_PER_FACTOR_CONSTANT_END = 4.5;

/// The factors of a whole shift, and the largest number that limits the length of a run.
struct ShiftFactors {
  // Entry i belongs to the face between cells i and i + 1, so 0 and count_cells are the column
  // ends; an end that is not constant keeps 0.
  std::vector<double> factor;
  double largest = 0;
};

ShiftFactors shift_factors(const Column& column, double diffc_max) {
  const int n = column.count_cells;
  // In multicomponent diffusion the factors carry dispersion only. Diffusion then acts through
  // species_spread, which limits the length of a run but moves nothing here.
  const double spread = column.multi_Dflag ? 0 : column.diffc * column.timest;  // m2
  const double species_spread = column.multi_Dflag ? column.timest * diffc_max : 0;
  const double weight = boundary_weight(column);
  const auto disp = [&](int cell) { return column.has_flow() ? column.row(cell).disp : 0; };

  ShiftFactors shift{std::vector<double>(n + 1)};
  const auto note = [&](double factor, double distance) {
    shift.largest = std::max({shift.largest, factor, species_spread / (distance * distance)});
  };
  for (int i = 1; i < n; ++i) {
    const double next_length = column.row(i + 1).length;
    const double distance = (column.row(i).length + next_length) / 2;
    // With cells of 0.1 m, disp 0.01, spread 1e-3 and weight 1, this is (0.01 + 0.01) / 0.1 = 0.2.
    // Both neighbours use the same entry.
    shift.factor[i] = weight * ((disp(i) + disp(i + 1)) / 2 + spread / distance) / next_length;
    note(shift.factor[i], distance);
  }
  const auto constant_end = [&](int cell) {
    const double length = column.row(cell).length;
    const double factor = (disp(cell) + spread / length) / length;
    note(factor, length);
    // Doubled for the half-cell distance only after note has seen the plain value; the larger runs
    // factor for constant ends allows for the doubling.
    return 2 * factor;
  };
  if (column.constant_first()) shift.factor[0] = constant_end(1);
  if (column.constant_last()) shift.factor[n] = constant_end(n);
  return shift;
}

double runs_needed(const Column& column, double largest) {
  const bool substeps = column.multi_Dflag && column.mcd_substeps > 1;
  if (largest == 0) {
    if (substeps && column.stag_data.count_stag > 0) return std::ceil(column.mcd_substeps);
    return column.has_flow() ? 0 : 1;  // without flow, cells react only in mixing runs
  }
  // A largest factor of 0.2 needs 1 run; 0.5 needs 1 + floor(1.5) = 2, which brings the factor per
  // run down to 0.25.
  double runs = 1 + std::floor(RUNS_PER_FACTOR * largest);
  if (column.constant_first() || column.constant_last()) {
    runs = 1 + std::floor(RUNS_PER_FACTOR_CONSTANT_END * largest);
    if (column.has_flow()) runs = std::max(runs, 2.0);  // one on each side of the shift
  }
  return substeps ? std::ceil(runs * column.mcd_substeps) : runs;
}

/// Generated mixes are labelled beyond the cells and beyond the user's mixes.
int first_mix_label(Store& store) {
  const Column& column = store.column;
  int label = column.last_number();
  if (store.entities.mix.size() <= 1 || column.stag_data.is_first_order()) return label;
  // Capped so that the last label, highest_usable + 1 + count_cells, is just the largest int and
  // cannot overflow.
  const int highest_usable = std::numeric_limits<int>::max() - column.count_cells - 1;
  for (const Mix& mix : store.entities.mix) {
    label = std::max(label, std::min(mix.n_user, highest_usable) + 1);
  }
  return label;
}

}  // namespace

Mixing plan_mixing(Messages& msg, const Column& column, double diffc_max) {
  ShiftFactors shift = shift_factors(column, diffc_max);
  Mixing mixing;
  // Stagnant cells count as well: 10 mobile cells with 2 stagnant layers make 30 per run.
  const int cells_per_run = column.count_cells * (1 + column.stag_data.count_stag);
  mixing.nmix = count_of_runs(msg, runs_needed(column, shift.largest), cells_per_run);
  mixing.factor = std::move(shift.factor);

  // nmix is 0 when there is flow but nothing spreads; the divisions below still need at least 1.
  const int runs = std::max(mixing.nmix, 1);
  for (double& factor : mixing.factor) factor = shift.largest > 0 ? factor / runs : 0;
  mixing.t_mix = column.timest / runs;
  mixing.stagnant_fraction = 1.0 / runs;

  // With flow the mobile cells react once more, after the shift.
  const int reactions = column.has_flow() ? mixing.nmix + 1 : runs;
  // With flow and 3 mixing runs the time is shared by 4 reactions, a quarter each; without flow by
  // 3.
  mixing.t_kin = column.timest / reactions;
  mixing.step_fraction = 1.0 / reactions;
  return mixing;
}

void build_dispersion_mixes(Store& store, const Mixing& mixing) {
  Column& column = store.column;
  column.dispersion_mix.clear();
  if (mixing.nmix == 0) return;
  const int label = first_mix_label(store);
  column.dispersion_mix.reserve(static_cast<std::size_t>(column.count_cells));
  for (int cell = 1; cell <= column.count_cells; ++cell) {
    const double before = mixing.factor[cell - 1];
    const double after = mixing.factor[cell];
    // The cell's own share is the remainder, so the fractions add up to 1: 0.1 and 0.2 leave 0.7.
    // The first and last cells also name the solutions beyond the ends, with factor 0 where the
    // end is not constant.
    column.dispersion_mix.push_back(
        generated_mix(store.names, label + cell,
                      {{cell - 1, before}, {cell + 1, after}, {cell, 1 - (before + after)}}));
  }
}

double boundary_weight(const Column& column) {
  double weight = 1;
  if (!column.correct_disp || !column.has_flow()) return weight;
  for (const BoundaryCondition end : {column.bcon_first, column.bcon_last}) {
    // Each flux end adds one cell's share: 10 cells with two such ends give a weight of 1.2.
    if (end == BoundaryCondition::flux) weight += 1.0 / column.count_cells;
  }
  return weight;
}

int count_of_runs(Messages& msg, double runs, int cells) {
  const double allowed = std::floor(MAX_CELL_MIXINGS / std::max(cells, 1));
  // Compared as double before the cast to int, so a count above the limit is refused unconverted;
  // a NaN fails the comparison and is refused too.
  if (runs <= allowed) return static_cast<int>(runs);
  msg.fatal_msg(
      "Too many mixing runs, %g, where %d are allowed. Decrease the time step or use "
      "longer cells.",
      runs, static_cast<int>(allowed));
}

Mix generated_mix(Names& names, int n_user, std::vector<MixComp> members) {
  return {{n_user, n_user, Description(names.string_hsave(" "))}, std::move(members)};
}

}  // namespace lumivo
