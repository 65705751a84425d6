#pragma once

#include "transport/mcd_flux.h"

// Multicomponent diffusion: the fluxes applied to the totals of the stored solutions. The next
// calculation of each cell redistributes them over its species.
namespace lumivo {

/// One run along the mobile cells.
void mcd_mix_run(Store& store, const Cells& cells, McdFluxes& fluxes, double t_mix);

/// One run between a mobile cell and its stagnant cells.
void mcd_stagnant_run(Store& store, const Cells& cells, McdFluxes& fluxes, int mobile_cell,
                      int nmix);

/// Which of the two cells of an interface a solution is.
enum class Role { donor, receiver };

/// Takes moles of an element from a solution, or adds them when negative, going through its valence
/// states in turn. No total falls below zero; a warning tells what had to be made up.
void withdraw_element(Store& store, Solution& solution, Element& element, double moles, Role role);

}  // namespace lumivo
