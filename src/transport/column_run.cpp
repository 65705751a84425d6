/*
 * Provides the steps that transport runs share for one cell: set the clock, equilibrate or react,
 * report, and save. Calculating and saving are separate, so a caller can report a result before
 * `saver` stores it. With multicomponent diffusion on, each calculation also refreshes the cell's
 * entry in the species table that the flux calculation reads.
 */
#include "transport/column_run.h"

#include "kinetics/kinetic_cell.h"
#include "kinetics/run_reactions.h"
#include "reaction/last_calculation.h"
#include "reaction/save.h"
#include "report/report.h"
#include "report/selected_output.h"
#include "transport/surface_groups.h"

namespace lumivo {
namespace {

/// A run takes the mobile cells in order, each with all its layers. -1 without stagnant cells.
int last_stagnant_cell(const Column& column, const Cells& cells) {
  // Searches backwards from the end of that order, so the first existing cell found is the last
  // one reached. With 3 mobile cells and 2 layers it tries layer 2 of cell 3, then layer 1 of cell
  // 3, then cell 2.
  for (int mobile = column.count_cells; mobile >= 1; --mobile) {
    for (int layer = column.stag_data.count_stag; layer >= 1; --layer) {
      if (const int cell = column.stagnant_cell(mobile, layer); cells.exists(cell)) return cell;
    }
  }
  return -1;
}

}  // namespace

// The later members are built from `column` and `cells`, so those two must stay declared before
// them.
ColumnRun::ColumnRun(Reactor& calculator)
    : reactor(calculator),
      column(calculator.column),
      cells(calculator),
      mcd_species(column),
      mcd_fluxes(calculator, cells, mcd_species),
      mobile_surfaces(calculator, cells),
      last_stagnant_cell_(last_stagnant_cell(column, cells)) {}

// The pointer is reset first, since it may refer to a mix in the containers emptied next.
ColumnRun::~ColumnRun() {
  reactor.use.mix.ptr = nullptr;
  column.dispersion_mix.clear();
  column.stagnant_mix.reset();
}

void ColumnRun::set_clock(double offset, double duration) {
  Progress& progress = reactor.progress;
  // Steps count from 1. With a shift of 100 s, an offset of 20 s in step 3 starts the clock at 220
  // s.
  progress.rate_sim_time_start = (progress.transport_step - 1.0) * column.timest + offset;
  progress.rate_sim_time = progress.rate_sim_time_start + duration;
}

// Does not save; the caller must call `saver` before the next cell is calculated.
void ColumnRun::equilibrate(int cell, UseMix use_mix, int n_save) {
  reactor.progress.cell_no = cell;
  const CellStep step{.cell = cell, .use_mix = use_mix, .n_save = n_save};
  // Nothing has been solved then, so there is no result to save.
  if (set_and_run_wrapper(reactor, step) == StepResult::negative_moles) {
    stop_on_negative_concentration(reactor);
  }
  if (column.multi_Dflag) mcd_species.mcd_cell_species(reactor, cell);
}

void ColumnRun::equilibrate_in_place(int cell) {
  equilibrate(cell, UseMix::none, cell);
  saver(reactor);
}

void ColumnRun::react(int cell, double time, UseMix use_mix, double step_fraction) {
  reactor.progress.cell_no = cell;
  run_reactions(reactor, cell, time, use_mix, step_fraction);
  if (column.multi_Dflag) mcd_species.mcd_cell_species(reactor, cell);
}

void ColumnRun::punch(int cell) {
  if (column.row(cell).punch && reactor.progress.transport_step % column.punch_modulus == 0) {
    punch_all(reactor);
  }
}

void ColumnRun::print(int cell) {
  if (column.row(cell).print && reactor.progress.transport_step % column.print_modulus == 0) {
    print_all(reactor);
  }
}

void ColumnRun::save_last_of_shift(int cell) {
  // A shift can end on either of these two cells, so both are remembered in the final shift.
  const bool may_be_last = cell == column.count_cells || cell == last_stagnant_cell_;
  if (may_be_last && reactor.progress.transport_step == column.count_shifts) {
    remember_calculation(reactor);
  }
  saver(reactor);
  if (!column.change_surf.empty()) change_surfaces(cell);
}

void ColumnRun::change_surfaces(int cell) {
  for (const ChangeSurfRequest& request : column.change_surf) {
    if (request.cell_no != cell) break;
    reformat_surf(reactor, request);
  }
  column.change_surf.clear();
  if (column.multi_Dflag) note_mobile_surface(cell);
}

// Only ever sets the flag; a cell without a mobile surface leaves it as it was.
void ColumnRun::note_mobile_surface(int cell) {
  const Surface* surface = reactor.entities.surface.bsearch(cell);
  if (surface && surface->transport) transp_surf = true;
}

}  // namespace lumivo
