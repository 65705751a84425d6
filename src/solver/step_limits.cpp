#include <algorithm>
#include <cmath>

#include "solver/newton_steps.h"

namespace lumivo {
namespace {

constexpr double RUNAWAY_STEP = 1e8;                    // mol of a mineral
constexpr double RUNAWAY_REPLACEMENT = 10;              // mol
constexpr double MAX_PRECIPITATION = 100;               // mol per step
constexpr double FALL_TO_RISE = 1.3;                    // of a log activity
constexpr double MAX_MU_RISE = 100;                     // times the ionic strength
constexpr double MAX_WATER_RISE = 0.26236426446749106;  // ln 1.3
constexpr double MAX_WATER_FALL = 0.1823215567939546;   // ln 1.2

bool is_mineral(const Unknown& x) {
  return x.type == UnknownType::pure_phase || x.type == UnknownType::solid_solution;
}

/// The factor by which the steps of all minerals are shortened together.
class MineralFactor {
 public:
  explicit MineralFactor(System& sys) : sys_(sys) {}
  double value() const { return factor_; }

  /// A step that no shortening can mend is changed itself.
  void admit(const Unknown& x, double& step) {
    if (std::abs(step) > RUNAWAY_STEP) step = std::copysign(RUNAWAY_REPLACEMENT, step);
    if (x.dissolve_only && step < 0) admit_regrowth(x, step);
    if (x.moles > 0 && step > x.moles) {
      if (raise(step / x.moles)) {
        trace("%-10.10s, Removing more than total mineral.\t%f\n", x.description, factor_);
      }
    } else if (x.moles <= 0 && step > 0) {
      trace("%-10.10s\tDelta: %e\tMass: %e   Dissolving mineral with 0.0 mass.\n ", x.description,
            step, x.moles);
      step = 0;
    } else if (step < -MAX_PRECIPITATION && raise(-step / MAX_PRECIPITATION)) {
      trace("%-10.10s, Precipitating too much mineral.\t%f\n", x.description, factor_);
    }
  }

 private:
  void admit_regrowth(const Unknown& x, double& step) {
    const double initial = x.pure_phase->initial_moles;
    const double dissolved = initial - x.moles;
    if (!(-step > dissolved)) return;
    if (dissolved == 0) {
      trace("%-10.10s, Precipitating dissolve_only mineral.\tDelta %e\n", x.description, step);
      step = 0;
    } else if (raise(std::abs(step / dissolved))) {
      trace(
          "%-10.10s, Precipitating too much dissolve_only mineral.\tDelta %e\tCurrent %e\t"
          "Initial %e\n",
          x.description, step, x.moles, initial);
    }
  }

  bool raise(double factor) {
    if (!(factor > factor_)) return false;
    factor_ = factor;
    return true;
  }

  template <class... Args>
  void trace(Format<Args...> format, const Args&... args) {
    if (sys_.knobs.debug_model) sys_.msg.report<Args...>(format, args...);
  }

  System& sys_;
  double factor_ = 1;
};

double mineral_factor(System& sys) {
  Model& model = sys.model;
  MineralFactor factor(sys);
  for (const Unknown* first : {model.pure_phase_unknown, model.s_s_unknown}) {
    for (const Unknown& x : unknowns_from(model, first)) factor.admit(x, model.delta[x.number]);
  }
  return factor.value();
}

/// Shortens the steps of the minerals, and finds what they add to each balance.
void transfer_mass(Model& model, double factor) {
  for (Unknown& x : model.x) x.delta = 0;
  replay(model.sum_delta);
  if (factor == 1) return;
  for (Unknown& x : model.x) {
    x.delta /= factor;
    if (is_mineral(x)) model.delta[x.number] /= factor;
  }
}

struct Limits {
  double rise;
  double fall;
};

Limits limits_of(const Model& model, const Unknown& x, double up, double pe_up) {
  switch (x.type) {
    case UnknownType::ionic_strength: return {MAX_MU_RISE * model.mu_x, model.mu_x};
    case UnknownType::water_activity:
    case UnknownType::log_gamma: return {up, up};
    case UnknownType::mass_hydrogen: return {pe_up, FALL_TO_RISE * pe_up};
    case UnknownType::mass_oxygen: return {MAX_WATER_RISE, MAX_WATER_FALL};
    case UnknownType::gas_moles:
      // An empty gas phase must not hold up the other unknowns; `reset` keeps it at its floor.
      if (x.moles <= 0) return {0.1, HUGE_VAL};
      return {std::min(1000 * x.moles, 1.0), x.moles};
    default: return {up, FALL_TO_RISE * up};
  }
}

/// The factor by which the steps of all other unknowns are shortened together.
double general_factor(System& sys) {
  const Model& model = sys.model;
  const double up = sys.newton.log_step_size(sys.newton.step_size_now);
  const double pe_up = sys.newton.log_pe_step_size(sys.newton.pe_step_size_now);
  double factor = 1;
  for (const Unknown& x : model.x) {
    if (is_mineral(x)) continue;
    const Limits limits = limits_of(model, x, up, pe_up);
    const double step = model.delta[x.number];
    const double ratio = step > 0 ? step / limits.rise : -step / limits.fall;
    if (ratio > factor) {
      factor = ratio;
      if (sys.knobs.debug_model) sys.msg.report("%-10.10s\t%f\n", x.description, ratio);
    }
  }
  return factor;
}

/// An element that balances the charge may be asked to fall without end while the ions that call it
/// back have yet to come. It falls at the limit on its own: its step would otherwise shorten every
/// other, and it would sink below what the linear step can see before the others had moved.
void clip_charge_balance(System& sys) {
  Model& model = sys.model;
  const Unknown* x = model.charge_balance_unknown;
  if (!x || x == model.ph_unknown || x == model.pe_unknown) return;
  const double up = sys.newton.log_step_size(sys.newton.step_size_now);
  const Limits limits = limits_of(model, *x, up, up);
  double& step = model.delta[x->number];
  step = std::max(step, -limits.fall);
}

std::span<double> steps_of(Model& model) { return {model.delta.data(), model.x.size()}; }

/// Answers how many steps were not numbers.
int drop_nan_steps(Model& model) {
  const std::span<double> steps = steps_of(model);
  const auto is_nan = [](double step) { return std::isnan(step); };
  const auto count = static_cast<int>(std::ranges::count_if(steps, is_nan));
  if (count > 0) [[unlikely]] {
    std::ranges::replace_if(steps, is_nan, 0.0);
  }
  return count;
}

void trace_factor(System& sys, double factor) {
  double sum = 0;
  for (const double step : steps_of(sys.model)) sum += std::abs(step);
  sys.msg.report("\nSum of deltas: %12.6f\n", sum);
  sys.msg.report("Factor: %12.4e\n", factor);
}

}  // namespace

void limit_step(System& sys) {
  Model& model = sys.model;
  const bool limited = !sys.newton.calculating_deriv;
  const double for_minerals = limited ? mineral_factor(sys) : 1;
  if (const int count = drop_nan_steps(model)) sys.msg.warning_msg("%d delta equal NaN\n", count);
  if (has_phase_unknowns(model)) transfer_mass(model, for_minerals);

  if (limited) clip_charge_balance(sys);
  const double factor = limited ? general_factor(sys) : 1;
  if (sys.knobs.debug_model) trace_factor(sys, factor);
  if (factor == 1 && for_minerals == 1) return;
  for (const Unknown& x : model.x) {
    if (!is_mineral(x)) model.delta[x.number] *= 1 / factor;
  }
  if (const int count = drop_nan_steps(model)) {
    sys.msg.warning_msg("%d delta equal NaN after scaling\n", count);
  }
}

}  // namespace lumivo
