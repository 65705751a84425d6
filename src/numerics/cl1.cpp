#include "numerics/cl1.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "numerics/blocks.h"

// Every unknown and every residual is a variable with a positive and a negative part. A first stage
// minimises the sum of the forbidden parts, a second the sum of the parts of the L1 residuals. Both
// objectives are piecewise linear, so one step may carry several basic variables through zero.
//
// The tableau holds signed variables and notes which part of each is basic, so nothing is ever
// negated. It shrinks as the work goes on, as in Gaussian elimination: the column of a satisfied
// equality is dropped, and the row of a free unknown is set aside for back substitution.
// Rows are worked on in whole blocks from their end; the overhang falls on columns that were
// dropped, or on padding in front of column 0. Their costs, and those of column n, bar them from
// entering, so that the best gain is sought in whole blocks too.
namespace lumivo {
namespace {

using Range = L1Workspace::Range;
using Row = L1Workspace::Row;
using Breakpoint = L1Workspace::Breakpoint;

constexpr double BARRED = std::numeric_limits<double>::infinity();
constexpr int WORK_ROWS = 4;                // the slopes, gains and two costs of the columns
constexpr std::ptrdiff_t GROUP_BLOCKS = 4;  // held in registers at once
constexpr double CHECK_TOLERANCE_FACTOR = 10;
/// Pivots in a row that step by zero before the choices turn to Bland's rule, which cannot cycle.
constexpr int MAX_STALLED_PIVOTS = 16;
/// Ratios within this share of the nearest one tie.
constexpr double NEAR_TIE = 1e-12;
/// Of tied rows, the first whose pivot is at least this share of the largest one leaves; the
/// growth of the tableau in a pivot is then bounded by its inverse.
constexpr double PIVOT_SHARE = 0.01;

Range range_of_sign(double code) {
  return code > 0 ? Range::not_negative : code < 0 ? Range::not_positive : Range::free;
}

/// `range_of_sign` of each code, four at a time.
void set_ranges_of_signs(const double* codes, std::ptrdiff_t count, Range* ranges) {
  if (count < BLOCK_SIZE) {
    std::transform(codes, codes + count, ranges, range_of_sign);
    return;
  }
  using Masks [[gnu::vector_size(BLOCK_SIZE * sizeof(std::int64_t))]] = std::int64_t;
  using Codes [[gnu::vector_size(BLOCK_SIZE * sizeof(int))]] = int;
  static_assert(sizeof(Range) == sizeof(int));
  const auto set_group = [&](std::ptrdiff_t first) {
    Block group;
    std::memcpy(&group, codes + first, sizeof group);
    const Masks masks =
        ((group > 0) & int(Range::not_negative)) | ((group < 0) & int(Range::not_positive));
    const Codes narrow = __builtin_convertvector(masks, Codes);
    std::memcpy(ranges + first, &narrow, sizeof narrow);
  };
  for (std::ptrdiff_t end = count; end > BLOCK_SIZE; end -= BLOCK_SIZE) set_group(end - BLOCK_SIZE);
  set_group(0);
}

bool forbids(Range range, double side) {
  const Range sign = side > 0 ? Range::not_positive : Range::not_negative;
  return (static_cast<int>(range) & static_cast<int>(sign)) != 0;
}

double side_of(double value) { return value < 0 ? -1 : 1; }

template <class T>
T* with_room(std::vector<T>& storage, std::size_t size) {
  if (storage.size() < size) storage.resize(size);
  return storage.data();
}

enum class Stage { feasibility, optimisation };

/// A non-basic variable that lowers the objective by `gain` per unit when it moves to `side`.
struct Entering {
  int column;
  double side;
  double gain;
};

class Simplex {
 public:
  Simplex(const L1Problem& problem, L1Workspace& work)
      : problem_(problem),
        n_(problem.n),
        count_rows_(problem.k + problem.l + problem.m),
        toler_(problem.toler),
        relative_toler_(problem.relative_toler),
        stride_(whole_blocks(n_ + 1)),
        slopes_(with_room(work.tableau, (count_rows_ + WORK_ROWS) * stride_) + stride_ - (n_ + 1)),
        gains_(slopes_ + stride_),
        up_costs_(gains_ + stride_),
        down_costs_(up_costs_ + stride_),
        ranges_(with_room(work.ranges, n_ + count_rows_)),
        values_(with_room(work.values, whole_blocks(n_ + count_rows_))),
        rows_(with_room(work.rows, count_rows_)),
        active_(rows_),
        rows_end_(rows_ + count_rows_),
        column_variables_(with_room(work.column_variables, n_)),
        breakpoints_(with_room(work.breakpoints, count_rows_)),
        solved_first_(with_room(work.solved_first, n_)),
        solved_columns_(with_room(work.solved_columns, std::size_t(n_) * n_)) {
    set_ranges();
    start_from_origin();
  }

  L1Result solve() {
    L1Result result;
    result.kode = minimise(Stage::feasibility);
    if (result.kode == L1Status::optimal) {
      result.kode = is_significant(objective(), objective_size()) ? L1Status::infeasible
                                                                  : minimise(Stage::optimisation);
    }
    result.iter = pivots_;
    result.error = write_solution();
    return result;
  }

 private:
  std::span<Row> active_rows() const { return {active_, rows_end_}; }

  void set_ranges() {
    Range* const residuals = ranges_ + n_;
    if (problem_.sign_constraints) {
      set_ranges_of_signs(problem_.x.data(), n_, ranges_);
      set_ranges_of_signs(problem_.res.data(), problem_.k, residuals);
    } else {
      std::fill_n(ranges_, n_ + problem_.k, Range::free);
    }
    std::fill_n(residuals + problem_.k, problem_.l, Range::zero);
    std::fill_n(residuals + problem_.k + problem_.l, problem_.m, Range::not_negative);
  }

  void start_from_origin() {
    for (int j = 0; j < n_; ++j) column_variables_[j] = j;
    // Columns out of use may neither move nor gain.
    block_at(up_costs_ + n_ + 1 - stride_) = block_at(down_costs_ + n_ + 1 - stride_) =
        Block{} + BARRED;
    up_costs_[n_] = down_costs_[n_] = BARRED;
    const double* given = problem_.q.data();
    double* entries = down_costs_ + stride_;
    for (int i = 0; i < count_rows_; ++i, given += n_ + 2, entries += stride_) {
      block_at(entries + n_ + 1 - stride_) = Block{};
      copy_short(given, n_ + 1, entries);
      const double value = entries[n_];
      const double size = relative_toler_ ? largest_entry(entries) : 0;
      total_size_ += size;
      rows_[i] = {entries, n_ + i, ranges_[n_ + i], side_of(value),
                  false,   size,   floor_for(size), std::abs(value)};
    }
  }

  /// Of the entries before column n, in whole blocks, with column n and the padding counted as 0.
  double largest_entry(double* entries) const {
    const double value = std::exchange(entries[n_], 0);
    Block largest = Block{};
    for_blocks([&](std::ptrdiff_t column) {
      const Block block = block_at(entries + column);
      const Block magnitude = block < 0 ? -block : block;
      largest = magnitude > largest ? magnitude : largest;
    });
    entries[n_] = value;
    double size = largest[0];
    for (int i = 1; i < BLOCK_SIZE; ++i) size = largest[i] > size ? largest[i] : size;
    return size;
  }

  /// Whether a part of a variable counts in the objective.
  bool costs(int variable, double side) const {
    if (stage_ == Stage::feasibility) return forbids(ranges_[variable], side);
    return variable >= n_ && variable < n_ + problem_.k;
  }

  /// The costs of bringing the variable of a column above and below zero.
  void set_entry_costs(int column) const {
    const int variable = column_variables_[column];
    const double cost = stage_ == Stage::optimisation && costs(variable, 1) ? 1 : 0;
    const Range range = ranges_[variable];
    up_costs_[column] = forbids(range, 1) ? BARRED : cost;
    down_costs_[column] = forbids(range, -1) ? BARRED : cost;
  }

  void set_side(Row& row, double side) const {
    row.side = side;
    row.costs = costs(row.variable, side);
  }

  /// Calls `action` with the first column of each block that is still in use.
  template <class Action>
  void for_blocks(Action action) const {
    const std::ptrdiff_t dropped = first_ - BLOCK_SIZE;
    std::ptrdiff_t column = n_ + 1 - BLOCK_SIZE;
    do {
      action(column);
      column -= BLOCK_SIZE;
    } while (column > dropped);
  }

  std::ptrdiff_t count_blocks() const { return count_blocks_; }

  /// Calls `action(column, count)` for the blocks still in use, in groups of up to `GROUP_BLOCKS`
  /// from the last: the group is the block that begins at `column` and the `count - 1` before it.
  /// `count` is a constant, so that the blocks of a group stay in registers.
  template <class Action>
  void for_groups(Action action) const {
    std::ptrdiff_t column = n_ + 1 - BLOCK_SIZE;
    for (std::ptrdiff_t left = count_blocks(); left > 0;) {
      switch (std::min<std::ptrdiff_t>(left, GROUP_BLOCKS)) {
        case 1: action(column, std::integral_constant<int, 1>{}); break;
        case 2: action(column, std::integral_constant<int, 2>{}); break;
        case 3: action(column, std::integral_constant<int, 3>{}); break;
        default: action(column, std::integral_constant<int, GROUP_BLOCKS>{}); break;
      }
      column -= GROUP_BLOCKS * BLOCK_SIZE;
      left -= GROUP_BLOCKS;
    }
  }

  void begin_stage(Stage stage) {
    stage_ = stage;
    any_pinned_ = false;
    for (Row& row : active_rows()) {
      const Range range = row.range;
      set_side(row, range == Range::free ? side_of(row.entries[n_]) : row.side);
      any_pinned_ |= stage == Stage::optimisation && forbids(range, row.side);
    }
    for (int j = first_; j < n_; ++j) set_entry_costs(j);
  }

  L1Status minimise(Stage stage) {
    begin_stage(stage);
    int stalled = 0;
    bland_ = false;
    while (const std::optional<Entering> entering = choose_column()) {
      if (pivots_ >= problem_.max_iter) return L1Status::iteration_limit;
      Row* row = any_pinned_ ? pinned_row(entering->column) : nullptr;
      double step = 0;
      if (!row) {
        const Breakpoint* leaving = choose_row(*entering);
        if (!leaving) return L1Status::rounding;
        row = leaving->row;
        step = leaving->ratio;
      }
      pivot(*row, *entering);
      ++pivots_;
      // Only a step of zero leaves the objective where it was, since a gain that is only rounding
      // never enters.
      stalled = step > 0 ? 0 : stalled + 1;
      bland_ = stalled >= MAX_STALLED_PIVOTS;
    }
    return L1Status::optimal;
  }

  /// The gains are summed afresh for every pivot. Carried along, they would keep the rounding
  /// errors of large rows that have long left the objective, and those can exceed the tolerance.
  std::optional<Entering> choose_column() {
    Block most = Block{} - BARRED;
    for_groups([&](std::ptrdiff_t last, auto count) {
      constexpr int BLOCKS = decltype(count)::value;
      Block sums[BLOCKS] = {};
      for (const Row& row : active_rows()) {
        if (!row.costs) continue;
        for (int b = 0; b < BLOCKS; ++b) {
          sums[b] += row.side * block_at(row.entries + last - b * BLOCK_SIZE);
        }
      }
      for (int b = 0; b < BLOCKS; ++b) {
        const std::ptrdiff_t column = last - b * BLOCK_SIZE;
        const Block up = sums[b] - block_at(up_costs_ + column);
        const Block down = -sums[b] - block_at(down_costs_ + column);
        const Block gain = up < down ? down : up;
        block_at(slopes_ + column) = sums[b];
        block_at(gains_ + column) = gain;
        most = gain > most ? gain : most;
      }
    });
    double best_gain = most[0];
    for (int i = 1; i < BLOCK_SIZE; ++i) best_gain = most[i] > best_gain ? most[i] : best_gain;
    if (!(best_gain > toler_)) return std::nullopt;
    // A gain is summed over the rows in the objective, and what rounding leaves of it grows with
    // their sizes. Those of all rows bound them, so the sum is seldom needed.
    gain_floor_ = floor_for(total_size_);
    if (bland_ || !(best_gain > gain_floor_)) {
      double size = 0;
      for (const Row& row : active_rows()) size += row.costs ? row.size : 0;
      gain_floor_ = floor_for(size);
      if (!(best_gain > gain_floor_)) return std::nullopt;
    }
    int best = first_;
    if (!bland_) {
      // The first column of the largest gain.
      const double* gain = gains_ + first_;
      while (*gain != best_gain) ++gain;
      best = int(gain - gains_);
    } else {
      while (!(gains_[best] > gain_floor_)) ++best;
      for (int j = best + 1; j < n_; ++j) {
        if (gains_[j] > gain_floor_ && column_variables_[j] < column_variables_[best]) best = j;
      }
    }
    return Entering{best, side_of(slopes_[best]), gains_[best]};
  }

  /// A forbidden part that the first stage left basic at zero must not move, so it leaves the basis
  /// as soon as a column would move it.
  Row* pinned_row(int column) const {
    Row* pinned = nullptr;
    double largest = 0;
    for (Row& row : active_rows()) {
      const double entry = std::abs(row.entries[column]);
      if (entry > largest && entry > row.floor && forbids(row.range, row.side)) {
        largest = entry;
        pinned = &row;
      }
    }
    if (pinned) pinned->entries[n_] = 0;
    return pinned;
  }

  /// How much the slope of the objective rises, per unit rate, when a variable passes zero.
  double kink(Range range) const {
    if (stage_ == Stage::feasibility) return range == Range::zero ? 2 : 1;
    return range == Range::free ? 2 : BARRED;
  }

  /// A basic value that rounding has carried a little past zero counts as zero: its ratio is never
  /// negative, so that no step goes backward. Answers the end of the list and sets the least ratio.
  Breakpoint* list_breakpoints(const Entering& entering, double& nearest) const {
    Breakpoint* end = breakpoints_;
    nearest = BARRED;
    for (Row& row : active_rows()) {
      const double rate = row.side * entering.side * row.entries[entering.column];
      if (rate > row.floor && (stage_ == Stage::optimisation || row.range != Range::free)) {
        const double ratio = std::max(row.side * row.entries[n_], 0.0) / rate;
        nearest = std::min(nearest, ratio);
        *end++ = {ratio, rate, &row};
      }
    }
    return end;
  }

  /// Passes the breakpoints in order while the objective still falls. It is bounded below, so any
  /// gain that is left at the last one is rounding. Breakpoints are taken in groups of near ties
  /// (after Harris 1973): a basic value may pass zero by a share `NEAR_TIE` of itself, and so the
  /// pivot need not be a tiny element that happens to come first. The share is relative, since the
  /// step problems of the equilibrium solver hold amounts far below the tolerance that must not be
  /// overdrawn.
  const Breakpoint* choose_row(const Entering& entering) const {
    double gain = entering.gain;
    double nearest;
    Breakpoint* end = list_breakpoints(entering, nearest);
    while (end != breakpoints_) {
      const double reach = nearest * (1 + NEAR_TIE);
      double drop = 0;
      double largest = 0;
      std::ptrdiff_t within = 0;
      for (const Breakpoint* point = breakpoints_; point != end; ++point) {
        if (point->ratio <= reach) {
          drop += kink(point->row->range) * point->rate;
          largest = std::max(largest, point->rate);
          ++within;
        }
      }
      // Ratios that are not numbers never come within reach, and no row could leave.
      if (within == 0) return nullptr;
      if (bland_ || gain - drop <= toler_ || breakpoints_ + within == end) {
        const Breakpoint* leaving = leaving_row(end, reach, largest);
        Row& row = *leaving->row;
        if (row.side * row.entries[n_] < 0) row.entries[n_] = 0;
        return leaving;
      }
      // Past the group: those rows change sides, and the rest stay for the next group.
      gain -= drop;
      Breakpoint* rest = breakpoints_;
      nearest = BARRED;
      for (const Breakpoint* point = breakpoints_; point != end; ++point) {
        if (point->ratio <= reach) {
          set_side(*point->row, -point->row->side);
        } else {
          nearest = std::min(nearest, point->ratio);
          *rest++ = *point;
        }
      }
      end = rest;
    }
    return nullptr;
  }

  /// The first breakpoint of the group whose pivot is not much smaller than the largest (threshold
  /// pivoting) or, under Bland's rule, the one of the first variable of the whole group: a row
  /// passed over there may let the pivots cycle.
  const Breakpoint* leaving_row(const Breakpoint* end, double reach, double largest) const {
    const Breakpoint* chosen = nullptr;
    for (const Breakpoint* point = breakpoints_; point != end; ++point) {
      if (point->ratio > reach) continue;
      if (!bland_) {
        if (point->rate < PIVOT_SHARE * largest) continue;
        return point;
      }
      if (!chosen || point->row->variable < chosen->row->variable) chosen = point;
    }
    return chosen;
  }

  void pivot(Row& row, const Entering& entering) {
    const int j = entering.column;
    const int leaving = row.variable;
    row.variable = column_variables_[j];
    row.range = ranges_[row.variable];
    set_side(row, entering.side);
    if (ranges_[leaving] == Range::zero) {
      const int dropped = first_++;
      // Column n stays in use, so the count is positive.
      count_blocks_ = std::ptrdiff_t(unsigned(n_ + 1 - first_ + BLOCK_SIZE - 1) / BLOCK_SIZE);
      column_variables_[j] = column_variables_[dropped];
      up_costs_[j] = up_costs_[dropped];
      down_costs_[j] = down_costs_[dropped];
      up_costs_[dropped] = down_costs_[dropped] = BARRED;
      eliminate(row, j, row.entries[dropped],
                [dropped](const double* entries) { return entries[dropped]; });
    } else {
      column_variables_[j] = leaving;
      set_entry_costs(j);
      eliminate(row, j, 1, [](const double*) { return 0.0; });
    }
    if (row.variable < n_ && row.range == Range::free) set_aside(row);
  }

  /// Solves the pivot row for the variable of column j and substitutes it in the other rows. The
  /// column goes to another variable, whose entries are `own_entry` and `other_entry(row)`.
  template <class OtherEntry>
  void eliminate(Row& solved, int j, double own_entry, OtherEntry other_entry) {
    double* const pivot_row = solved.entries;
    const double element = pivot_row[j];
    pivot_row[j] = own_entry;
    if (relative_toler_) {
      total_size_ -= solved.size;
      solved.size = std::max(solved.size, std::abs(own_entry)) / std::abs(element);
      solved.floor = floor_for(solved.size);
      total_size_ += solved.size;
      solved.value_size /= std::abs(element);
    }
    if (count_blocks() > GROUP_BLOCKS) {
      for_blocks([&](std::ptrdiff_t column) { block_at(pivot_row + column) /= element; });
      substitute(solved, j, other_entry, [&](double* entries, double factor) {
        for_blocks([&](std::ptrdiff_t column) {
          block_at(entries + column) -= factor * block_at(pivot_row + column);
        });
      });
      return;
    }
    for_groups([&](std::ptrdiff_t last, auto count) {
      constexpr int BLOCKS = decltype(count)::value;
      Block pivot[BLOCKS];
      for (int b = 0; b < BLOCKS; ++b) {
        pivot[b] = block_at(pivot_row + last - b * BLOCK_SIZE) /= element;
      }
      substitute(solved, j, other_entry, [&](double* entries, double factor) {
        double* const group = entries + last;
        for (int b = 0; b < BLOCKS; ++b) block_at(group - b * BLOCK_SIZE) -= factor * pivot[b];
      });
    });
  }

  template <class OtherEntry, class Update>
  void substitute(const Row& solved, int j, OtherEntry other_entry, Update update) const {
    const auto substitute_in = [&](const Row* row, const Row* end) {
      for (; row != end; ++row) {
        double* const entries = row->entries;
        const double factor = entries[j];
        entries[j] = other_entry(entries);
        if (factor != 0) update(entries, factor);
      }
    };
    substitute_in(active_, &solved);
    substitute_in(&solved + 1, rows_end_);
  }

  /// A free unknown never leaves the basis. Its row is kept with the variables that it refers to.
  void set_aside(Row& row) {
    total_size_ -= row.size;
    const std::ptrdiff_t position = active_ - rows_;
    solved_first_[position] = first_;
    copy_short(column_variables_ + first_, n_ - first_, solved_columns_ + position * n_ + first_);
    // The rows trade places as whole blocks where a row fills one.
    if constexpr (sizeof(Row) == sizeof(Block) && std::is_trivially_copyable_v<Row>) {
      Block kept;
      Block moved;
      std::memcpy(&kept, &row, sizeof kept);
      std::memcpy(&moved, active_, sizeof moved);
      std::memcpy(&row, &moved, sizeof moved);
      std::memcpy(active_, &kept, sizeof kept);
    } else {
      std::swap(row, *active_);
    }
    ++active_;
  }

  /// Of the running stage.
  double objective() const {
    double sum = 0;
    for (const Row& row : active_rows()) {
      if (row.costs) sum += row.side * row.entries[n_];
    }
    return sum;
  }

  /// What rounding may have left in the objective.
  double objective_size() const {
    double size = 0;
    for (const Row& row : active_rows()) size += row.costs ? row.value_size : 0;
    return size;
  }

  /// Below this, a number that is made of numbers up to `size` is rounding. The tolerance is
  /// absolute for numbers up to 1 and relative beyond.
  double floor_for(double size) const {
    return relative_toler_ ? toler_ * std::max(1.0, size) : toler_;
  }
  bool is_significant(double value, double size) const { return value > floor_for(size); }

  /// Answers the sum of the absolute L1 residuals.
  double write_solution() const {
    for (std::ptrdiff_t i = 0; i < n_ + count_rows_; i += BLOCK_SIZE) {
      block_at(values_ + i) = Block{};
    }
    for (const Row& row : active_rows()) values_[row.variable] = row.entries[n_];
    for (std::ptrdiff_t position = active_ - rows_; position-- > 0;) {
      const Row& row = rows_[position];
      const int* const variables = solved_columns_ + position * n_;
      double value = row.entries[n_];
      for (int j = solved_first_[position]; j < n_; ++j) {
        value -= row.entries[j] * values_[variables[j]];
      }
      values_[row.variable] = value;
    }
    copy_short(values_, n_, problem_.x.data());
    copy_short(values_ + n_, count_rows_, problem_.res.data());
    double error = 0;
    for (int i = 0; i < problem_.k; ++i) error += std::abs(values_[n_ + i]);
    return error;
  }

  const L1Problem& problem_;
  const int n_;
  const int count_rows_;
  const double toler_;
  const bool relative_toler_;
  const std::ptrdiff_t stride_;
  double* const slopes_;  // per column, the gain of moving its variable upward, before its own cost
  double* const gains_;   // of moving it the better way, after its cost
  double* const up_costs_;
  double* const down_costs_;
  Range* const ranges_;
  double* const values_;

  Row* const rows_;  // those before `active_` have been set aside
  Row* active_;
  Row* const rows_end_;
  int* const column_variables_;  // those before `first_` have been dropped
  int first_ = 0;
  std::ptrdiff_t count_blocks_ = stride_ / BLOCK_SIZE;  // that hold a column still in use
  Breakpoint* const breakpoints_;
  int* const solved_first_;    // `first_` when each row was set aside
  int* const solved_columns_;  // and `column_variables_`

  Stage stage_ = Stage::feasibility;
  bool any_pinned_ = false;
  bool bland_ = false;
  int pivots_ = 0;
  double gain_floor_ = 0;  // the least gain that is no rounding, when a column was last chosen
  double total_size_ = 0;  // of the rows in use
};

LUMIVO_WIDEST_VECTORS L1Result run_simplex(const L1Problem& problem, L1Workspace& workspace) {
  return Simplex(problem, workspace).solve();
}

std::span<const double> row_of(const L1Problem& problem, int i) {
  return problem.q.subspan(std::size_t(i) * (problem.n + 2), problem.n + 1);
}

/// Computes every residual afresh from the rows as they were given, not from the tableau, into
/// `res` and the error, and answers whether the point keeps every constraint. A residual is
/// allowed the rounding of its own sum (Higham 2002, section 3.1) beside the tolerance.
bool keeps_constraints(const L1Problem& problem, const L1Workspace& workspace, L1Result& result) {
  const double tolerance = CHECK_TOLERANCE_FACTOR * problem.toler;
  const double rounding = (problem.n + 1) * std::numeric_limits<double>::epsilon();
  const auto keeps = [&](double code, double value, double limit) {
    return range_of_sign(code) == Range::free || std::abs(value) <= limit ||
           !forbids(range_of_sign(code), value);
  };
  bool kept = true;
  for (int j = 0; j < problem.n; ++j) {
    kept &= keeps(workspace.x_signs[j], problem.x[j], tolerance);
  }
  result.error = 0;
  const int count_rows = problem.k + problem.l + problem.m;
  for (int i = 0; i < count_rows; ++i) {
    const std::span<const double> row = row_of(problem, i);
    double r = row[problem.n];
    double size = std::abs(r);
    for (int j = 0; j < problem.n; ++j) {
      r -= row[j] * problem.x[j];
      size += std::abs(row[j] * problem.x[j]);
    }
    problem.res[i] = r;
    const double limit = tolerance + rounding * size;
    if (i < problem.k) {
      result.error += std::abs(r);
      kept &= keeps(workspace.res_signs[i], r, limit);
    } else if (i < problem.k + problem.l) {
      kept &= std::abs(r) <= limit;
    } else {
      kept &= r >= -limit;
    }
  }
  return kept;
}

double largest_magnitude(std::span<const double> values) {
  double largest = 0;
  for (double value : values) largest = std::max(largest, std::abs(value));
  return largest;
}

/// The problem again with every column, and every row that is no L1 row, brought to a largest
/// coefficient of 1. Neither changes the optimum nor the signs of the unknowns, but the pivots all
/// come out at another size.
L1Result solve_rescaled(const L1Problem& problem, L1Workspace& workspace) {
  const int n = problem.n;
  const int stride = n + 2;
  const int count_rows = problem.k + problem.l + problem.m;
  std::vector<double>& q = workspace.rescaled;
  q.assign(problem.q.begin(), problem.q.begin() + std::size_t(count_rows) * stride);
  const auto power_of_two_near = [](double size) {
    return size > 0 ? std::exp2(-std::round(std::log2(size))) : 1.0;
  };
  workspace.column_scales.assign(n, 1);
  for (int j = 0; j < n; ++j) {
    double largest = 0;
    for (int i = 0; i < count_rows; ++i) largest = std::max(largest, std::abs(q[i * stride + j]));
    workspace.column_scales[j] = power_of_two_near(largest);
    for (int i = 0; i < count_rows; ++i) q[i * stride + j] *= workspace.column_scales[j];
  }
  for (int i = problem.k; i < count_rows; ++i) {
    const std::span<double> row(&q[i * stride], n + 1);
    const double scale = power_of_two_near(largest_magnitude(row.first(n)));
    for (double& entry : row) entry *= scale;
  }
  std::ranges::copy(workspace.x_signs, problem.x.begin());
  std::ranges::copy(workspace.res_signs, problem.res.begin());
  L1Problem rescaled = problem;
  rescaled.q = q;
  L1Result result = run_simplex(rescaled, workspace);
  for (int j = 0; j < n; ++j) problem.x[j] *= workspace.column_scales[j];
  return result;
}

}  // namespace

L1Result cl1(const L1Problem& problem, L1Workspace& workspace) {
  if (!problem.check) return run_simplex(problem, workspace);
  if (problem.sign_constraints) {
    workspace.x_signs.assign(problem.x.begin(), problem.x.end());
    workspace.res_signs.assign(problem.res.begin(), problem.res.begin() + problem.k);
  } else {
    workspace.x_signs.assign(problem.n, 0);
    workspace.res_signs.assign(problem.k, 0);
  }
  L1Result result = run_simplex(problem, workspace);
  if (result.kode != L1Status::optimal || keeps_constraints(problem, workspace, result)) {
    return result;
  }
  // Rounding in the tableau led astray; one more solve, at other pivot sizes, before giving up.
  const int first_pivots = result.iter;
  result = solve_rescaled(problem, workspace);
  result.iter += first_pivots;
  if (result.kode == L1Status::optimal && keeps_constraints(problem, workspace, result)) {
    return result;
  }
  result.kode = L1Status::infeasible;
  result.failed_check = true;
  return result;
}

}  // namespace lumivo
