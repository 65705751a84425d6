#pragma once

#include "reaction/cell.h"
#include "transport/cells.h"
#include "transport/heat.h"
#include "transport/mcd_flux.h"
#include "transport/mixing.h"
#include "transport/mobile_surface.h"

namespace lumivo {

/// Whether a run is the last of its shift, after which the cells are reported.
enum class RunOfShift { earlier, last };

/// What lives for one TRANSPORT simulation, with the steps that all its runs take for a cell.
struct ColumnRun {
  /// The solutions of the mobile cells and of both boundaries must exist.
  explicit ColumnRun(Reactor& calculator);
  ColumnRun(const ColumnRun&) = delete;
  ColumnRun& operator=(const ColumnRun&) = delete;
  ~ColumnRun();

  bool has_stagnant_partner(int mobile_cell) const {
    return cells.exists(column.stagnant_cell(mobile_cell, 1));
  }

  /// Sets the clock to an interval that begins `offset` seconds into the current shift.
  void set_clock(double offset, double duration);

  /// Equilibrates a cell; no time passes and no REACTION is added.
  void equilibrate(int cell, UseMix use_mix, int n_save);
  /// Equilibrates a cell by itself and saves it.
  void equilibrate_in_place(int cell);
  /// Reacts a cell for `time` seconds.
  void react(int cell, double time, UseMix use_mix, double step_fraction);

  // The calculation just made, if the cell and the shift are among those asked for.
  void punch(int cell);
  void print(int cell);

  /// Saves a cell's last calculation of a shift, and then carries out its CHANGE_SURF requests.
  void save_last_of_shift(int cell);

  /// Sets `transp_surf` if the cell has a mobile surface.
  void note_mobile_surface(int cell);

  Reactor& reactor;
  Column& column;
  Cells cells;
  Mixing mixing;
  HeatConduction heat;
  McdSpeciesTable mcd_species;
  McdFluxes mcd_fluxes;
  MobileSurfaces mobile_surfaces;
  bool transp_surf = false;  // some surface moves with the water
  int max_iterations = 0;    // for the status line

 private:
  void change_surfaces(int cell);

  int last_stagnant_cell_;  // the one that a run reaches last
};

}  // namespace lumivo
