/*
 * Checks Romberg integration against integrals known in closed form or to many digits. A single
 * integrand yields one optional result, while a set evaluated at shared points yields one per
 * integrand. The set must agree with separate integrations to the last bit, and a kept workspace
 * must not change that.
 */
#include "numerics/romberg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumivo {
namespace {

TEST(Romberg, IntegratesBackwardsAndNeverTouchesTheEnds) {
  // From 1 down to 0.1 the integral is ln 0.1, about -2.303, so the sign follows the direction.
  const auto reciprocal = integrate_romberg([](double x) { return 1 / x; }, 1, 0.1, 1e-10);
  EXPECT_NEAR(reciprocal.value().value, std::log(0.1), 1e-9);
  EXPECT_LE(reciprocal->stages, 8);

  constexpr double SINE_INTEGRAL_OF_1 = 0.946083070367183;
  // At x = 0 this integrand is 0 / 0, and a single evaluation there would turn the sum into a NaN.
  const auto sinc = integrate_romberg([](double x) { return std::sin(x) / x; }, 0, 1, 1e-10);
  EXPECT_NEAR(sinc.value().value, SINE_INTEGRAL_OF_1, 1e-12);
}

TEST(Romberg, GivesUpAtOnceOnWhatIsNotANumber) {
  // The logarithm is NaN below zero, and the result must then be empty rather than hold a NaN.
  EXPECT_FALSE(integrate_romberg([](double x) { return std::log(x); }, -1, 2, 1e-10));
}

TEST(Romberg, IntegrandsThatShareTheirPointsComeOutAsEachAlone) {
  const std::vector<double> powers = {-1.5, 0.5, 3, 9};
  const auto together = [&](double x, std::span<const bool> running, std::span<double> values) {
    for (std::size_t k = 0; k < powers.size(); ++k) {
      // Entries of integrands no longer running are left as they were.
      if (running[k]) values[k] = std::pow(x, powers[k]);
    }
  };
  const auto integrals = integrate_romberg(std::cref(together), powers.size(), 1, 0.05, 1e-10);
  for (std::size_t k = 0; k < powers.size(); ++k) {
    const auto alone =
        integrate_romberg([&](double x) { return std::pow(x, powers[k]); }, 1, 0.05, 1e-10);
    ASSERT_TRUE(alone && integrals[k]);
    EXPECT_EQ(integrals[k]->value, alone->value);
    EXPECT_EQ(integrals[k]->stages, alone->stages);
    // The antiderivative between 1 and 0.05 rules out a power of -1. For 0.5 it gives (0.05^1.5 -
    // 1) / 1.5, about -0.659.
    const double exact = (std::pow(0.05, powers[k] + 1) - 1) / (powers[k] + 1);
    EXPECT_NEAR(integrals[k]->value, exact, 1e-8 * std::abs(exact));
  }
}

TEST(Romberg, AWorkspaceKeptBetweenIntegralsLeavesNoTraceInTheNext) {
  RombergWork work;
  // The sets hold 4, 2 and 5 integrands, so the workspace is reused for fewer and then for more
  // than before.
  for (const std::vector<double>& powers :
       std::vector<std::vector<double>>{{-1.5, 0.5, 3, 9}, {2, -0.5}, {7, 0.25, -2, 4, 1.5}}) {
    const auto together = [&](double x, std::span<const bool> running, std::span<double> values) {
      for (std::size_t k = 0; k < powers.size(); ++k) {
        if (running[k]) values[k] = std::pow(x, powers[k]);
      }
    };
    const auto fresh = integrate_romberg(std::cref(together), powers.size(), 0.05, 2, 1e-10);
    const auto kept = integrate_romberg(std::cref(together), powers.size(), 0.05, 2, 1e-10, work);
    ASSERT_EQ(kept.size(), powers.size());
    for (std::size_t k = 0; k < powers.size(); ++k) {
      ASSERT_TRUE(fresh[k] && kept[k]);
      EXPECT_EQ(kept[k]->value, fresh[k]->value);
      EXPECT_EQ(kept[k]->stages, fresh[k]->stages);
      const double exact =
          (std::pow(2, powers[k] + 1) - std::pow(0.05, powers[k] + 1)) / (powers[k] + 1);
      EXPECT_NEAR(kept[k]->value, exact, 1e-8 * std::abs(exact));
    }
  }
}

}  // namespace
}  // namespace lumivo
