#include "transport/shift.h"

#include <algorithm>

#include "kinetics/run_reactions.h"
#include "reaction/save.h"
#include "store/headings.h"
#include "transport/mcd_run.h"
#include "transport/stagnant.h"

namespace lumivo {
namespace {

void show_status(ColumnRun& run, int mixrun, int cell) {
  if (!wants_status(run.reactor)) return;
  status(run.reactor,
         sformat("Transport step %3d. %s %3d. Cell %3d. (Max. iter %3d)",
                 run.reactor.progress.transport_step, run.column.multi_Dflag ? "MCDrun" : "Mixrun",
                 mixrun, cell, run.max_iterations));
}

void note_iterations(ColumnRun& run) {
  run.max_iterations = std::max(run.max_iterations, run.reactor.model.iterations);
}

void conduct_heat(ColumnRun& run) {
  if (!run.heat.active()) return;
  run.heat.mix_cell_temperatures(run.reactor, run.cells);
  for (int cell = 1; cell <= run.column.count_cells; ++cell) run.equilibrate_in_place(cell);
}

/// A mobile cell with a stagnant partner has their exchange still to come.
bool ends_shift(const ColumnRun& run, int cell, RunOfShift place) {
  return place == RunOfShift::last && !run.has_stagnant_partner(cell);
}

void report_cell(ColumnRun& run, int cell, RunOfShift place) {
  if (!ends_shift(run, cell, place)) return;
  run.punch(cell);
  run.print(cell);
}

void save_cell(ColumnRun& run, int cell, RunOfShift place) {
  if (ends_shift(run, cell, place)) {
    run.save_last_of_shift(cell);
  } else {
    saver(run.reactor);
  }
}

/// A cell's result waits in the working copy until the next cell has mixed with its old solution.
/// Within the run it moves out of it, since the next result overwrites the working copy whole.
void mix_mobile_cells(ColumnRun& run, int mixrun, RunOfShift place) {
  EntityStore<Solution>& solutions = run.reactor.entities.solution;
  for (int cell = 1; cell <= run.column.count_cells; ++cell) {
    note_iterations(run);
    show_status(run, mixrun, cell);
    run.react(cell, run.mixing.t_kin, UseMix::dispersion, run.mixing.step_fraction);
    report_cell(run, cell, place);
    if (cell > 1) solutions.shift(WORKING_COPY, cell - 1);
    save_cell(run, cell, place);
  }
  solutions.duplicate(WORKING_COPY, run.column.count_cells);
}

/// `offset` is the reaction time that the mobile cells have had in this shift, s.
void mixing_run(ColumnRun& run, int mixrun, double offset) {
  Reactor& reactor = run.reactor;
  const Column& column = run.column;
  const Mixing& mixing = run.mixing;
  const RunOfShift place = mixrun == mixing.nmix ? RunOfShift::last : RunOfShift::earlier;
  if (wants_headings(reactor)) {
    dup_print(reactor,
              sformat("Transport step %3d. %s %3d.", reactor.progress.transport_step,
                      column.multi_Dflag ? "Multicomponent diffusion run" : "Mixrun", mixrun),
              Frame::none);
  }
  run.set_clock(offset, mixing.t_kin);
  conduct_heat(run);
  if (run.transp_surf) run.mobile_surfaces.surface_transport_run(mixing);
  if (column.multi_Dflag) mcd_mix_run(reactor, run.cells, run.mcd_fluxes, mixing.t_mix);
  mix_mobile_cells(run, mixrun, place);

  run.set_clock((mixrun - 1) * mixing.t_mix, mixing.t_mix);
  if (column.stag_data.count_stag == 0) return;
  for (int cell = 1; cell <= column.count_cells; ++cell) stagnant_exchange(run, cell, place);
}

/// Water enters throughout a step, so on average it has reacted for half of it. The water that it
/// replaces has had the other half.
bool splits_step(const Column& column, int cell) {
  return cell == inflow_cell(column) && column.count_cells > 1;
}

void react_before_leaving(ColumnRun& run, double offset) {
  Reactor& reactor = run.reactor;
  const int cell = inflow_cell(run.column);
  if (!splits_step(run.column, cell) || !reactor.entities.kinetics.bsearch(cell)) return;
  const double half = run.mixing.t_kin / 2;
  run.set_clock(offset, half);
  reactor.progress.cell_no = cell;
  run_reactions(reactor, cell, half, UseMix::none, 0);
  saver(reactor);
}

/// Each water moves on a cell; the next shift overwrites the one that it leaves, except the
/// boundary's, which is copied.
void move_solutions(ColumnRun& run) {
  EntityStore<Solution>& solutions = run.reactor.entities.solution;
  for_each_shift(run.column, [&](int upstream, int cell) {
    if (run.column.is_boundary(upstream)) {
      solutions.duplicate(upstream, cell);
    } else {
      solutions.shift(upstream, cell);
    }
  });
}

void react_shifted_cells(ColumnRun& run, double offset) {
  const Mixing& mixing = run.mixing;
  const RunOfShift place = mixing.nmix == 0 ? RunOfShift::last : RunOfShift::earlier;
  for (int cell = 1; cell <= run.column.count_cells; ++cell) {
    const double time = splits_step(run.column, cell) ? mixing.t_kin / 2 : mixing.t_kin;
    run.set_clock(offset + (mixing.t_kin - time), time);
    show_status(run, 0, cell);
    run.react(cell, time, UseMix::none, mixing.step_fraction);
    note_iterations(run);
    report_cell(run, cell, place);
    save_cell(run, cell, place);

    run.set_clock(offset, mixing.t_kin);
    if (place == RunOfShift::last) stagnant_exchange(run, cell, place);
  }
}

void advect(ColumnRun& run, double offset) {
  Reactor& reactor = run.reactor;
  if (wants_headings(reactor)) {
    dup_print(reactor, sformat("Transport step %3d.", reactor.progress.transport_step),
              Frame::none);
  }
  react_before_leaving(run, offset);
  run.set_clock(offset, run.mixing.t_kin);
  move_solutions(run);
  if (run.transp_surf) run.mobile_surfaces.shift();
  if (run.mixing.nmix == 0 && run.heat.active()) {
    // Conducted first, the moved water would leave the reaction step nothing to retard.
    run.heat.retard_moved_water(run.column, run.cells);
    conduct_heat(run);
  }
  react_shifted_cells(run, offset);
}

}  // namespace

void run_shift(ColumnRun& run) {
  const Column& column = run.column;
  for (int cell = 1; cell <= column.count_cells; ++cell) set_initial_moles(run.reactor, cell);
  for (const int cell : run.cells.stagnant()) set_initial_moles(run.reactor, cell);

  // A constant boundary must see the column both before and after it has moved.
  const int nmix = run.mixing.nmix;
  const int runs_before = column.constant_first() || column.constant_last() ? nmix / 2 : 0;
  const double t_kin = run.mixing.t_kin;
  int slot = 0;
  for (int h = 1; h <= runs_before; ++h) mixing_run(run, h, slot++ * t_kin);
  if (column.has_flow()) advect(run, slot++ * t_kin);
  for (int h = runs_before + 1; h <= nmix; ++h) mixing_run(run, h, slot++ * t_kin);
}

}  // namespace lumivo
