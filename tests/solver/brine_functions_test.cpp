/*
 * Checks the numerical functions beneath the brine models without running any input: water density
 * and vapour pressure, the Debye-Hückel slope derived from them, and the mixing functions for ions
 * of unlike charge. Expected values are tabulated numbers or a direct numerical integration.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "solver/unsymmetric_mixing.h"
#include "solver/water_eos.h"
#include "store/constants.h"

namespace lumivo {
namespace {

TEST(WaterEos, GivesTheDensityOfTheLiquid) {
  const std::pair<double, double> densities[] = {{0.01, 0.999830}, {25, 0.997062},
                                                 {60, 0.983200},   {100, 0.958393},
                                                 {200, 0.864743},  {300, 0.712408}};
  for (const auto& [tc, density] : densities) {
    EXPECT_NEAR(DW(ZERO_CELSIUS + tc).value().DW0, density, 1e-6) << tc;
  }
}

TEST(WaterEos, FollowsTheSaturationCurveAboveTheBoilingPoint) {
  // Just below 373.15 K the pressure is held at 1 atm; from there on it follows saturation.
  EXPECT_NEAR(DW(373.149).value().VP, 1, 1e-12);
  EXPECT_NEAR(DW(373.15).value().VP, 1.000003, 1e-6);
  EXPECT_NEAR(DW(473.15).value().VP, 15.333, 1e-3);
  // Steam tables: 574.7 kg/m3 at 350 C, where the terms around the critical point begin to count.
  EXPECT_NEAR(DW(623.15).value().DW0, 0.5747, 3e-4);
}

// The result converts to false on failure, so a caller must test it before taking its value.
TEST(WaterEos, GivesUpOnATemperatureWithoutMeaning) { EXPECT_FALSE(DW(-10)); }

TEST(WaterEos, GivesTheSlopesOfBradleyAndPitzer) {
  EXPECT_NEAR(DC(T_REFERENCE, 1), 78.384, 1e-3);
  const std::pair<double, double> slopes[] = {
      {0, 0.3767}, {25, 0.3915}, {50, 0.4103}, {100, 0.4606}};
  for (const auto& [tc, slope] : slopes) {
    const double tk = ZERO_CELSIUS + tc;
    EXPECT_NEAR(osmotic_slope(tk, DW(tk).value()), slope, 2e-4) << tc;
  }
}

/// The defining integral, by the trapezoidal rule in ln y. Its two leading terms are done by hand.
double j_by_quadrature(double x) {
  // With y = exp(t), dy is y dt, which turns the y squared of the integrand into y cubed. At the
  // upper end y is about 90 and exp(-y) has long vanished; expm1 keeps the digits where its
  // argument is tiny.
  constexpr double STEP = 0.01;
  double sum = 0;
  for (double t = -25; t < 4.5; t += STEP) {
    const double y = std::exp(t);
    sum -= std::expm1(-x / y * std::exp(-y)) * y * y * y * STEP;
  }
  return x / 4 - 1 + sum / x;
}

TEST(UnsymmetricMixing, TheSeriesAgreesWithTheIntegral) {
  for (const double x : {0.01, 0.1, 0.5, 1.0, 1.001, 2.0, 10.0, 50.0, 300.0}) {
    const double h = 1e-4;
    // The step is relative to x, so this central difference gives x dJ/dx, and that is what JPRIME
    // has to hold.
    const double slope = (j_by_quadrature(x * (1 + h)) - j_by_quadrature(x * (1 - h))) / (2 * h);
    EXPECT_NEAR(jay_chebyshev(x).JAY, j_by_quadrature(x), 5e-8) << x;
    EXPECT_NEAR(jay_chebyshev(x).JPRIME, slope, 5e-7) << x;
  }
}

TEST(UnsymmetricMixing, VanishesForLikeChargesAndWithoutIons) {
  // Both results must be exactly zero, also at zero ionic strength, where a division would give
  // NaN.
  EXPECT_EQ(unsymmetric_mixing(2, 2, 0.392, 1).etheta, 0);
  EXPECT_EQ(unsymmetric_mixing(1, 2, 0.392, 0).ethetap, 0);
}

}  // namespace
}  // namespace lumivo
