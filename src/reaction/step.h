#pragma once

#include "reaction/reactor.h"

namespace lumivo {

/// Gathers the total system of a step from the entities in use, with `step_fraction` of the
/// REACTION amount, stages it as the entities numbered `STAGED_SYSTEM` and answers the staged
/// solution. When a total comes out negative it undoes the step and answers null.
Solution* R_step(Reactor& reactor, double step_fraction);

/// Whether the step of the current cell holds back its change of temperature, so that the model's
/// temperature is neither that of its water nor that of a REACTION_TEMPERATURE.
bool retards_heat(Store& store);

/// Puts the solids in use and the cell's temperature back as the last `R_step` found them.
void undo_step(Reactor& reactor);

}  // namespace lumivo
