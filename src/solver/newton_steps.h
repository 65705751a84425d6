#pragma once

#include "solver/system.h"

// The steps of a Newton iteration, which the drivers of all activity models share.
namespace lumivo {

/// Fills the residuals; answers whether every equation is within the tolerance.
bool residuals(System& sys);

/// Replays the mass-balance sums into the unknowns' `calculated`.
void mb_sums(Model& model);
/// Decide whether the gas phase, and each solid solution, is present in this iteration.
void mb_gases(System& sys);
void mb_s_s(System& sys);

enum class Overflow { refuse, allow };
/// Molalities from the master activities; false when one overflowed and that was refused.
bool molalities(System& sys, Overflow overflow);

/// Activity coefficients of the ion-association model at ionic strength mu.
void gammas(System& sys, double mu);

void jacobian_sums(System& sys);
void numerical_jacobian(System& sys);

/// Solves for the Newton step as a constrained L1 problem.
L1Status ineq(System& sys, bool sign_constraints);
/// Limits the step and applies it.
void reset(System& sys);

/// Moves the master activities until the mass balances are roughly met.
void revise_guesses(System& sys);

/// Shares the water between the solution and the diffuse layers.
void initial_surface_water(System& sys);

}  // namespace lumivo
