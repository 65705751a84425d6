#pragma once

#include "solver/system.h"

// Values of a calculation on which the report, the selected output and the results must agree.
namespace lumivo {

/// The kinetic reactants of the calculation, or null. Its last equilibration may have run without.
Kinetics* reported_kinetics(Store& store);
/// The mix that made the water, as it was defined rather than its working copy; or null.
const Mix* reported_mix(Store& store);

/// Of a phase that is in the model; for a gas it is the log of the partial pressure.
double model_saturation_index(const Phase& phase);

/// Moles of an equilibrium phase when the step, or in a transport cell the shift, began.
double moles_at_start(const Progress& progress, const PurePhase& pure_phase);
/// Moles of a kinetic reactant that the step, or in a transport cell the shift, has used up.
double moles_reacted(const Progress& progress, const KineticsComp& comp);

}  // namespace lumivo
