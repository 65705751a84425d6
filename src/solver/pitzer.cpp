/*
 * Computes activity coefficients and the osmotic coefficient of a brine with the Pitzer equations.
 * `pitzer` loads the solutes, refreshes the functions of ionic strength, and lets each interaction
 * term add to its solutes and to the common sums. The common sums are then applied by charge, the
 * scale is shifted to chloride if present, and the results are published. The functions must be
 * refreshed before the terms are added, since pair terms read them from `sys.brine`.
 */
#include <cmath>

#include "solver/brine_models.h"
#include "solver/brine_terms.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double B = 1.2;  // sqrt(kg/mol), the same for all electrolytes
constexpr double KCL_ALPHA = 2;

/// The sums that belong to no single solute.
struct CommonSums {
  double f = 0;        // enters ln gamma times z^2
  double csum = 0;     // enters ln gamma times |z|
  double osmotic = 0;  // (phi - 1) sum(m) / 2
};

// With x = alpha sqrt(mu), g is 2(1 - (1 + x)e^-x)/x^2 and `g_prime` is e^-x - g, which is mu
// times the derivative of g by mu. At x = 1 these are about 0.528 and -0.161.
AlphaFunctions alpha_functions(double alpha, double sqrt_mu) {
  constexpr double SERIES_LIMIT = 1e-3;  // below it the closed forms cancel, and at 0 are 0/0
  const double x = alpha * sqrt_mu;
  const double decay = std::exp(-x);
  if (std::abs(x) < SERIES_LIMIT) {
    const double g = 1 + x * (-2.0 / 3 + x * (1.0 / 4 - x / 15));
    return {alpha, g, x * (-1.0 / 3 + x * (1.0 / 4 - x / 10)), decay};
  }
  const double g = 2 * (1 - (1 + x) * decay) / (x * x);
  return {alpha, g, decay - g, decay};
}

void update_functions_of_ionic_strength(BrineWork& work, double mu) {
  for (AlphaFunctions& functions : work.alphas) {
    // Each entry is rebuilt from its own `alpha`, which the result carries along.
    functions = alpha_functions(functions.alpha, std::sqrt(mu));
  }
  for (ChargePair& pair : work.charge_pairs) {
    pair.mixing = unsymmetric_mixing(pair.charges.zj, pair.charges.zk, work.a_phi, mu);
  }
}

CommonSums debye_huckel(double a_phi, double mu) {
  const double s = std::sqrt(mu);
  // At mu = 1 the bracket is 1/2.2 + (2/1.2) ln 2.2, about 1.77, so f is about -1.77 `a_phi`.
  // `csum` starts at 0.
  return {.f = -a_phi * (s / (1 + B * s) + 2 / B * std::log1p(B * s)),
          .osmotic = -a_phi * mu * s / (1 + B * s)};
}

/// The logarithm of the mean activity coefficient of pure KCl at ionic strength mu.
double ln_gamma_kcl(const BrineWork& work, double debye_huckel_f, double mu) {
  const AlphaFunctions b1 = alpha_functions(KCL_ALPHA, std::sqrt(mu));
  // The charges of K and Cl are both 1 in size, so f enters once. g + decay is 2g + `g_prime`, the
  // share of b1 in a pure salt whose molality equals mu.
  return debye_huckel_f +
         mu * (2 * work.kcl_b0 + work.kcl_b1 * (b1.g + b1.decay) + 1.5 * mu * work.kcl_c0);
}

void add_pair_term(BrineWork& work, const BrineTerm& term, const SoluteSums& sums,
                   CommonSums& common) {
  BrineSolute& first = work.solutes[term.solute[0]];
  BrineSolute& second = work.solutes[term.solute[1]];
  const double product = first.m * second.m;

  double in_gamma = 2 * term.p;  // per molality of the partner
  double in_osmotic = term.p;    // per product of the molalities
  switch (term.type) {
    case PitzParamType::b1:
    case PitzParamType::b2: {
      // `shared` indexes `alphas` for these types, but `charge_pairs` for etheta.
      const AlphaFunctions& functions = work.alphas[term.shared];
      in_gamma *= functions.g;
      in_osmotic *= functions.decay;
      // Dividing by mu turns `g_prime` into the true derivative; the test avoids 0/0 in a solution
      // without ions.
      if (sums.mu > 0) common.f += product * term.p * functions.g_prime / sums.mu;
      break;
    }
    case PitzParamType::c0: {
      // For charges 2 and -1 the parameter is divided by 2 sqrt(2), about 2.83.
      const double c = term.p / (2 * std::sqrt(std::abs(first.z * second.z)));
      in_gamma = in_osmotic = sums.charge * c;
      common.csum += product * c;
      break;
    }
    case PitzParamType::lamda:
      in_gamma = term.p * term.param->ln_coef;
      in_osmotic = term.p * term.param->os_coef;
      break;
    case PitzParamType::etheta: {
      const UnsymmetricMixing& mixing = work.charge_pairs[term.shared].mixing;
      // Theory gives these values, so `term.p` is not used and the defaults above are replaced.
      in_gamma = 2 * mixing.etheta;
      in_osmotic = mixing.etheta + sums.mu * mixing.ethetap;
      common.f += product * mixing.ethetap;
      break;
    }
    default: break;  // b0 and theta are constants
  }
  // Each solute gains in proportion to its partner's molality, while the osmotic sum takes the
  // product of both.
  first.lg += second.m * in_gamma;
  second.lg += first.m * in_gamma;
  common.osmotic += product * in_osmotic;
}

void add_triple_term(BrineWork& work, const BrineTerm& term, CommonSums& common) {
  BrineSolute& first = work.solutes[term.solute[0]];
  BrineSolute& second = work.solutes[term.solute[1]];
  BrineSolute& third = work.solutes[term.solute[2]];
  const double in_gamma = term.p * term.param->ln_coef;
  // Each solute takes the product of the other two molalities.
  first.lg += in_gamma * second.m * third.m;
  second.lg += in_gamma * first.m * third.m;
  third.lg += in_gamma * first.m * second.m;
  common.osmotic += term.p * term.param->os_coef * first.m * second.m * third.m;
}

/// Shifts the single-ion coefficients, which no measurement fixes, so that chloride has the mean
/// coefficient of KCl (MacInnes 1919).
void scale_to_chloride(BrineWork& work, double ln_gamma_chloride) {
  const double shift = work.solutes[work.chloride].lg - ln_gamma_chloride;
  // With ln gamma of chloride -0.5 and of KCl -0.3, the shift is -0.2: chloride rises to -0.3 and
  // a cation of charge 1 falls by 0.2. Neutral solutes and the mean coefficients of salts stay as
  // they were.
  for (BrineSolute& solute : work.solutes) solute.lg += solute.z * shift;
}

}  // namespace

void pitzer(System& sys) {
  BrineWork& work = sys.brine;
  const SoluteSums sums = load_solutes(sys);
  update_functions_of_ionic_strength(work, sums.mu);

  const CommonSums long_range = debye_huckel(work.a_phi, sums.mu);
  CommonSums common = long_range;
  for (const BrineTerm& term : work.terms) {
    if (species_count(term.type) == 2) {
      add_pair_term(work, term, sums, common);
    } else {
      add_triple_term(work, term, common);
    }
  }
  for (BrineSolute& solute : work.solutes) {
    if (!is_neutral(solute.z)) {
      // Must follow the loop over all terms, because pair terms still add to `f` and `csum`.
      solute.lg += solute.z * solute.z * common.f + std::abs(solute.z) * common.csum;
    }
  }
  // Takes `long_range.f`, not `common.f`, because the latter also holds the pair terms of this
  // solution, which pure KCl lacks. A negative index means that there is no chloride to scale to.
  if (work.chloride >= 0) scale_to_chloride(work, ln_gamma_kcl(work, long_range.f, sums.mu));

  // Without solutes the coefficient is 1, its ideal value, and 0/0 is avoided.
  const double phi = sums.molality > 0 ? 1 + 2 * common.osmotic / sums.molality : 1;
  publish_activities(sys, sums, phi, 1 / LOG_10);
}

}  // namespace lumivo
