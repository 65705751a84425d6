#pragma once

#include "reaction/reactor.h"

// Altered copies of a problem's solutions, speciated under negative user numbers.
namespace lumivo {

/// Copies a saved solution as a new definition, with its amounts given as molalities.
Solution& set_initial_solution(Store& store, int from, int to);

/// Speciates and saves the new definitions without a report, and returns to the inverse stage.
/// None of them becomes the last calculation, which the simulation's result describes.
void calculate_auxiliary_solutions(Reactor& reactor);

}  // namespace lumivo
