#pragma once

#include "solver/system.h"

// One equilibrium calculation is `prep`, `k_temp`, `set`, `model`, then `sum_species`.
namespace lumivo {

enum class Guess {
  keep,         // start from the log activities that the master species hold
  from_totals,  // estimate them from the given totals
};

/// Starts the prepared model from the solution in use.
void set(System& sys, Guess guess);

/// Solves the prepared model; answers whether it converged.
bool model(System& sys);

/// The whole calculation, `prep` included, of a system whose surface has a diffuse layer.
bool surface_model(System& sys);

/// Reports every equation that has not converged; false when a mass balance is among them.
bool check_residuals(System& sys);

/// Totals the solved species, and evaluates the calculated values.
void sum_species(System& sys);

/// The elements in the diffuse layer of one surface charge, sorted and combined.
void sum_diffuse_layer(const System& sys, const SurfaceCharge& charge, EltList& totals);

/// Specific conductance of the solved solution, microsiemens/cm.
double calc_SC(const System& sys);
/// Density of the solved solution, g/cm3.
double calc_dens(const System& sys);

}  // namespace lumivo
