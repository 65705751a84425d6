#include "kinetics/stiff_path.h"

#include <algorithm>
#include <new>
#include <vector>

#include "numerics/stiff/dense_solver.h"
#include "numerics/stiff/integrator.h"

namespace lumivo {
namespace {

constexpr double FIRST_INCREMENT = 1e-13;  // mol
constexpr int MAX_INCREMENT_CUTS = 30;     // each to a tenth

/// The kinetics of a cell as differential equations: y is what each reactant has lost since the
/// time step began, and its derivative the rates at the equilibrium that the cell then reaches.
class ReactedAmounts final : public OdeSystem {
 public:
  ReactedAmounts(KineticCell& cell, std::vector<double>& last_equilibrated)
      : cell_(cell), comps_(cell.kinetics().comps), last_equilibrated_(last_equilibrated) {
    last_equilibrated_.clear();
  }

  bool derivative(double /*t*/, ConstVector y, Vector rates) override {
    if (!equilibrate_at(y)) return false;
    cell_.evaluate_rates(1, rates);
    return true;
  }

  // A step begins with a probe of the very state on which the last one ended.
  bool probe(double /*t*/, ConstVector y) override {
    return std::ranges::equal(y, last_equilibrated_) || equilibrate_at(y);
  }

  // The programs see the time of the last accepted step, not that of each evaluation.
  void reached(double t, double /*fraction*/) override { cell_.set_clock(elapsed + t); }

  void jacobian(const NewtonPoint& point, DenseMatrix& matrix) {
    for (std::size_t j = 0; j < comps_.size(); ++j) {
      if (!difference_column(point, j, matrix.column(j))) return;
    }
  }

  /// Equilibrates the state at the end of the time step, with the step's share of the REACTION.
  bool conclude(ConstVector y) {
    set_amounts(y);
    cell_.set_reaction(cell_.m_original());
    return cell_.equilibrate_trial(cell_.request().n_save, cell_.request().step_fraction);
  }

  double elapsed = 0;  // before the current start of the integrator, s

 private:
  void set_amounts(ConstVector y) {
    for (std::size_t j = 0; j < comps_.size(); ++j) {
      comps_[j].moles = std::min(y[j], cell_.m_original()[j]);
      comps_[j].m = cell_.m_original()[j] - comps_[j].moles;
    }
  }

  bool equilibrate() {
    cell_.set_reaction(cell_.m_original());
    return cell_.equilibrate_trial();
  }

  bool equilibrate_at(ConstVector y) {
    set_amounts(y);
    if (!equilibrate()) return false;
    last_equilibrated_.assign(y.begin(), y.end());
    return true;
  }

  bool difference_column(const NewtonPoint& point, std::size_t j, Vector column) {
    double increment = FIRST_INCREMENT;
    for (int cuts = 0; cuts <= MAX_INCREMENT_CUTS; ++cuts, increment /= 10) {
      set_amounts(point.y);
      comps_[j].m = std::max(comps_[j].m - increment, 0.0);
      comps_[j].moles += increment;
      if (!equilibrate()) continue;
      cell_.evaluate_rates(1, column);
      vector_linear_sum(1, column, -1, point.f, column);
      vector_scale(1 / increment, column, column);
      return true;
    }
    return false;
  }

  KineticCell& cell_;
  std::vector<KineticsComp>& comps_;
  std::vector<double>& last_equilibrated_;
};

void set_options(const Kinetics& kinetics, StiffOptions& options) {
  options.max_order = kinetics.stiff_order;
  options.max_steps = std::min(kinetics.stiff_steps, MAX_KINETIC_STEPS);
  options.tolerances.absolute.clear();
  for (const KineticsComp& comp : kinetics.comps) options.tolerances.absolute.push_back(comp.tol);
}

/// Starts the integrator of the workspace at y, making it only when it cannot be reused.
StiffIntegrator& start_integrator(Messages& msg, StiffWorkspace& work, OdeSystem& system,
                                  ConstVector y) {
  std::unique_ptr<StiffIntegrator>& integrator = work.integrator;
  const bool reusable = integrator && max_order_of(work.options) <= integrator->order_capacity();
  if (reusable && !integrator->reinit(system, 0, y, work.options)) integrator.reset();
  if (!reusable) integrator = StiffIntegrator::create(msg, system, 0, y, work.options);
  // Illegal input has explained itself among the diagnostics.
  if (!integrator) throw std::bad_alloc();
  integrator->attach(work.solver);
  return *integrator;
}

void announce_restart(Store& store, int steps, double elapsed, int calls) {
  const auto write = [&](OutputKind kind) {
    store.msg.output_msg(
        kind,
        "Stiff integration incomplete at step %d. Cell: %d\tTime: %e\tIntegrator calls: %d, "
        "continuing...\n",
        steps, store.progress.cell_no, elapsed, calls);
  };
  write(OutputKind::standard_error);
  if (store.progress.state == State::host_cell) write(OutputKind::host_kinetics_text);
}

void integrate_with_restarts(KineticCell& cell, double kin_time) {
  Messages& msg = cell.reactor.msg;
  const Kinetics& kinetics = cell.kinetics();
  StiffWorkspace& work = cell.stiff;
  ReactedAmounts system(cell, work.last_equilibrated);
  work.solver.set_jacobian(
      [&system](const NewtonPoint& point, DenseMatrix& matrix) { system.jacobian(point, matrix); });
  set_options(kinetics, work.options);
  std::vector<double>& y = cell.scratch;
  y.assign(kinetics.comps.size(), 0.0);

  long long steps = 0;
  for (int calls = 1;; ++calls) {
    StiffIntegrator& integrator = start_integrator(msg, work, system, y);
    const StiffStatus status = integrator.integrate(kin_time - system.elapsed, y).status;
    steps += integrator.statistics().steps;
    if (status == StiffStatus::success) {
      if (system.conclude(y)) return;
      msg.warning_msg("FAIL 2 after successful integration in stiff_integrate");
    }

    system.elapsed += integrator.last_good().t;
    y = integrator.last_good().y;
    announce_restart(cell.reactor, integrator.statistics().steps, system.elapsed, calls);
    if (calls >= kinetics.bad_step_max) msg.fatal_msg("Repeated restart of integration.");
    check_kinetic_steps(msg, steps);
  }
}

}  // namespace

void integrate_stiff(KineticCell& cell, double kin_time) {
  Used<Mix>& mix = cell.reactor.use.mix;
  cell.equilibrate_start(0);
  const Used<Mix> mix_to_report = mix;
  cell.start_trials();
  integrate_with_restarts(cell, kin_time);
  mix = mix_to_report;
}

}  // namespace lumivo
