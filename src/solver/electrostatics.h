#pragma once

#include <cmath>
#include <optional>

#include "solver/system.h"
#include "util/numbers.h"

// The equations between the charge and the potential of a surface.
namespace lumivo {

/// The permittivity of water times the gas constant, C^2/(m K mol).
constexpr double PERMITTIVITY_R = 5.779040773299999e-9;
constexpr double LITERS_PER_M3 = 1000;

/// Gouy-Chapman: sigma = constant * sqrt(mu) * sinh(F psi / 2RT), in C/m2.
inline double gouy_chapman_constant(double tk) {
  return std::sqrt(8 * PERMITTIVITY_R * tk * LITERS_PER_M3);
}

/// Of a potential, this is F psi / 2RT on a double-layer surface and -F psi / RT under CD-MUSIC.
inline double ln_activity(const Unknown& x) { return x.master_species().la * LOG_10; }

/// RT/F, V.
inline double thermal_voltage(double tk) { return R_KJ * tk / F_KJ_VOLT; }

/// ln 10 RT/F: volts per unit of log10 of a Boltzmann factor.
inline double nernst_slope(double tk) { return R_KJ * tk * LOG_10 / F_KJ_VOLT; }

/// The name of the surface that the unknown of a site or a plane belongs to.
inline std::string_view surface_of(const Unknown& x) {
  return surface_name_of(x.masters.front()->element->name);
}

/// The unknown of plane 1 or 2 of a CD-MUSIC surface; they follow that of plane 0.
inline const Unknown& outer_plane(const Unknown& plane0, int plane) { return (&plane0)[plane]; }

struct ChargeResidual {
  double value = 0;
  bool valid = true;  // false when the potential gives the diffuse layer no real charge
};

/// The residual of a charge unknown of any plane; nothing on a surface without such an equation.
/// Under CD-MUSIC it updates the potentials and charge densities, so the planes go in order.
std::optional<ChargeResidual> surface_charge_residual(System& sys, const Unknown& x);

}  // namespace lumivo
