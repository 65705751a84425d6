/*
 * Runs a column simulation in stages: it checks that the solutions exist, equilibrates the
 * starting cells, plans the mixing and then loops over the shifts. The later stages share one
 * ColumnRun, whose mixing plan and heat conduction are set before the first shift. Input errors
 * are counted as they are found, and stop_on_input_errors ends the run on them after the solution
 * check and again before the first shift.
 */
#include "transport/transport.h"

#include "input/dump.h"
#include "reaction/last_calculation.h"
#include "reaction/save.h"
#include "store/headings.h"
#include "transport/shift.h"
#include "transport/stagnant.h"

namespace lumivo {
namespace {

void report_missing(Messages& msg, int cell) {
  msg.input_error_msg("Solution %d is needed for transport, but is not defined.", cell);
}

/// A boundary through which nothing flows in may be left to copy its neighbour.
void provide_boundary(Store& store, int boundary, int neighbour, FlowDirection inflow) {
  EntityStore<Solution>& solutions = store.entities.solution;
  if (solutions.bsearch(boundary)) return;
  // With 10 cells and forward flow, a missing solution 0 is an error, while a missing 11 becomes a
  // copy of 10. If 10 is missing too, require_solutions has already reported it.
  if (store.column.ishift == inflow) {
    report_missing(store.msg, boundary);
  } else if (solutions.bsearch(neighbour)) {
    solutions.duplicate(neighbour, boundary);
  }
}

void require_solutions(Store& store) {
  const int n = store.column.count_cells;
  for (int cell = 1; cell <= n; ++cell) {
    if (store.entities.solution.search(cell)) continue;
    report_missing(store.msg, cell);
    store.hooks.poll_interrupt();
  }
  provide_boundary(store, 0, 1, FlowDirection::forward);
  provide_boundary(store, n + 1, n, FlowDirection::back);
  store.msg.stop_on_input_errors();
}

void equilibrate_initial_cell(ColumnRun& run, int cell) {
  Reactor& reactor = run.reactor;
  const Column& column = run.column;
  set_initial_moles(reactor, cell);
  run.equilibrate(cell, UseMix::none, cell);
  run.note_mobile_surface(cell);
  if (run.transp_surf && !column.multi_Dflag) {
    reactor.msg.input_error_msg("-multi_d must be defined for surface transport");
  }
  if (!column.is_boundary(cell)) {
    run.punch(cell);
    run.print(cell);
  }
  // With transport_start 5 and count_shifts 4 the shift loop never runs, so this is the last
  // calculation.
  if (column.transport_start > column.count_shifts) remember_calculation(reactor);
  saver(reactor);
}

void equilibrate_initial_solutions(ColumnRun& run) {
  Column& column = run.column;
  for (int cell = 1; cell <= column.last_number(); ++cell) {
    if (column.is_boundary(cell) || !run.cells.exists(cell)) continue;
    column.row(cell).temp = run.cells.solution(cell).tc;
  }

  dup_print(run.reactor, "Equilibrating initial solutions", Frame::dashes);
  run.reactor.progress.transport_step = 0;
  // A closed end has no boundary cell to equilibrate: with 10 cells, the first end closed and the
  // last not, cells 1 to 11 are taken.
  const int first = column.bcon_first == BoundaryCondition::closed ? 1 : 0;
  const int last = column.count_cells + (column.bcon_last == BoundaryCondition::closed ? 0 : 1);
  for (int cell = first; cell <= last; ++cell) equilibrate_initial_cell(run, cell);
  for (const int cell : run.cells.stagnant()) equilibrate_initial_cell(run, cell);
}

void set_up_mixing(ColumnRun& run) {
  Reactor& reactor = run.reactor;
  const Column& column = run.column;
  const double diffc_max = run.mcd_species.diffc_max();
  // The plan comes first because the dispersion mixes and the heat conduction are built from it.
  run.mixing = plan_mixing(reactor.msg, column, diffc_max);
  build_dispersion_mixes(reactor, run.mixing);
  // Mixing carries the heat of the diffusion it carries, and under multicomponent diffusion none.
  run.heat = HeatConduction(reactor, run.cells, run.mixing, column.multi_Dflag ? 0 : column.diffc);
  if (column.stag_data.is_first_order()) build_stagnant_mixes(run);
}

}  // namespace

void transport(Reactor& reactor) {
  Progress& progress = reactor.progress;
  const Column& column = reactor.column;
  progress.state = State::transport;
  progress.rate_sim_time_start = progress.rate_sim_time = 0;
  require_solutions(reactor);

  ColumnRun run(reactor);
  equilibrate_initial_solutions(run);
  set_up_mixing(run);
  reactor.model.last_model.force_prep = true;
  reactor.msg.stop_on_input_errors();

  for (long long step = column.transport_start; step <= column.count_shifts; ++step) {
    progress.transport_step = static_cast<int>(step);
    run_shift(run);
    // Counts by step number, not by shifts done: starting at 3 with a modulus of 5, the first dump
    // follows step 5. The zero test also guards the division.
    if (column.dump_modulus != 0 && step % column.dump_modulus == 0) dump(reactor);
  }

  reactor.msg.output_msg(OutputKind::screen, "\n");
  reactor.knobs.mass_water_switch = false;
  // The exchange leaves zero behind, so the time is not added twice.
  progress.initial_total_time += std::exchange(progress.rate_sim_time, 0);
}

}  // namespace lumivo
