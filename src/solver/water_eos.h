#pragma once

#include <optional>

// Pure water at one atmosphere or, above its boiling point, on the saturation curve.
namespace lumivo {

struct WaterState {
  double DW0 = 0;  // density, g/cm3
  double VP = 0;   // pressure, atm
};

/// The state at tk (K) by the equation of Haar, Gallagher and Kell (1984); none when no density
/// meets the pressure.
std::optional<WaterState> DW(double tk);

/// The dielectric constant at tk (K) and a pressure (atm), of Bradley and Pitzer (1979).
double DC(double tk, double pressure);

/// The Debye-Huckel slope of the osmotic coefficient, sqrt(kg/mol), of water at tk (K).
double osmotic_slope(double tk, const WaterState& water);

}  // namespace lumivo
