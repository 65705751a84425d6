#pragma once

#include <cmath>

#include "store/constants.h"

// The formulas of the ion-association activity models.
namespace lumivo {

/// Density of liquid water along its saturation curve at tc (Celsius), g/cm3.
inline double saturated_water_density(double tc) {
  constexpr double CRITICAL_TC = 374.11;
  const double theta = CRITICAL_TC - tc;
  const double root = std::pow(theta, 1.0 / 3);
  return (1 + 0.1342489 * root - 0.003946263 * theta) /
         (3.1975 - 0.3151548 * root - 0.001203374 * theta + 7.48908e-13 * std::pow(theta, 4));
}

/// Relative permittivity of liquid water along its saturation curve at tk (K).
inline double saturated_water_permittivity(double tk) {
  if (tk >= ZERO_CELSIUS + 100) {
    return 5321 / tk + 233.76 - tk * (tk * (8.292e-7 * tk - 0.001417) + 0.9297);
  }
  return 0.6224107 * tk + 2727.586 - 466.9151 * std::log(tk) - 52000.87 / tk;
}

/// The Debye-Huckel parameters: `a` in sqrt(kg/mol), `b` in the same per Angstrom.
struct DebyeHuckel {
  double a = 0;
  double b = 0;
};

inline DebyeHuckel debye_huckel_parameters(double tc) {
  const double tk = tc + ZERO_CELSIUS;
  const double eps_t = saturated_water_permittivity(tk) * tk;
  const double root = std::sqrt(saturated_water_density(tc) / eps_t);
  return {1824827.7 * root / eps_t, 50.2905 * root};
}

/// A log10 activity coefficient and its derivative with respect to the ionic strength.
struct LogGamma {
  double value = 0;
  double slope = 0;
};

/// An ionic strength, mol/kgw, with its square root.
struct IonicStrength {
  explicit IonicStrength(double value) : mu(value), root(std::sqrt(value)) {}
  double mu;
  double root;
};

/// Davies (1962), for a unit charge.
inline LogGamma davies(double a, IonicStrength ionic) {
  const double s = ionic.root;
  return {-a * (s / (1 + s) - 0.3 * ionic.mu), -a * (1 / (2 * s * (1 + s) * (1 + s)) - 0.3)};
}

/// The Debye-Huckel equation for an ion of `size` Angstrom, extended by a term linear in mu.
inline LogGamma extended_debye_huckel(DebyeHuckel dh, double z, double size, double linear,
                                      IonicStrength ionic) {
  const double screening = 1 + dh.b * size * ionic.root;
  const double limiting = -dh.a * z * z / screening;
  return {limiting * ionic.root + linear * ionic.mu,
          limiting / (2 * ionic.root * screening) + linear};
}

}  // namespace lumivo
