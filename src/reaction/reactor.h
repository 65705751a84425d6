#pragma once

#include <memory>
#include <vector>

#include "basic/calculator.h"

namespace lumivo {

class KineticCell;

/// What an attempt at an equilibrium can change in the stores, as it was before the attempt.
struct StepBackup {
  PpAssemblage pp_assemblage;
  SSAssemblage s_s_assemblage;
  double cell_temp = 0;  // Celsius
};

/// The time step over which a cell's kinetic reactants are being integrated. A trial inside it
/// leaves amounts in the reactants that belong to no state that the cell was in.
struct KineticStep {
  const Kinetics* kinetics = nullptr;  // none between integrations
  double time = 0;                     // s
  int rk = 0;                          // the Runge-Kutta order that the step began with
  std::vector<double> m;               // mol left of each reactant when the step began
};

/// The entities of a calculation and the run's state at its end; see `remember_calculation`.
struct LastCalculation {
  /// Where the records of one unknown stand in their entity; -1 is none.
  struct Link {
    int comp = -1;
    int group = -1;  // the solid solution or the surface charge
  };

  bool exists = false;
  int number = 0;         // of the calculations remembered so far
  bool replaced = false;  // scratch calculations have since replaced its solved state
  bool scratch = false;   // calculations are scratch now, and none becomes the last one
  int model_revision = 0;
  std::vector<Link> links;  // by unknown
  UseRecord use;            // points at the copies below
  Progress progress;
  DlType dl_type_x = DlType::none;

  Solution solution;
  Mix mix;
  Irrev irrev;
  Temperature temperature;
  Kinetics kinetics;
  PpAssemblage pp_assemblage;
  Exchange exchange;
  Surface surface;
  GasPhase gas_phase;
  SSAssemblage s_s_assemblage;
};

/// The calculator with what it takes to react a cell.
struct Reactor : Calculator {
  using Calculator::Calculator;

  /// Made by the first kinetic integration. Unlike a unique pointer, it needs no complete type.
  std::shared_ptr<KineticCell> kinetic_cell;

  StepBackup step_backup;
  KineticStep kinetic_step;
  LastCalculation last_calculation;
};

}  // namespace lumivo
