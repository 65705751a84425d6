/*
 * Turns the description of a binary solid solution, in any of several input forms, into the
 * Guggenheim parameters a0 and a1, dimensionless and in kJ/mol. Where a form states two facts
 * linear in a0 and a1, each becomes a Condition and the pair is solved together. The entry point
 * checks the first two components, lets convert choose the calculation, and stores a result only
 * if one was found.
 */
#include <optional>

#include "prep/log_k.h"
#include "prep/solid_solution.h"

namespace lumivo {
namespace {

constexpr double TOLERANCE = 1e-6;

using Parameters = std::optional<Guggenheim>;

/// c0 a0 + c1 a1 = rhs
struct Condition {
  double c0;
  double c1;
  double rhs;
};

double determinant(const Condition& p, const Condition& q) { return p.c0 * q.c1 - q.c0 * p.c1; }

// Cramer's rule, without a test of the determinant. Two equal gap ends, for example, give 0/0, and
// the function checked turns that NaN into an input error.
Guggenheim solve(const Condition& p, const Condition& q) {
  const double det = determinant(p, q);
  return {(p.rhs * q.c1 - q.rhs * p.c1) / det, (p.c0 * q.rhs - q.c0 * p.rhs) / det};
}

/// ln(gamma1/gamma2) at y has the given value.
Condition gamma_ratio(double y, double ln_ratio) {
  // From ln gamma1 = y^2 (a0 + a1 (4y - 3)) and ln gamma2 = (1 - y)^2 (a0 + a1 (4y - 1)); at y =
  // 0.5 the a0 term vanishes.
  return {2 * y - 1, 6 * y * y - 6 * y + 1, ln_ratio};
}

/// A coefficient or fraction outside its range stands for "not given".
Parameters from_activity_coefficients(double gamma2, double gamma1, double y2, double y1) {
  const Condition second{1, 4 * y2 - 1, std::log(gamma2) / ((1 - y2) * (1 - y2))};
  const Condition first{1, 4 * y1 - 3, std::log(gamma1) / (y1 * y1)};
  if (gamma2 > 0 && y2 != 1 && (y1 <= 0 || y1 > 1)) return Guggenheim{second.rhs, 0};
  if (gamma1 <= 0) return std::nullopt;
  if (y2 < 0 || y1 > 1) return Guggenheim{first.rhs, 0};
  // The determinant is 4 (y2 - y1) + 2, so y2 = 0.25 with y1 = 0.75 gives 0: both conditions then
  // hold a0 alone and cannot fix a1.
  if (std::abs(determinant(first, second)) < TOLERANCE || gamma2 <= 0 || y2 == 1) {
    return std::nullopt;
  }
  return solve(first, second);
}

Parameters from_distribution_coefficients(const std::array<double, 4>& p, double k2_over_k1) {
  const Condition first = gamma_ratio(p[2], std::log(p[0] * k2_over_k1));
  const Condition second = gamma_ratio(p[3], std::log(p[1] * k2_over_k1));
  if (std::abs(p[2] - p[3]) < TOLERANCE || p[3] < 0) return Guggenheim{first.rhs / first.c0, 0};
  if (p[2] < 0) return Guggenheim{second.rhs / second.c0, 0};
  if (std::abs(determinant(first, second)) < TOLERANCE) return std::nullopt;
  return solve(first, second);
}

/// Each component has the same activity at both ends of the gap.
Guggenheim from_miscibility_gap(double y1, double y2) {
  const auto equal_activity = [](double x1, double x2, double sign) {
    const double squares = x2 * x2 - x1 * x1;
    const double cubes = x2 * x2 * x2 - x1 * x1 * x1;
    return Condition{squares, sign * (3 * squares - 4 * cubes), std::log((1 - x1) / (1 - x2))};
  };
  // Component 2 takes 1 - y where component 1 takes y, and the a1 term changes sign, so one lambda
  // serves both. A gap from 0.2 to 0.8 gives (-0.6, 0.216, -1.386) and (0.6, 0.216, 1.386), hence
  // a0 = 2.31 and a1 = 0.
  return solve(equal_activity(1 - y1, 1 - y2, 1), equal_activity(y1, y2, -1));
}

Guggenheim from_spinodal_gap(double y1, double y2) {
  const auto spinodal_at = [](double y) {
    const double c = 1 - y;
    return Condition{2 * c, 6 * c - 12 * c * c, 1 / y};
  };
  return solve(spinodal_at(y1), spinodal_at(y2));
}

/// In kJ/mol.
Guggenheim from_critical_point(double y, double tk) {
  // The spinodal condition and its derivative in y both vanish at the critical point; the
  // derivative gives ag1, and the condition then gives ag0. For y = 0.5, ag1 is 0 and ag0 is 2
  // R_KJ tk.
  const double ag1 = R_KJ * tk * (2 * y - 1) / (12 * y * y * (1 - y) * (1 - y));
  return {(R_KJ * tk / (y * (1 - y)) - (12 * y - 6) * ag1) / 2, ag1};
}

/// At the alyotropic point the distribution coefficient is 1, which leaves a0 to be found from the
/// total solubility product by Newton's method.
Parameters from_alyotropic_point(Messages& msg, const SS& s_s, double k1, double k2) {
  constexpr int MAX_ITERATIONS = 50;
  constexpr double MIN_SLOPE = 1e-10;  // of the total, which may itself be far smaller than this
  const double y = s_s.p[0];
  const double sum_pi = std::pow(10.0, s_s.p[1]);
  const Condition point = gamma_ratio(y, std::log(k2 / k1));
  // Each trial a0 gets the a1 that keeps the distribution coefficient at 1, so one unknown is
  // left.
  const auto with_a0 = [&](double a0) {
    return Guggenheim{a0, (point.rhs - point.c0 * a0) / point.c1};
  };
  const auto fail = [&](std::string_view reason) {
    msg.input_error_msg("%s A0 and A1 calculation from alyotropic point, %s.\n", reason, s_s.name);
    return std::nullopt;
  };

  if (std::abs(point.c0) < TOLERANCE) return fail("No solution possible for");
  double a0 = point.rhs / point.c0;
  for (int i = 0; i < MAX_ITERATIONS; ++i) {
    const double pi1 = k1 * with_a0(a0).activity1(y);
    const double pi2 = k2 * with_a0(a0).activity2(y);
    const double excess = pi1 + pi2 - sum_pi;
    // The derivative of excess by a0, in which a1 moves along by -c0/c1.
    const double slope = pi2 * (1 - y) * (1 - y) * (1 - point.c0 * (4 * y - 1) / point.c1) +
                         pi1 * y * y * (1 + (3 - 4 * y) * point.c0 / point.c1);
    if (std::abs(slope) < MIN_SLOPE * sum_pi) return fail("Could not find");
    const double step = -excess / slope;
    a0 += step;
    if (std::abs(excess) + std::abs(step) < TOLERANCE) return with_a0(a0);
  }
  // A NaN fails the comparisons in the loop, so it also ends here.
  return fail("Too many iterations, could not find");
}

Parameters checked(Messages& msg, const SS& s_s, Parameters found, std::string_view source) {
  if (found && std::isfinite(found->a0) && std::isfinite(found->a1)) return found;
  msg.input_error_msg("No solution possible for A0 and A1 calculation from %s, %s.\n", source,
                      s_s.name);
  return std::nullopt;
}

// Has to agree with what convert returns: a kJ/mol form left out here would be multiplied by RT
// again.
bool is_given_in_kj(SSInputCase form) {
  return form == SSInputCase::critical_point || form == SSInputCase::gugg_kj ||
         form == SSInputCase::thompson;
}

/// Dimensionless, or in kJ/mol where the form is.
Parameters convert(Messages& msg, const SS& s_s) {
  const std::array<double, 4>& p = s_s.p;
  const double k1 = solubility_product(s_s.comps[0], s_s.tk);
  const double k2 = solubility_product(s_s.comps[1], s_s.tk);
  switch (s_s.input_case) {
    case SSInputCase::gugg_nondimensional:
    case SSInputCase::gugg_kj: return Guggenheim{p[0], p[1]};
    case SSInputCase::activity_coefficients:
      return checked(msg, s_s, from_activity_coefficients(p[0], p[1], p[2], p[3]),
                     "two activity coefficients");
    case SSInputCase::distribution_coefficients:
      return checked(msg, s_s, from_distribution_coefficients(p, k2 / k1),
                     "two distribution coefficients");
    case SSInputCase::miscibility_gap:
      return checked(msg, s_s, from_miscibility_gap(p[0], p[1]), "miscibility gap");
    case SSInputCase::spinodal_gap:
      return checked(msg, s_s, from_spinodal_gap(p[0], p[1]), "spinodal gap");
    case SSInputCase::critical_point:
      return checked(msg, s_s, from_critical_point(p[0], p[1]), "critical point");
    // Reports its own failures, so it bypasses checked, which would add a second message.
    case SSInputCase::alyotropic_point: return from_alyotropic_point(msg, s_s, k1, k2);
    case SSInputCase::thompson: return Guggenheim{(p[0] + p[1]) / 2, (p[0] - p[1]) / 2};
    case SSInputCase::margules: return Guggenheim{p[0] + 0.75 * p[1], 0.25 * p[1]};
  }
  return Guggenheim{};
}

}  // namespace

double solubility_product(const SSComp& comp, double tk) {
  return std::pow(10.0, k_calc(comp.phase->rxn.logk, tk));
}

bool solid_solution_guggenheim_params(Messages& msg, SS& s_s) {
  if (s_s.comps.size() < 2 || !s_s.comps[0].phase || !s_s.comps[1].phase) {
    msg.input_error_msg("Two components were not defined for %s solid solution", s_s.name);
    return false;
  }
  const Parameters found = convert(msg, s_s);
  if (!found) return false;

  const double rt = R_KJ * s_s.tk;
  const bool in_kj = is_given_in_kj(s_s.input_case);
  // The two pairs differ by the factor RT at s_s.tk. A later change of temperature rescales a0 and
  // a1 from ag0 and ag1, so all four must be set together.
  s_s.a0 = in_kj ? found->a0 / rt : found->a0;
  s_s.a1 = in_kj ? found->a1 / rt : found->a1;
  s_s.ag0 = in_kj ? found->a0 : found->a0 * rt;
  s_s.ag1 = in_kj ? found->a1 : found->a1 * rt;
  return true;
}

}  // namespace lumivo
