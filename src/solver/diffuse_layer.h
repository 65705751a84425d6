#pragma once

#include <optional>
#include <vector>

#include "solver/system.h"

// The explicit diffuse layer of a surface. It holds m (W + g(z) mass_water_aq) moles of a solute of
// molality m and charge z, where W is its water and g the excess factor of that charge.
namespace lumivo {

/// First excess factors from the linear theory, where a charge record has none.
void calc_init_g(System& sys);
enum class LayerSettling { settled, moving, out_of_reach };
/// Excess factors by integrating the Poisson-Boltzmann equation. Out of reach is a potential that
/// no integral can follow, which fails the solution.
LayerSettling calc_all_g(System& sys);

/// The same for a Donnan layer, which has one mean potential.
void calc_init_donnan(System& sys);
bool calc_all_donnan(System& sys);

/// The moles of every solute in the layers, with their derivatives.
void calc_layer_moles(System& sys);

/// Moves the excess factors along with a Newton step of the potential.
void extrapolate_excesses(SurfaceCharge& charge, double step);

// What the two kinds of layer share.

/// Totals the solutes by charge, in the order in which the charges occur after charge 0.
const std::vector<ChargeGroup>& sum_charge_groups(System& sys);

/// The entry of `charge.g` for solutes of charge z.
std::optional<int> g_index_of(const SurfaceCharge& charge, double z);
/// The excess factor of that entry, or 0 without one.
double surface_excess(const SurfaceCharge& charge, double z);

/// Points every solute's `diff_layer[index]` at the entry of `charge.g` for its charge.
void link_solutes(Model& model, SurfaceCharge& charge, int index);

/// The excess factor of an ion that the layer has all but given up: a trace stays, as a layer
/// holds no less than nothing. `water_ratio` is its water over the free water.
double least_excess(double water_ratio, double tol);

/// kg of free water whose solutes of excess factor g the layer holds, its own water included.
/// Never below 0, even where the free water has grown since g was bounded.
double layer_share(const SurfaceCharge& charge, double g, double mass_water_aq);

/// Whether an excess factor has changed by no more than the convergence tolerance.
bool excess_has_settled(const Knobs& knobs, double before, double now);

void trace_excess_factors(Messages& msg, const SurfaceCharge& charge);

/// Calls `action(unknown, index)` for the plane-0 charge unknown of every surface.
template <class Action>
void for_each_charge(Model& model, Action action) {
  int index = 0;
  for (Unknown& x : model.x) {
    if (x.type == UnknownType::surface_charge) action(x, index++);
  }
}

}  // namespace lumivo
