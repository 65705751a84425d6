/*
 * Advances one cell over a time step, either by a single equilibration or by integrating its
 * kinetic reactants. The caller's arguments become one request, which also fixes the number the
 * result is saved under. Both integrators work through a shared cell object that is made on first
 * use and kept by the reactor for later cells.
 */
#include "kinetics/run_reactions.h"

#include <memory>

#include "kinetics/kinetic_cell.h"
#include "kinetics/runge_kutta.h"
#include "kinetics/stiff_path.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

/// Where a cell's new solution goes: aside, as long as its neighbours still mix with the old one.
int save_number(const Progress& progress, int cell, UseMix use_mix) {
  if (progress.state == State::advection) return WORKING_COPY;
  if (!progress.in_transport_cell()) return cell;
  if (use_mix == UseMix::dispersion) return WORKING_COPY;
  return use_mix == UseMix::stagnant ? working_copy_of(cell) : cell;
}

Kinetics* kinetics_of(Store& store, int cell) {
  // Outside a cell calculation, an entity with this number counts only if kinetics are in use.
  const bool applies = store.progress.in_cell() || store.use.kinetics.in;
  return applies ? store.entities.kinetics.bsearch(cell) : nullptr;
}

/// Notes where the time step starts, for the system that a failure poses.
void note_step(KineticStep& step, const Kinetics& kinetics, double kin_time) {
  step.time = kin_time;
  step.rk = kinetics.rk;
  step.m.clear();
  for (const KineticsComp& comp : kinetics.comps) step.m.push_back(comp.m);
}

void integrate(Reactor& reactor, const CellStep& request, Kinetics& kinetics, double kin_time) {
  if (!reactor.kinetic_cell) reactor.kinetic_cell = std::make_shared<KineticCell>(reactor);
  KineticCell& cell = *reactor.kinetic_cell;
  const ScopedValue no_reports(reactor.pr.all, false);
  // Must precede the integration, which changes the amounts and may overwrite `rk`: the
  // Runge-Kutta path turns 5 into 6, for example.
  note_step(reactor.kinetic_step, kinetics, kin_time);
  const ScopedValue integrating(reactor.kinetic_step.kinetics, &kinetics);

  reactor.hooks.poll_interrupt();
  cell.begin(request, kinetics);
  // Without reactants the Runge-Kutta path runs, even if the stiff one is requested.
  if (kinetics.use_stiff && !kinetics.comps.empty()) {
    integrate_stiff(cell, kin_time);
  } else {
    integrate_runge_kutta(cell, kin_time);
  }
  cell.finish();
  cell.set_clock(kin_time);
}

}  // namespace

void run_reactions(Reactor& reactor, int cell, double kin_time, UseMix use_mix,
                   double step_fraction) {
  reactor.progress.kin_time_x = kin_time;
  const CellStep request{.cell = cell,
                         .use_mix = use_mix,
                         .n_save = save_number(reactor.progress, cell, use_mix),
                         .step_fraction = step_fraction};
  // A time of zero skips the lookup, so a cell with kinetics is then only equilibrated.
  if (Kinetics* kinetics = kin_time > 0 ? kinetics_of(reactor, cell) : nullptr) {
    integrate(reactor, request, *kinetics, kin_time);
  } else if (set_and_run_wrapper(reactor, request) == StepResult::negative_moles) {
    stop_on_negative_concentration(reactor);
  }
}

}  // namespace lumivo
