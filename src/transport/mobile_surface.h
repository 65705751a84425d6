#pragma once

#include "solver/system.h"
#include "transport/cells.h"
#include "transport/mixing.h"

// Surfaces that travel with the water, such as colloids: their sites, what is sorbed on them and
// their diffuse layers. Each run answers false, after an input error, when the surfaces of two
// cells cannot be mixed.
namespace lumivo {

/// Moves the mobile groups one cell downstream.
[[nodiscard]] bool shift_mobile_surfaces(Store& store);

/// One run of dispersion and diffusion along the mobile cells.
[[nodiscard]] bool surface_transport_run(System& sys, const Cells& cells, const Mixing& mixing);

/// One run between a mobile cell and its stagnant cells.
[[nodiscard]] bool surface_stagnant_run(System& sys, const Cells& cells, int mobile_cell);

}  // namespace lumivo
