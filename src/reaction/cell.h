#pragma once

#include "reaction/reactor.h"

namespace lumivo {

/// Which water a cell starts from.
enum class UseMix {
  none,        // its own solution
  user,        // the MIX in use; in advection, one numbered like the cell if there is one
  dispersion,  // the column's own mix for the cell
  stagnant,    // the mix with its stagnant neighbours, if there is one
};

/// One equilibration of a cell, or of the working copies of a batch reaction.
struct CellStep {
  int cell = 0;
  UseMix use_mix = UseMix::none;
  bool use_kinetics = false;
  int n_save = 0;            // where the solution is to be saved
  double step_fraction = 0;  // share of the REACTION amount to add
};

enum class StepResult { failed, ok, negative_moles };

// Point `use`, and in a column `save`, at the entities of a cell.
void select_transport_cell(Store& store, const CellStep& step);
void set_advection(Store& store, const CellStep& step);
void select_reaction_cell(Store& store, const CellStep& step);
/// Whichever of the three the running stage calls for.
void select_cell(Store& store, const CellStep& step);

/// Equilibrates a cell, retrying with other solver settings. A failure of them all is fatal, so the
/// answer is `ok`, or `negative_moles`, which asks a kinetic integration for a shorter step.
StepResult set_and_run_wrapper(Reactor& reactor, const CellStep& step);

/// Notes the amounts of a cell's reactants before it reacts.
void set_initial_moles(Reactor& reactor, int cell);

}  // namespace lumivo
