#include "numerics/romberg.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumivo {
namespace {

TEST(Romberg, IntegratesBackwardsAndNeverTouchesTheEnds) {
  const auto reciprocal = integrate_romberg([](double x) { return 1 / x; }, 1, 0.1, 1e-10);
  EXPECT_NEAR(reciprocal.value().value, std::log(0.1), 1e-9);
  EXPECT_LE(reciprocal->stages, 8);

  constexpr double SINE_INTEGRAL_OF_1 = 0.946083070367183;
  const auto sinc = integrate_romberg([](double x) { return std::sin(x) / x; }, 0, 1, 1e-10);
  EXPECT_NEAR(sinc.value().value, SINE_INTEGRAL_OF_1, 1e-12);
}

TEST(Romberg, GivesUpAtOnceOnWhatIsNotANumber) {
  EXPECT_FALSE(integrate_romberg([](double x) { return std::log(x); }, -1, 2, 1e-10));
}

}  // namespace
}  // namespace lumivo
