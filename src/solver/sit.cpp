#include <cmath>

#include "solver/brine_models.h"
#include "solver/brine_terms.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double BA = 1.5;  // the ion-size term of the Debye-Huckel denominator, sqrt(kg/mol)

/// Adds a parameter to the log gamma of its two solutes; answers its part of the osmotic sum.
double add_term(BrineWork& work, const BrineTerm& term, double mu) {
  BrineSolute& first = work.solutes[term.solute[0]];
  BrineSolute& second = work.solutes[term.solute[1]];
  const bool slope = term.type == PitzParamType::sit_epsilon1;
  const double epsilon = slope ? term.p * mu : term.p;
  first.lg += epsilon * second.m;
  second.lg += epsilon * first.m;

  const double share = first.z == 0 && second.z == 0 ? 0.5 : 1;
  return first.m * second.m * (share * epsilon + (slope ? term.p : 0));
}

}  // namespace

void sit(System& sys) {
  BrineWork& work = sys.brine;
  const SoluteSums sums = load_solutes(sys);
  const double a = 3 * work.a_phi / LOG_10;
  const double s = std::sqrt(sums.mu);
  const double d = 1 + BA * s;

  double osmotic = -2 * a / (BA * BA * BA) * (d - 2 * std::log(d) - 1 / d);
  for (const BrineTerm& term : work.terms) osmotic += add_term(work, term, sums.mu);
  for (BrineSolute& solute : work.solutes) {
    if (!is_neutral(solute.z)) solute.lg -= solute.z * solute.z * a * s / d;
  }

  const double phi = sums.molality > 0 ? 1 + osmotic * LOG_10 / sums.molality : 1;
  publish_activities(sys, sums, phi, 1);
}

}  // namespace lumivo
