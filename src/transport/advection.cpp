/*
 * Pushes solutions one cell along a column per step and lets every cell react after each shift.
 * Input is checked before anything moves; then each step shifts all solutions, and each cell in
 * ascending order reacts, is reported and is saved. The progress record is the shared state: it
 * holds the step, the cell and the clock, which stands at the same start for all cells of a step
 * and advances only when the step is done.
 */
#include "kinetics/run_reactions.h"
#include "reaction/last_calculation.h"
#include "reaction/save.h"
#include "report/report.h"
#include "report/selected_output.h"
#include "transport/transport.h"

namespace lumivo {
namespace {

// Errors are collected and the run stops only at the end, so one run lists every undefined
// solution. Cell 0 is tested as well, because it is the inflow that the first shift copies into
// cell 1.
void check_input(Store& store) {
  const AdvectionSettings& settings = store.advection;
  for (int cell = 0; cell <= settings.count_ad_cells; ++cell) {
    if (store.entities.solution.search(cell)) continue;
    store.hooks.poll_interrupt();
    store.msg.input_error_msg("Solution %d is needed for advection, but is not defined.", cell);
  }
  // The time step is part of the loop condition, so a positive one skips the search. One cell with
  // kinetics is enough for the message, hence the break.
  for (int cell = 1; settings.advection_kin_time <= 0 && cell <= settings.count_ad_cells; ++cell) {
    if (!store.entities.kinetics.bsearch(cell)) continue;
    store.msg.input_error_msg(
        "KINETIC reaction(s) defined, but time_step is not defined in ADVECTION keyword.");
    break;
  }
  store.msg.stop_on_input_errors();
}

bool reports_progress(const Store& store) { return store.pr.use && store.pr.all; }

void announce_step(Store& store) {
  const int step = store.progress.advection_step;
  // The cast keeps the fraction: step 5 in a column of 10 cells is 0.5 pore volumes.
  const double pore_volumes = static_cast<double>(step) / store.advection.count_ad_cells;
  store.msg.log("\nBeginning of advection time step %d, cumulative pore volumes %f.\n", step,
                pore_volumes);
  if (reports_progress(store)) {
    store.msg.report("Beginning of advection time step %d, cumulative pore volumes %f.\n", step,
                     pore_volumes);
  }
}

// Leaves the cell's result unsaved; `run_step` reports it and then calls `saver`.
void react_cell(Reactor& reactor, int cell) {
  const AdvectionSettings& settings = reactor.advection;
  Progress& progress = reactor.progress;
  set_initial_moles(reactor, cell);
  progress.cell_no = cell;
  set_advection(reactor,
                {.cell = cell, .use_mix = UseMix::user, .use_kinetics = true, .n_save = cell});
  run_reactions(reactor, cell, settings.advection_kin_time, UseMix::user, 1.0);
  if (settings.advection_kin_time_defined) {
    progress.rate_sim_time = progress.rate_sim_time_start + settings.advection_kin_time;
  }
}

void report_cell(Reactor& reactor, int cell) {
  const AdvectionSettings& settings = reactor.advection;
  const int step = reactor.progress.advection_step;
  // With a modulus of 5, steps 5 and 10 are printed and step 7 is not. The flags are indexed from
  // zero, so cell 1 uses entry 0.
  const bool print = step % settings.print_ad_modulus == 0 && settings.advection_print[cell - 1];
  const bool punch = step % settings.punch_ad_modulus == 0 && settings.advection_punch[cell - 1];
  reactor.msg.log("\nCell %d.\n\n", cell);
  if (print && reports_progress(reactor)) reactor.msg.report("\nCell %d.\n\n", cell);
  if (punch) punch_all(reactor);
  if (print) print_all(reactor);
}

/// A cell's result waits in the working copy until the next cell has reacted, so that a MIX of
/// neighbours sees them as the shift left them. It then moves out of it, since the next result
/// overwrites the working copy whole.
void run_step(Reactor& reactor) {
  EntityStore<Solution>& solutions = reactor.entities.solution;
  const int count = reactor.advection.count_ad_cells;
  const bool last_step = reactor.progress.advection_step == reactor.advection.count_ad_shifts;
  // Runs from the last cell down, so that each solution is copied onward before its own place is
  // overwritten. Solution 0 is never a target and feeds the column at every step.
  for (int cell = count; cell >= 1; --cell) solutions.duplicate(cell - 1, cell);

  for (int cell = 1; cell <= count; ++cell) {
    react_cell(reactor, cell);
    report_cell(reactor, cell);
    if (last_step && cell == count) remember_calculation(reactor);
    // Cell 1 has no predecessor whose result could be waiting. This must precede `saver`, which
    // replaces the working copy.
    if (cell > 1) solutions.shift(WORKING_COPY, cell - 1);
    saver(reactor);
  }
  // The last cell has no successor to trigger its move, so its result is put in place here.
  if (count > 0) solutions.duplicate(WORKING_COPY, count);
  // Only TRANSPORT carries them out; here they would pile up.
  reactor.column.change_surf.clear();
}

}  // namespace

void advection(Reactor& reactor) {
  Progress& progress = reactor.progress;
  progress.state = State::advection;
  check_input(reactor);
  progress.rate_sim_time_start = 0;
  reactor.model.last_model.force_prep = true;

  for (int done = 0; done < reactor.advection.count_ad_shifts; ++done) {
    reactor.hooks.poll_interrupt();
    progress.advection_step = done + 1;
    announce_step(reactor);
    run_step(reactor);
    // With a time step of 3600, the third step starts at 7200.
    progress.rate_sim_time_start += reactor.advection.advection_kin_time;
  }
  reactor.knobs.mass_water_switch = false;
  progress.initial_total_time += progress.rate_sim_time_start;
}

}  // namespace lumivo
