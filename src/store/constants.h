#pragma once

#include <cmath>

namespace lumivo {

constexpr double ZERO_CELSIUS = 273.15;    // K
constexpr double T_REFERENCE = 298.15;     // K
constexpr double R_KJ = 0.0083147;         // gas constant, kJ/(mol K)
constexpr double R_LITER_ATM = 0.0820597;  // gas constant, L atm/(mol K)
constexpr double F_COULOMB = 96493.5;      // Faraday constant, C/mol
constexpr double F_KJ_VOLT = 96.4935;      // Faraday constant, kJ/(V mol)
constexpr double WATER_MOLES_PER_KG = 55.50837;
constexpr double KG_PER_GRAM = 1e-3;

/// The temperature of a solution or a reaction step that is given none.
constexpr double DEFAULT_CELSIUS = 25;

/// Moles at or below which an element or a reactant counts as absent.
constexpr double MIN_TOTAL = 1e-25;
/// Moles below which the sites that live on a reactant count as gone.
constexpr double MIN_RELATED_SITES = 1e-23;
/// Two stoichiometric coefficients or charges this close are equal.
constexpr double COEF_TOLERANCE = 1e-9;
/// A calculated value, isotope ratio or alpha that has no value.
constexpr double MISSING = -9999.999;

/// Viscosity of water at tc (Celsius) relative to that at 20 Celsius.
inline double viscosity(double tc) {
  const double d = tc - 20;
  return std::pow(10.0, -(1.37023 * d + 0.000836 * d * d) / (tc + 109));
}

/// The `viscosity` at which diffusion coefficients are tabulated.
constexpr double VISCOSITY_AT_25 = 0.88862;

}  // namespace lumivo
