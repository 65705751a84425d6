#include "solver/brine_terms.h"

#include <algorithm>
#include <cmath>

#include "solver/water_eos.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double A_PHI_REFERENCE =
    0.392;  // the value with which the parameters at 25 C were fitted
constexpr double SAME_TEMPERATURE = 0.01;  // K

/// How a model turns the coefficients of a parameter into its value.
struct TemperatureLaw {
  double reference_band;  // K around 25 Celsius within which the value is a0
  bool inverse_square_term;
};
constexpr TemperatureLaw PITZER_LAW = {0.001, true};
constexpr TemperatureLaw SIT_LAW = {SAME_TEMPERATURE, false};

/// The function of the temperature that multiplies each coefficient.
std::array<double, 6> temperature_factors(const TemperatureLaw& law, double tk) {
  constexpr double TR = T_REFERENCE;
  if (std::abs(tk - TR) < law.reference_band) return {1};
  return {1,       1 / tk - 1 / TR,   std::log(tk / TR),
          tk - TR, tk * tk - TR * TR, law.inverse_square_term ? 1 / (tk * tk) - 1 / (TR * TR) : 0};
}

void evaluate_parameters(const BrineParams& params, BrineWork& work, double tk) {
  const auto factors = temperature_factors(params.pitzer_model ? PITZER_LAW : SIT_LAW, tk);
  const auto value = [&](const PitzParam& param) {
    double sum = 0;
    for (std::size_t i = 0; i < factors.size(); ++i) sum += param.a[i] * factors[i];
    return sum;
  };
  for (BrineTerm& term : work.terms) term.p = value(*term.param);
  work.kcl_b0 = params.mcb0 ? value(*params.mcb0) : 0;
  work.kcl_b1 = params.mcb1 ? value(*params.mcb1) : 0;
  work.kcl_c0 = params.mcc0 ? value(*params.mcc0) : 0;
}

bool temperature_has_changed(const System& sys) {
  if (!sys.brine.OTEMP) return true;
  const double change = std::abs(sys.model.tk_x - *sys.brine.OTEMP);
  return !(sys.db.brine.pitzer_model ? change < SAME_TEMPERATURE : change == 0);
}

void PTEMP(System& sys, double tk) {
  const std::optional<WaterState> water = DW(tk);
  if (!water) sys.msg.fatal_msg("In subroutine DFIND");
  sys.model.DW0 = water->DW0;
  sys.brine.a_phi =
      std::abs(tk - T_REFERENCE) < SAME_TEMPERATURE ? A_PHI_REFERENCE : osmotic_slope(tk, *water);
  evaluate_parameters(sys.db.brine, sys.brine, tk);
  sys.brine.OTEMP = tk;
}

void select_solutes(const BrineParams& params, BrineWork& work) {
  const int reference = params.pitzer_model && params.ICON ? params.IC : -1;
  work.solutes.clear();
  work.solute_of_spec.assign(params.spec.size(), -1);
  work.chloride = -1;
  for (int i = 0; i < isize(params.spec); ++i) {
    Species* species = params.spec[i];
    const bool in_model = species->in_model && species->is_solute() && !species->isotopic_water;
    if (!in_model && i != reference) continue;
    if (i == reference) work.chloride = isize(work.solutes);
    work.solute_of_spec[i] = isize(work.solutes);
    work.solutes.push_back({.species = species, .z = species->z, .in_model = in_model});
  }
}

/// The position of the entry that `matches`, which is `entry` appended when there is none.
template <class T, class Predicate>
int find_or_append(std::vector<T>& entries, const T& entry, Predicate matches) {
  const auto position = std::ranges::find_if(entries, matches) - entries.begin();
  if (position == isize(entries)) entries.push_back(entry);
  return static_cast<int>(position);
}

/// The term of a parameter; none when it can add nothing to the current model.
std::optional<BrineTerm> make_term(const BrineParams& params, BrineWork& work,
                                   const PitzParam& param) {
  if (param.type == PitzParamType::alphas) return std::nullopt;
  BrineTerm term{.type = param.type, .param = &param};
  for (int i = 0; i < species_count(param.type); ++i) {
    term.solute[i] = param.ispec[i] < 0 ? -1 : work.solute_of_spec[param.ispec[i]];
    if (term.solute[i] < 0) return std::nullopt;
  }

  if (param.type == PitzParamType::b1 || param.type == PitzParamType::b2) {
    term.shared = find_or_append(work.alphas, {.alpha = param.alpha},
                                 [&](const AlphaFunctions& f) { return f.alpha == param.alpha; });
  } else if (param.type == PitzParamType::etheta) {
    const ThetaParam& charges = params.theta_params[param.thetas];
    if (!params.use_etheta || charges.zj == charges.zk) return std::nullopt;
    term.shared = find_or_append(work.charge_pairs, {.charges = charges},
                                 [&](const ChargePair& pair) { return pair.charges == charges; });
  }
  return term;
}

void select_terms(System& sys) {
  const BrineParams& params = sys.db.brine;
  BrineWork& work = sys.brine;
  work.terms.clear();
  work.alphas.clear();
  work.charge_pairs.clear();
  for (const PitzParam& param : params.pitzer_model ? params.pitz_params : params.sit_params) {
    if (param.type == PitzParamType::other) {
      sys.msg.fatal_msg("Should not be TYPE_Other in function %s",
                        params.pitzer_model ? "calc_pitz_param" : "calc_sit_param");
    }
    if (const auto term = make_term(params, work, param)) work.terms.push_back(*term);
  }
}

void bring_up_to_date(System& sys) {
  const BrineParams& params = sys.db.brine;
  BrineWork& work = sys.brine;
  if (work.params_revision != params.revision) work.OTEMP.reset();
  if (work.params_revision != params.revision || work.model_revision != sys.model.revision) {
    select_solutes(params, work);
    select_terms(sys);
    if (work.OTEMP) evaluate_parameters(params, work, *work.OTEMP);
    work.params_revision = params.revision;
    work.model_revision = sys.model.revision;
  }
  if (temperature_has_changed(sys)) PTEMP(sys, sys.model.tk_x);
}

}  // namespace

SoluteSums load_solutes(System& sys) {
  bring_up_to_date(sys);
  SoluteSums sums;
  for (BrineSolute& solute : sys.brine.solutes) {
    const double m = solute.in_model ? under(solute.species->lm) : 0;
    solute.present = m > MIN_TOTAL;
    solute.m = solute.present ? m : 0;
    solute.lg = 0;
    sums.molality += solute.m;
    sums.charge += solute.m * std::abs(solute.z);
    sums.mu += solute.m * solute.z * solute.z / 2;
  }
  if (sys.brine.chloride >= 0) sys.brine.solutes[sys.brine.chloride].present = true;
  return sums;
}

void publish_activities(System& sys, const SoluteSums& sums, double osmotic_coefficient,
                        double to_log10) {
  sys.model.mu_x = sums.mu;
  sys.model.COSMOT = osmotic_coefficient;
  sys.brine.AW = std::min(std::exp(-osmotic_coefficient * sums.molality / WATER_MOLES_PER_KG), 1.0);
  for (const BrineSolute& solute : sys.brine.solutes) {
    // The isotopic forms of water take their coefficient from the activity of water instead.
    if (solute.present && solute.species->gamma_model != GammaModel::water) {
      solute.species->pitzer_lg = solute.lg * to_log10;
    }
  }
}

}  // namespace lumivo
