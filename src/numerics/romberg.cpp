/*
 * Integrates by refining a midpoint rule threefold at each stage and extrapolating the estimates
 * towards a zero step. The form for one integrand wraps its function and calls the form for
 * several, which samples them at shared points and drops each from the running set once it
 * converges or stops being finite. The buffers live in RombergWork and the returned span views
 * them, so the next call with the same work overwrites the results.
 */
#include "numerics/romberg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace lumivo {
namespace {

constexpr int MAX_STAGES = 20;
constexpr int ORDER = RombergWork::ORDER;
/// The square of the step falls by 9 from row to row.
using Row = RombergWork::Row;

/// Extrapolates a row whose first entry has just been refined, and answers the integral when the
/// stage meets the tolerance.
std::optional<Quadrature> extrapolate(Row& row, const Row& above, int stage, double tol) {
  // Plain estimates that agree end the integral without extrapolation; two zeros agree, as 0 <= 0.
  if (std::abs(row[0] - above[0]) <= tol * std::abs(row[0])) return Quadrature{row[0], stage};
  double ratio = 1;
  for (int order = 1; order <= std::min(stage - 1, ORDER); ++order) {
    ratio *= 9;
    row[order] = row[order - 1] + (row[order - 1] - above[order - 1]) / (ratio - 1);
  }
  const double error = std::abs(row[ORDER] - row[ORDER - 1]);
  // The highest order is first filled at stage 5; until then row[ORDER] may hold a leftover from
  // an earlier integral, so the stage is tested too.
  if (stage > ORDER && (error <= tol * std::abs(row[ORDER]) || error < tol)) {
    return Quadrature{row[ORDER], stage};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Quadrature> integrate_romberg(const std::function<double(double)>& f, double a,
                                            double b, double tol) {
  const auto one = [&f](double x, std::span<const bool>, std::span<double> values) {
    values[0] = f(x);
  };
  RombergWork work;
  return integrate_romberg(std::cref(one), 1, a, b, tol, work)[0];
}

std::span<const std::optional<Quadrature>> integrate_romberg(const Integrands& f, std::size_t count,
                                                             double a, double b, double tol,
                                                             RombergWork& work) {
  work.results.assign(count, std::nullopt);
  if (work.running_room < count) {
    // A plain array, because a std::vector of bool packs its bits and cannot be viewed as a span
    // of bool.
    work.running = std::make_unique<bool[]>(count);
    work.running_room = count;
  }
  bool* const running = work.running.get();
  std::fill_n(running, count, true);
  const std::span<const bool> wanted(running, count);
  work.values.resize(count);
  work.second.resize(count);
  work.sums.resize(count);
  work.rows.resize(count);
  std::vector<std::optional<Quadrature>>& results = work.results;
  const std::span<double> values(work.values);
  const std::span<double> second(work.second);
  std::vector<double>& sums = work.sums;
  std::vector<Row>& rows = work.rows;

  f((a + b) / 2, wanted, values);
  for (std::size_t k = 0; k < count; ++k) rows[k][0] = (b - a) * values[k];
  std::size_t left_running = count;
  long long panels = 1;
  for (int stage = 2; stage <= MAX_STAGES && left_running > 0; ++stage, panels *= 3) {
    // The midpoint rule on three times as many panels; the old midpoints stay midpoints.
    const double width = (b - a) / static_cast<double>(panels);
    std::fill(sums.begin(), sums.end(), 0.0);
    for (long long i = 0; i < panels; ++i) {
      const double left = a + static_cast<double>(i) * width;
      f(left + width / 6, wanted, values);
      f(left + 5 * width / 6, wanted, second);
      for (std::size_t k = 0; k < count; ++k) {
        // A stopped integrand need not set its values, so they may be stale.
        if (running[k]) sums[k] += values[k] + second[k];
      }
    }
    for (std::size_t k = 0; k < count; ++k) {
      if (!running[k]) continue;
      // A copy, since the refinement and extrapolate overwrite the row in place.
      const Row above = rows[k];
      // For x squared from 0 to 1, the first estimate is 0.25 and the points 1/6 and 5/6 add
      // 0.7222, giving 0.3241; extrapolate then adds 0.0741 / 8 to reach 0.3333.
      rows[k][0] = (above[0] + width * sums[k]) / 3;
      // The result stays empty: each estimate builds on the last, so later stages could not
      // recover.
      if (!std::isfinite(rows[k][0])) {
        running[k] = false;
      } else if ((results[k] = extrapolate(rows[k], above, stage, tol))) {
        running[k] = false;
      }
      if (!running[k]) --left_running;
    }
  }
  return results;
}

std::vector<std::optional<Quadrature>> integrate_romberg(const Integrands& f, std::size_t count,
                                                         double a, double b, double tol) {
  RombergWork work;
  integrate_romberg(f, count, a, b, tol, work);
  return std::move(work.results);
}

}  // namespace lumivo
