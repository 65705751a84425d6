#include "kinetics/runge_kutta.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "reaction/save.h"
#include "store/headings.h"

namespace lumivo {
namespace {

constexpr int STAGES = 6;
using Weights = std::array<double, STAGES>;

// Cash and Karp (1990), ACM Trans. Math. Softw. 16, 201-222.
constexpr Weights STAGE_TIME = {0, 0.2, 0.3, 0.6, 1, 0.875};
constexpr std::array<Weights, STAGES> STAGE_WEIGHTS = {{
    {},
    {1.0 / 5},
    {3.0 / 40, 9.0 / 40},
    {3.0 / 10, -9.0 / 10, 6.0 / 5},
    {-11.0 / 54, 5.0 / 2, -70.0 / 27, 35.0 / 27},
    {1631.0 / 55296, 175.0 / 512, 575.0 / 13824, 44275.0 / 110592, 253.0 / 4096},
}};
constexpr Weights FIFTH_ORDER = {37.0 / 378, 0, 250.0 / 621, 125.0 / 594, 0, 512.0 / 1771};
constexpr Weights FOURTH_ORDER = {2825.0 / 27648, 0,      18575.0 / 48384, 13525.0 / 55296,
                                  277.0 / 14336,  1.0 / 4};
constexpr Weights ERROR_WEIGHTS = [] {
  Weights difference{};
  for (int s = 0; s < STAGES; ++s) difference[s] = FIFTH_ORDER[s] - FOURTH_ORDER[s];
  return difference;
}();

/// By order less one: the whole step from the first stages, good for constant rates only.
constexpr std::array<Weights, 3> SHORTCUT_WEIGHTS = {{{1}, {0.3, 0.7}, {0.5, -1.5, 2}}};
constexpr int LAST_SHORTCUT_ORDER = 3;

constexpr double SAFETY = 0.7;
constexpr double MAX_GROWTH = 4;
constexpr double NEGLIGIBLE_ERROR = 0.000577;  // of the tolerance; the step then grows most
constexpr double DEFAULT_STAGE_LIMIT = 0.1;    // mol
constexpr double FAILED_STAGE_EXCESS = 9;      // leaves 7 % of the step
constexpr double EXHAUSTED = 1e-30;            // mol
/// A step that fails to equilibrate at this share of the time step is a bad one: rates that draw on
/// an absent element would otherwise creep on for ever, taking what counts as nothing.
constexpr double CREEPING_STEP = 1e-6;
constexpr int STATUS_WIDTH = 37;

class RungeKutta {
 public:
  RungeKutta(KineticCell& cell, double kin_time);
  void integrate();

 private:
  enum class Attempt { retry, accepted, unsuited };

  // Rows of the scratch, after one for each stage.
  static constexpr int END_ROW = STAGES;
  static constexpr int START_ROW = STAGES + 1;
  static constexpr int ROWS = STAGES + 2;

  std::span<double> row(int index) const {
    return std::span(cell_.scratch).subspan(index * comps_.size(), comps_.size());
  }
  /// Each reactant's amount at the start of the current step.
  std::span<double> m_temp() const { return row(START_ROW); }
  double combination(const Weights& weights, std::size_t j) const;

  void first_stage();
  Attempt attempt_step();
  bool evaluate_stage(int stage);
  Attempt euler_shortcut();
  Attempt finish_shortcut();
  Attempt judge_step();

  void set_reaction(const Weights& weights);
  void set_amounts(const Weights& weights);
  bool equilibrate();
  bool react_to_end(const Weights& weights);
  void set_clock(double share_of_step);
  bool rates_constant(int index) const;
  bool within_limit(int stage);
  void shrink(double excess);
  void resize_step(double h);
  Attempt accept();
  void show_status() const;

  KineticCell& cell_;
  Reactor& reactor_;
  Kinetics& kinetics_;
  std::vector<KineticsComp>& comps_;
  const double kin_time_;

  double h_;
  double done_ = 0;
  double stage_limit_;  // most that one stage may react of a reactant, mol
  bool shortcut_;       // the rates have been constant so far, and the step is the whole time
  int bad_steps_ = 0;
  int good_steps_ = 0;
};

RungeKutta::RungeKutta(KineticCell& cell, double kin_time)
    : cell_(cell),
      reactor_(cell.reactor),
      kinetics_(cell.kinetics()),
      comps_(kinetics_.comps),
      kin_time_(kin_time) {
  cell.scratch.assign(ROWS * comps_.size(), 0.0);
  kinetics_.rk = kinetics_.rk > LAST_SHORTCUT_ORDER ? STAGES : std::max(kinetics_.rk, 1);
  const double divide = kinetics_.step_divide;
  h_ = divide > 1 ? kin_time / divide : kin_time;
  stage_limit_ = divide < 1 ? divide : DEFAULT_STAGE_LIMIT;
  shortcut_ = kinetics_.rk <= LAST_SHORTCUT_ORDER && divide <= 1;
}

void RungeKutta::integrate() {
  status(reactor_);
  while (done_ < kin_time_) {
    first_stage();
    while (attempt_step() == Attempt::retry) {
    }
  }
}

double RungeKutta::combination(const Weights& weights, std::size_t j) const {
  double sum = 0;
  for (int s = 0; s < STAGES; ++s) sum += weights[s] * row(s)[j];
  return sum;
}

void RungeKutta::first_stage() {
  cell_.start_trials();
  for (std::size_t j = 0; j < comps_.size(); ++j) m_temp()[j] = comps_[j].m;
  set_clock(0);
  cell_.evaluate_rates(h_, row(0));
  within_limit(0);
}

RungeKutta::Attempt RungeKutta::attempt_step() {
  check_kinetic_steps(reactor_.msg, static_cast<long long>(good_steps_) + bad_steps_);
  if (bad_steps_ > kinetics_.bad_step_max || !(done_ + h_ > done_)) {
    reactor_.msg.fatal_msg(
        "Bad RK steps > %d. Please decrease (time)step or increase -bad_step_max.",
        kinetics_.bad_step_max);
  }
  if (shortcut_ && kinetics_.rk == 1) {
    if (const Attempt result = euler_shortcut(); result != Attempt::unsuited) return result;
  }
  for (int stage = 1; stage < STAGES; ++stage) {
    if (!evaluate_stage(stage)) return Attempt::retry;
    shortcut_ = shortcut_ && rates_constant(stage);
    if (shortcut_ && kinetics_.rk == stage + 1) return finish_shortcut();
  }
  return judge_step();
}

/// False when the step has had to shrink.
bool RungeKutta::evaluate_stage(int stage) {
  set_reaction(STAGE_WEIGHTS[stage]);
  if (!equilibrate()) return false;
  set_amounts(STAGE_WEIGHTS[stage]);
  set_clock(STAGE_TIME[stage]);
  cell_.evaluate_rates(h_, row(stage));
  return within_limit(stage);
}

RungeKutta::Attempt RungeKutta::euler_shortcut() {
  const bool reacts =
      std::ranges::any_of(row(0), [](double amount) { return std::abs(amount) > MIN_TOTAL; });
  if (reacts && !react_to_end(SHORTCUT_WEIGHTS[0])) return Attempt::retry;
  set_clock(1);
  cell_.evaluate_rates(h_, row(END_ROW));
  if (rates_constant(END_ROW)) return accept();

  kinetics_.rk = LAST_SHORTCUT_ORDER;
  shortcut_ = false;
  return Attempt::unsuited;
}

RungeKutta::Attempt RungeKutta::finish_shortcut() {
  if (!react_to_end(SHORTCUT_WEIGHTS[kinetics_.rk - 1])) return Attempt::retry;
  cell_.evaluate_rates(h_, row(END_ROW));
  if (rates_constant(END_ROW)) kinetics_.rk = 1;
  return accept();
}

/// Accepts or rejects a step of all six stages, and chooses the length of the next.
RungeKutta::Attempt RungeKutta::judge_step() {
  double error = 0;
  for (std::size_t j = 0; j < comps_.size(); ++j) {
    error = std::max(error, std::abs(combination(ERROR_WEIGHTS, j)) / comps_[j].tol);
  }
  if (error > 1) {
    ++bad_steps_;
    resize_step(good_steps_ == 0 ? SAFETY * h_ / error : SAFETY * h_ * std::pow(error, -0.25));
    show_status();
    return Attempt::retry;
  }

  if (!react_to_end(FIFTH_ORDER)) return Attempt::retry;
  // Programs may keep records with PUT, which should be those of the accepted state.
  cell_.evaluate_rates(h_, row(END_ROW));
  accept();
  h_ *= error > NEGLIGIBLE_ERROR ? SAFETY * std::pow(error, -0.2) : MAX_GROWTH;
  h_ = std::min(h_, kin_time_ - done_);
  show_status();
  return Attempt::accepted;
}

void RungeKutta::set_reaction(const Weights& weights) {
  for (std::size_t j = 0; j < comps_.size(); ++j) comps_[j].moles = combination(weights, j);
  cell_.set_reaction(m_temp());
}

void RungeKutta::set_amounts(const Weights& weights) {
  for (std::size_t j = 0; j < comps_.size(); ++j) {
    const double left = m_temp()[j] - combination(weights, j);
    comps_[j].m = left < EXHAUSTED ? 0 : left;
    comps_[j].moles = 0;
  }
}

/// False when the reaction takes more than the cell holds, and the step has shrunk.
bool RungeKutta::equilibrate() {
  if (cell_.equilibrate_trial()) return true;
  if (h_ < CREEPING_STEP * kin_time_) ++bad_steps_;
  shrink(FAILED_STAGE_EXCESS);
  return false;
}

bool RungeKutta::react_to_end(const Weights& weights) {
  set_reaction(weights);
  set_amounts(weights);
  return equilibrate();
}

void RungeKutta::set_clock(double share_of_step) { cell_.set_clock(done_ + share_of_step * h_); }

bool RungeKutta::rates_constant(int index) const {
  for (std::size_t j = 0; j < comps_.size(); ++j) {
    if (std::abs(row(index)[j] - row(0)[j]) > comps_[j].tol) return false;
  }
  return true;
}

/// Shrinks the step, and answers false, when a stage reacts too much at once.
bool RungeKutta::within_limit(int stage) {
  double excess = 0;
  for (const double amount : row(stage)) excess = std::max(excess, std::abs(amount) / stage_limit_);
  if (excess > 1) shrink(excess);
  return excess <= 1;
}

void RungeKutta::shrink(double excess) { resize_step(SAFETY * h_ / (excess + 1)); }

/// Goes back to the start of the step, whose first stage scales with its length.
void RungeKutta::resize_step(double h) {
  for (std::size_t j = 0; j < comps_.size(); ++j) {
    row(0)[j] *= h / h_;
    comps_[j].m = m_temp()[j];
  }
  h_ = h;
  shortcut_ = false;
}

RungeKutta::Attempt RungeKutta::accept() {
  saver(reactor_);
  ++good_steps_;
  // A sum that fell short of the end by rounding would cost another step.
  done_ = h_ < kin_time_ - done_ ? done_ + h_ : kin_time_;
  return Attempt::accepted;
}

void RungeKutta::show_status() const {
  Messages& msg = reactor_.msg;
  if (!reactor_.pr.status || !reactor_.progress.status_on || !msg.wants(OutputKind::screen) ||
      !status_due(reactor_.progress)) {
    return;
  }
  const int percent = static_cast<int>(done_ / kin_time_ * 100);
  backspace_screen(msg, STATUS_WIDTH);
  msg.output_msg(OutputKind::screen, "%-37s",
                 sformat("RK-steps: Bad%4d. OK%5d. Time %3d%%", bad_steps_, good_steps_, percent));
}

/// The trials have run without the cell's mix; the caller's report is to show it.
void show_mix_again(Store& store, const CellStep& request) {
  Mix* mix = nullptr;
  if (request.use_mix == UseMix::dispersion) {
    mix = &store.column.dispersion_mix[request.cell - 1];
  } else if (request.use_mix != UseMix::none && store.progress.state == State::transport) {
    mix = store.stagnant_mix(request.cell);
  }
  if (mix) store.use.mix = {.in = true, .n_user = request.cell, .ptr = mix};
}

}  // namespace

void integrate_runge_kutta(KineticCell& cell, double kin_time) {
  cell.equilibrate_start(cell.request().step_fraction);
  RungeKutta(cell, kin_time).integrate();
  cell.set_clock(kin_time);
  cell.equilibrate_end();
  show_mix_again(cell.reactor, cell.request());
}

}  // namespace lumivo
