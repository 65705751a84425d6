/*
 * Checks binary solid solutions: how the different input options are turned into the parameters a0
 * and a1, and which miscibility gap follows from them. Excess holds the closed formulas that
 * results are measured against. Parameters reach an SS either as parsed input, through defined_by,
 * or straight through s_s_prep, in prepared. A gap is then judged by equal activities in its two
 * solids, or against limits that this code finds by bisection. The last two tests equilibrate
 * solid solutions with water.
 */
#include "prep/solid_solution.h"

#include <cmath>

#include "punched.h"

namespace lumivo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

/// Two invented carbonates, as insoluble as many sulfides and sulfates.
const std::string BINARY = R"(
  PHASES
    First
      CaCO3 = Ca+2 + CO3-2
      -log_k -11
    Second
      SrCO3 = Sr+2 + CO3-2
      -log_k -11.3
  SOLID_SOLUTIONS 1
    Mixed
    -comp1 First 0.01
    -comp2 Second 0.01
)";
// These two must agree with the -log_k lines of BINARY; the tests of distribution coefficients and
// of the alyotropic point compute with them.
constexpr double LOG_K1 = -11;
constexpr double LOG_K2 = -11.3;

/// The excess free energy over RT at a fraction y of component 2, and what follows from it.
struct Excess {
  // As fractions y and 1 - y enter through logarithms and quotients in what follows, y has to lie
  // strictly between 0 and 1 for the curvature.
  double g(double y) const { return y * (1 - y) * (a0 + a1 * (2 * y - 1)); }
  // The derivative of g with respect to y.
  double slope(double y) const { return a0 * (1 - 2 * y) - a1 * (6 * y * y - 6 * y + 1); }
  // The logarithms of the activity coefficients are the intercepts of the tangent to g at y = 0
  // and y = 1. With a1 = 0 they reduce to a0 y^2 for component 1 and a0 (1 - y)^2 for component 2.
  double gamma1(double y) const { return std::exp(g(y) - y * slope(y)); }
  double gamma2(double y) const { return std::exp(g(y) + (1 - y) * slope(y)); }
  /// Of the whole free energy of mixing.
  double curvature(double y) const { return 1 / (y * (1 - y)) - 2 * a0 - a1 * (12 * y - 6); }

  // The fractions of component 2 on the lower and upper side, as returned by spinodal_about.
  struct Roots {
    double lo;
    double hi;
  };

  // Both parameters are over RT and so hold for one temperature. Energies in kJ/mol, such as ag0
  // and ag1 of an SS, must be divided by R_KJ times the temperature first. Braced initialisation
  // relies on a0 standing before a1.
  double a0;
  double a1;
};

// BINARY ends inside the definition of Mixed, so the option appended here belongs to that solid
// solution. The SS is returned by value because the TestRun that holds it ends with this function.
SS defined_by(const std::string& option) {
  TestRun run;
  run.simulate(BINARY + option);
  return run.entities.s_s_assemblage.bsearch(1)->s_s.front();
}

// Two solids coexist when each component has the same activity, fraction times coefficient, in
// both. Positive curvature rules out compositions inside the spinodal, where a solid is unstable.
// The tolerance is absolute.
void expect_coexistence(const SS& s_s, double tolerance) {
  const Excess excess{s_s.a0, s_s.a1};
  const double lo = s_s.xb1;
  const double hi = s_s.xb2;
  EXPECT_NEAR((1 - lo) * excess.gamma1(lo), (1 - hi) * excess.gamma1(hi), tolerance);
  EXPECT_NEAR(lo * excess.gamma2(lo), hi * excess.gamma2(hi), tolerance);
  EXPECT_GT(excess.curvature(lo), 0);
  EXPECT_GT(excess.curvature(hi), 0);
}

TEST(Guggenheim, EveryFormGivesBackTheParametersThatItWasComputedFrom) {
  const Excess mix{1.6, 0.3};
  const Excess regular{1.6, 0};
  const double rt = R_KJ * 350;
  // The ratio of component 2 to component 1 in the solid over the ratio of their activities in
  // water: K1 gamma1 / (K2 gamma2), where K1/K2 = 10^0.3.
  const auto distribution = [](const Excess& excess, double y) {
    return std::pow(10, LOG_K1 - LOG_K2) * excess.gamma1(y) / excess.gamma2(y);
  };
  // Fifteen digits, so that the passage through text costs less than the tolerance of 1e-10.
  const auto option = [](std::string text, const std::vector<double>& values) {
    for (const double value : values) text += sformat(" %.15g", value);
    return text;
  };
  // The numbers are chosen to lead back to 1.6 and 0.3: for -thompson (1.9 + 1.3)/2 and (1.9 -
  // 1.3)/2, for -margules 0.7 + 3/4 * 1.2 and 1.2/4. A fraction of -1 marks a point as not given;
  // the one that is left fixes a0 alone, so a regular solution with a1 = 0 is expected.
  const struct {
    std::string option;
    Excess expected;
  } cases[] = {
      {"-gugg_nondimensional 1.6 0.3", mix},
      {option("-tempk 350\n-gugg_kj", {1.6 * rt, 0.3 * rt}), mix},
      {option("-tempk 350\n-thompson", {1.9 * rt, 1.3 * rt}), mix},
      {"-margules 0.7 1.2", mix},
      {option("-activity_coefficients", {mix.gamma2(0.2), mix.gamma1(0.9), 0.2, 0.9}), mix},
      {option("-activity_coefficients", {regular.gamma2(0.2), 1, 0.2, -1}), regular},
      {option("-activity_coefficients", {-1, regular.gamma1(0.9), -1, 0.9}), regular},
      {option("-distribution", {distribution(mix, 0.1), distribution(mix, 0.7), 0.1, 0.7}), mix},
      {option("-distribution", {distribution(regular, 0.1), 1, 0.1, -1}), regular},
      {option("-distribution", {1, distribution(regular, 0.7), -1, 0.7}), regular},
  };
  for (const auto& [text, expected] : cases) {
    const SS s_s = defined_by(text);
    EXPECT_NEAR(s_s.a0, expected.a0, 1e-10) << text;
    EXPECT_NEAR(s_s.a1, expected.a1, 1e-10) << text;
    // ag0 is the same parameter as an energy in kJ/mol at the temperature of the definition.
    EXPECT_NEAR(s_s.ag0, expected.a0 * R_KJ * s_s.tk, 1e-10) << text;
  }
}

// A round trip: the parameters are worked out from the given gap, and the gap is then found again
// from the parameters.
TEST(Guggenheim, AMiscibilityGapIsFoundWhereItWasGiven) {
  for (const auto& [lo, hi] : {std::pair{0.05, 0.85}, {0.2, 0.5}, {0.5, 0.9}, {0.001, 0.99}}) {
    const SS s_s = defined_by(sformat("-miscibility_gap %g %g", lo, hi));
    ASSERT_TRUE(s_s.miscibility);
    EXPECT_NEAR(s_s.xb1, lo, 1e-4);
    EXPECT_NEAR(s_s.xb2, hi, 1e-4);
  }
}

TEST(Guggenheim, TheCurvatureVanishesAtTheSpinodalAndTouchesZeroAtTheCriticalPoint) {
  for (const auto& [lo, hi] : {std::pair{0.2, 0.7}, {0.2, 0.5}}) {
    const SS s_s = defined_by(sformat("-spinodal_gap %g %g", lo, hi));
    for (const double y : {lo, hi}) EXPECT_NEAR((Excess{s_s.a0, s_s.a1}.curvature(y)), 0, 1e-10);
  }
  const SS s_s = defined_by("-critical_point 0.35 600");
  // The energies are divided by RT at the critical 600 K; s_s.a0 and s_s.a1 belong to another
  // temperature.
  const Excess critical{s_s.ag0 / (R_KJ * 600), s_s.ag1 / (R_KJ * 600)};
  // Zero at 0.35 and positive on both sides: the curvature touches zero there without crossing it.
  EXPECT_NEAR(critical.curvature(0.35), 0, 1e-10);
  EXPECT_GT(critical.curvature(0.349), 0);
  EXPECT_GT(critical.curvature(0.351), 0);
}

TEST(Guggenheim, BothSolubilitiesEqualTheTotalAtTheAlyotropicPoint) {
  const SS s_s = defined_by("-alyotropic_point 0.7 -10.8");
  const Excess excess{s_s.a0, s_s.a1};
  // Each constant times its coefficient must give the same total, so gamma1 is 10^0.2 = 1.585 and
  // gamma2 is 10^0.5 = 3.162 at this point.
  EXPECT_NEAR(LOG_K1 + std::log10(excess.gamma1(0.7)), -10.8, 1e-8);
  EXPECT_NEAR(LOG_K2 + std::log10(excess.gamma2(0.7)), -10.8, 1e-8);
}

TEST(Guggenheim, DataThatFixNoParametersAreRefused) {
  // Two coefficients can fail to fix two parameters: ln gamma2 = (1 - y)^2 (a0 + a1 (4y - 1)) at
  // 0.2 and ln gamma1 = y^2 (a0 + a1 (4y - 3)) at 0.7 both contain just a0 - 0.2 a1. Equal
  // fractions for two distribution coefficients likewise give one equation twice.
  expect_refused({
      {BINARY + "-activity_coefficients 2 -1 0.2 0.9", "from two activity coefficients, Mixed."},
      {BINARY + "-activity_coefficients 2 2 0.2 0.7", "from two activity coefficients, Mixed."},
      {BINARY + "-distribution_coefficients 2 2 0.5 0.5", "from two distribution coefficients"},
      {BINARY + "-miscibility_gap 0.3 0.3", "No solution possible"},
      {BINARY + "-spinodal_gap 0 0.3", "No solution possible"},
      {BINARY + "-critical_point 1 300", "No solution possible"},
      {BINARY + "-alyotropic_point 0.5 -11", "from alyotropic point, Mixed."},
      {"SOLID_SOLUTIONS\nLone\n-comp Calcite 1", "Two components were not defined for Lone"},
      {"SOLID_SOLUTIONS 4\nOdd\n-comp Calcite\n-comp Nothing", "base, Nothing, assemblage 4."},
  });
}

// a0 and a1 are meant at T_REFERENCE. The energies stay fixed, so over RT they grow as tk falls:
// a0 = 2 at 298.15 K is 2 * 298.15 / 248.15 = 2.403 at 50 K less. The a0 of the result is the one
// at tk.
SS prepared(double a0, double a1, double tk) {
  Messages msg;
  SS s_s{.a0 = a0, .a1 = a1, .ag0 = a0 * R_KJ * T_REFERENCE, .ag1 = a1 * R_KJ * T_REFERENCE};
  s_s_prep(msg, s_s, tk);
  return s_s;
}

TEST(MiscibilityGap, IsFoundForWeakAndStrongInteractions) {
  for (const double a0 : {-1.0, 1.0, 1.9, 2.1, 2.5, 3.0, 5.0, 8.0, 12.0, 20.0}) {
    for (const double a1 : {-4.0, -1.5, -0.3, 0.0, 0.3, 1.5, 4.0}) {
      SCOPED_TRACE(sformat("a0 %g, a1 %g", a0, a1));
      bool unstable = false;
      // A gap is expected exactly when the curvature is negative somewhere on a grid of 0.01. That
      // is fine enough here: the spinodal for a0 = 2.1 and a1 = 0 already reaches from 0.39 to
      // 0.61.
      for (int i = 1; i < 100; ++i) unstable |= Excess{a0, a1}.curvature(0.01 * i) < 0;
      SS s_s;
      EXPECT_NO_THROW(s_s = prepared(a0, a1, T_REFERENCE));
      EXPECT_EQ(s_s.miscibility, unstable);
      if (s_s.miscibility) expect_coexistence(s_s, 1e-5);
    }
  }
}

// A regular solution with a0 = 2 is critical, and its gap obeys ln(y/(1 - y)) = a0 (2y - 1).
TEST(MiscibilityGap, NarrowsToNothingAtTheCriticalTemperature) {
  // Down to 1e-5 K below, where a0 exceeds 2 by less than 1e-7.
  for (const double below : {50.0, 5.0, 0.5, 0.02, 1e-5}) {
    SCOPED_TRACE(below);
    SS s_s;
    EXPECT_NO_THROW(s_s = prepared(2, 0, T_REFERENCE - below));
    ASSERT_TRUE(s_s.miscibility);
    const double y = s_s.xb2;
    EXPECT_NEAR(s_s.xb1, 1 - y, 2e-3);
    // Solves the equation above for a0 and compares it with s_s.a0, the value at the lowered
    // temperature, not with 2.
    EXPECT_NEAR(std::log(y / (1 - y)) / (2 * y - 1), s_s.a0, 1e-4);
  }
  EXPECT_FALSE(prepared(2, 0, T_REFERENCE + 0.01).miscibility);
}

/// The limit of the gap of a regular solution below 0.5: ln(y/(1 - y)) = a0 (2y - 1), solved by
/// bisection on ln y, where the gap of a strong interaction keeps its digits.
double regular_binodal(double a0) {
  // Negative below the root and positive between the root and the spinodal, which the bisection
  // relies on. It needs a0 > 2; otherwise there is no spinodal to start from.
  const auto misfit = [a0](double ln_y) {
    const double y = std::exp(ln_y);
    return ln_y - std::log1p(-y) - a0 * (2 * y - 1);
  };
  double lo = -2 * a0 - 10;                                 // misfit < 0
  double hi = std::log(0.5 - 0.5 * std::sqrt(1 - 2 / a0));  // the spinodal, misfit > 0
  // Moves whichever end has the sign of the midpoint. Two hundred halvings are more than a double
  // can resolve, so no test for convergence is needed.
  for (int i = 0; i < 200; ++i) (misfit(0.5 * (lo + hi)) < 0 ? lo : hi) = 0.5 * (lo + hi);
  return std::exp(0.5 * (lo + hi));
}

/// Equal activities of both components in the two solids, to a share of the activities.
void expect_equal_activities(const SS& s_s, double tolerance) {
  // Logarithms make the tolerance relative, so a component that is a mere trace in one solid is
  // still compared in earnest.
  const Excess excess{s_s.a0, s_s.a1};
  const double lo = s_s.xb1;
  const double hi = s_s.xb2;
  EXPECT_NEAR(std::log1p(-lo) + std::log(excess.gamma1(lo)),
              std::log1p(-hi) + std::log(excess.gamma1(hi)), tolerance);
  EXPECT_NEAR(std::log(lo) + std::log(excess.gamma2(lo)),
              std::log(hi) + std::log(excess.gamma2(hi)), tolerance);
  EXPECT_GT(excess.curvature(lo), 0);
  EXPECT_GT(excess.curvature(hi), 0);
}

TEST(MiscibilityGap, OfARegularSolutionIsSymmetricAndOnItsBinodalAtAnyStrength) {
  for (const double a0 : {2.001, 2.2, 3.0, 7.0, 25.0, 40.0, 60.0, 150.0}) {
    SCOPED_TRACE(a0);
    SS s_s;
    ASSERT_NO_THROW(s_s = prepared(a0, 0, T_REFERENCE));
    ASSERT_TRUE(s_s.miscibility);
    const double y = regular_binodal(a0);
    // The lower limit shrinks roughly as exp(-a0), about 4e-18 at a0 = 40, so an absolute
    // tolerance would accept almost anything. The upper limit is then 1 to within rounding, and an
    // absolute one does.
    EXPECT_NEAR(s_s.xb1, y, 1e-9 * y);
    EXPECT_NEAR(s_s.xb2, 1 - y, 1e-9);
  }
  // At a0 = 2 the curvature in the middle is 4 - 2 * 2 = 0: critical but not unstable, hence still
  // no gap.
  for (const double a0 : {-3.0, 0.5, 1.9, 1.999999, 2.0}) {
    EXPECT_FALSE(prepared(a0, 0, T_REFERENCE).miscibility) << a0;
  }
}

TEST(MiscibilityGap, OfAStrongInteractionIsReportedWithItsSpinodal) {
  for (const double a0 : {25.0, 60.0}) {
    TestRun run;
    run.simulate(BINARY + sformat("-gugg_nondimensional %g 0", a0));
    const double spinodal = 0.5 - 0.5 * std::sqrt(1 - 2 / a0);  // y (1 - y) = 1 / (2 a0)
    const double y = regular_binodal(a0);
    // Spinodal and gap are printed with the six digits of %g, the small fraction of a strong
    // interaction included.
    EXPECT_THAT(run.out.report(),
                HasSubstr(sformat("Spinodal-gap mole fractions, component 2: %g\t%g", spinodal,
                                  1 - spinodal)));
    EXPECT_THAT(run.out.report(),
                HasSubstr(sformat("Miscibility-gap fractions, component 2: %g\t%g", y, 1 - y)));
  }
}

/// Half the gap of a regular solution, t = 1 - 2y, from ln((1 - y)/y) = 2 atanh(t) = a0 t: near the
/// critical point the two terms of the log form cancel, while atanh(t)/t - 1 ~ t^2/3 keeps its
/// digits.
double regular_half_gap(double a0) {
  double lo = 0;  // atanh(t)/t < a0/2
  double hi = 1;
  for (int i = 0; i < 200; ++i) {
    // atanh(t)/t rises steadily from 1 at t = 0, so there is one root for a0 > 2. With a0 = 2.1
    // the first midpoint gives atanh(0.5)/0.5 = 1.099, above 1.05, and becomes hi.
    const double t = 0.5 * (lo + hi);
    (std::atanh(t) / t < a0 / 2 ? lo : hi) = t;
  }
  // Half the midpoint of lo and hi: from t = 1 - 2y, a limit lies t/2 away from 0.5.
  return 0.25 * (lo + hi);
}

/// The spinodal, where the curvature of the free energy of mixing vanishes, on either side of y.
Excess::Roots spinodal_about(const Excess& excess, double y) {
  // Needs a negative curvature at `unstable`, so y must lie inside the spinodal. The ends 0 and 1,
  // where the curvature is infinite, are not evaluated, since midpoints lie between them and y.
  const auto root = [&excess](double stable, double unstable) {
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (stable + unstable);
      (excess.curvature(mid) > 0 ? stable : unstable) = mid;
    }
    return 0.5 * (stable + unstable);
  };
  return {root(0, y), root(1, y)};
}

// Of a gap that has barely opened, both solids are close together and their activities equal to
// within rounding anywhere near; the compositions are found all the same.
TEST(MiscibilityGap, ThatHasBarelyOpenedIsFoundToItsDigits) {
  for (const double a0 : {2 + 1e-10, 2 + 1e-8, 2 + 1e-6, 2 + 1e-4, 2.01, 2.1}) {
    SCOPED_TRACE(a0);
    SS s_s;
    ASSERT_NO_THROW(s_s = prepared(a0, 0, T_REFERENCE));
    ASSERT_TRUE(s_s.miscibility);
    const double half = regular_half_gap(a0);
    // Relative to the half-width of the gap, which is about 6e-6 for the smallest a0; the middle
    // alone would pass a fixed tolerance of that size.
    EXPECT_NEAR(s_s.xb1, 0.5 - half, 1e-5 * half);
    EXPECT_NEAR(s_s.xb2, 0.5 + half, 1e-5 * half);
  }
  // Near the critical point the gap is sqrt(3) times as wide as the spinodal about the same middle,
  // to terms in the square of its width.
  for (const double critical : {0.2, 0.35, 0.7}) {
    for (const double below : {1e-9, 1e-7, 1e-5}) {
      SCOPED_TRACE(sformat("critical point %g, %g of its temperature below", critical, below));
      TestRun run;
      // With plain %g a temperature 1e-9 of itself below the critical one would be rounded back to
      // 298.15, and the gap would be lost in the text.
      run.simulate(BINARY + sformat("-tempk %.15g\n-critical_point %g %.15g",
                                    T_REFERENCE * (1 - below), critical, T_REFERENCE));
      const SS& s_s = run.entities.s_s_assemblage.bsearch(1)->s_s.front();
      ASSERT_TRUE(s_s.miscibility);
      const Excess::Roots spinodal = spinodal_about({s_s.a0, s_s.a1}, critical);
      const double middle = 0.5 * (spinodal.lo + spinodal.hi);
      const double half = std::sqrt(3.0) * 0.5 * (spinodal.hi - spinodal.lo);
      // The term in the square of the half-width allows for the asymmetry that the sqrt(3) rule
      // leaves out; 1e-9 allows for rounding in the narrowest gaps.
      EXPECT_NEAR(s_s.xb1, middle - half, 2 * half * half + 1e-9);
      EXPECT_NEAR(s_s.xb2, middle + half, 2 * half * half + 1e-9);
    }
  }
}

TEST(MiscibilityGap, ThatHasBarelyOpenedIsPrintedToItsDigits) {
  TestRun run;
  // y = 1/2 -+ sqrt(3 (a0 - 2)/8) to first order: 0.4999939 and 0.5000061
  run.simulate(BINARY + "-gugg_nondimensional 2.0000000001 0");
  EXPECT_THAT(run.out.report(),
              HasSubstr("Miscibility-gap fractions, component 2: 0.499994\t0.500006"));
}

// Given its critical point, a solid solution unmixes below the critical temperature only, and there
// about the critical composition.
TEST(MiscibilityGap, OpensBelowTheCriticalTemperatureAboutTheCriticalComposition) {
  for (const double critical : {0.2, 0.35, 0.5, 0.7}) {
    // `above` is how far the critical temperature lies above that of the solid, so a positive
    // value means a solid below its critical temperature, with a gap.
    for (const double above : {-10.0, -1e-3, 0.0, 1e-4, 1e-2, 1.0, 100.0, 1000.0}) {
      SCOPED_TRACE(sformat("critical point %g, %g K above", critical, above));
      TestRun run;
      run.simulate(BINARY + sformat("-critical_point %g %.15g", critical, T_REFERENCE + above));
      const SS& s_s = run.entities.s_s_assemblage.bsearch(1)->s_s.front();
      if (above <= 0) {
        EXPECT_FALSE(s_s.miscibility);
        continue;
      }
      ASSERT_TRUE(s_s.miscibility);
      EXPECT_LT(s_s.xb1, critical);
      EXPECT_GT(s_s.xb2, critical);
      expect_equal_activities(s_s, 1e-9);
    }
  }
}

TEST(MiscibilityGap, IsNotUsedAtTheCriticalTemperature) {
  TestRun run;
  run.simulate(R"(
    SOLUTION 1
      pH 8
      Ca 1
      Sr 1
      C 2
      Cl 2 charge
    SOLID_SOLUTIONS 1
      Carbonate
      -comp1 Aragonite 0.1
      -comp2 Strontianite 0.1
      -critical_point 0.5 298.15)");
  // The critical temperature equals that of the solution, so a gap must neither be flagged nor
  // mentioned in the report of the reaction.
  EXPECT_FALSE(run.entities.s_s_assemblage.bsearch(1)->s_s.front().miscibility);
  EXPECT_THAT(run.out.report(), Not(HasSubstr("miscibility gap")));
}

TEST(MiscibilityGap, IsDescribedOnTheReport) {
  TestRun run;
  // For a0 = 3 the critical temperature is 3 * 298.15 / 2 = 447.225 and the lower spinodal
  // 0.21132. The activity ratio follows from symmetry: both coefficients cancel and leave the
  // difference of the constants, -11.3 + 11 = -0.3.
  run.simulate(BINARY + "-parms 3");
  // The spinodal is at (1 +- sqrt(1 - 2/a0))/2, and the critical temperature is a0 T/2.
  for (const char* line : {"Critical temperature: 447.225 kelvin", "component 2: 0.21132",
                           "Miscibility-gap fractions, component 2: 0.0707",
                           "Log aqueous activity ratio (comp2/comp1): -0.3", "Local minimum",
                           "Solid mole fraction of component 2: 0.38487"}) {
    EXPECT_THAT(run.out.report(), HasSubstr(line));
  }
}

// A temperature is repeated and then lowered twice, so that the parameters have to be kept once
// and recomputed twice.
TEST(SolidSolution, EachEndMemberHasItsActivityAtEveryTemperature) {
  TestRun run;
  const auto rows = punched_rows(
      run, BINARY + "-parms 1.6 0.3\nSOLUTION 1\nREACTION_TEMPERATURE 1\n60 60 25 5\n",
      {"TK", R"(S_S("First"))", R"(S_S("Second"))", R"(SR("First"))", R"(SR("Second"))"});
  for (const auto& row : std::span(rows).last(4)) {
    // The parameters given hold at T_REFERENCE and scale with its ratio to the temperature of the
    // step: at 60 C, 1.6 * 298.15 / 333.15 = 1.432. At equilibrium the saturation ratio of an end
    // member equals its activity in the solid.
    const Excess excess{1.6 * T_REFERENCE / row[0], 0.3 * T_REFERENCE / row[0]};
    const double y = row[2] / (row[1] + row[2]);
    EXPECT_THAT(row[3], near((1 - y) * excess.gamma1(y)));
    EXPECT_THAT(row[4], near(y * excess.gamma2(y)));
  }
}

TEST(SolidSolution, TwoMayShareAnEndMember) {
  TestRun run;
  const auto rows = punched_rows(run, R"(
    SOLUTION 1
    SOLID_SOLUTIONS 1
      Iron
        -comp Calcite 0.03
        -comp Siderite 0.01
      Strontium
        -comp Calcite 0.01
        -comp Strontianite 0.04
    SAVE solid_solutions 1
  )",
                                 {R"(SR("Calcite"))"});
  // Both solids are ideal, so the mole fraction of Calcite must equal its saturation ratio in
  // each. SAVE puts the reacted amounts where this loop reads them, and Calcite is written first
  // in both, hence comps[0].
  for (const SS& s_s : run.entities.s_s_assemblage.bsearch(1)->s_s) {
    const double calcite = s_s.comps[0].moles;
    EXPECT_THAT(calcite / (calcite + s_s.comps[1].moles), near(rows.back()[0])) << s_s.name.view();
  }
}

}  // namespace
}  // namespace lumivo::testing
