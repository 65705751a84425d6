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

/// The model's solutes in the order of `spec`, with chloride as the reference of the MacInnes scale
/// even where the model lacks it.
void select_solutes(const BrineParams& params, const Model& model, BrineWork& work, bool refiled) {
  if (refiled) {
    work.solute_of_spec.assign(params.spec.size(), -1);
  } else {
    for (const BrineSolute& solute : work.solutes) {
      work.solute_of_spec[solute.species->brine_position] = -1;
    }
  }
  work.solutes.clear();
  work.chloride = -1;

  const int reference = params.pitzer_model && params.ICON ? params.IC : -1;
  std::vector<int>& positions = work.positions;
  positions.clear();
  for (const Species* species : model.s_x) {
    if (species->in_model && species->is_solute() && species->brine_position >= 0 &&
        species->brine_position != reference) {
      positions.push_back(species->brine_position);
    }
  }
  if (reference >= 0) positions.push_back(reference);
  std::ranges::sort(positions);
  for (const int i : positions) {
    Species* species = params.spec[i];
    const bool in_model = species->in_model && species->is_solute();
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

const std::vector<PitzParam>& definitions(const BrineParams& params) {
  return params.pitzer_model ? params.pitz_params : params.sit_params;
}

/// Files the parameters under their first species, as the definitions now stand.
void file_params(const BrineParams& params, BrineWork& work) {
  work.params_of_spec.assign(params.spec.size(), {});
  work.has_untyped_param = false;
  const std::vector<PitzParam>& all = definitions(params);
  for (int i = 0; i < isize(all); ++i) {
    const PitzParam& param = all[i];
    if (param.type == PitzParamType::other) work.has_untyped_param = true;
    if (param.type == PitzParamType::etheta || param.ispec[0] < 0) continue;
    work.params_of_spec[param.ispec[0]].push_back(i);
  }
}

/// The terms in the order of the definitions, which fixes the order of every sum: the parameters
/// filed under the model's solutes, then the etheta parameters of their pairs, which tidying
/// appends pair by pair in the order of `spec`.
void select_terms(System& sys) {
  const BrineParams& params = sys.db.brine;
  BrineWork& work = sys.brine;
  if (work.has_untyped_param) {
    sys.msg.fatal_msg("Should not be TYPE_Other in function %s",
                      params.pitzer_model ? "calc_pitz_param" : "calc_sit_param");
  }
  work.terms.clear();
  work.alphas.clear();
  work.charge_pairs.clear();
  const std::vector<PitzParam>& all = definitions(params);
  const auto add = [&](int i) {
    if (const auto term = make_term(params, work, all[i])) work.terms.push_back(*term);
  };

  std::vector<int>& chosen = work.chosen;
  chosen.clear();
  for (const BrineSolute& solute : work.solutes) {
    for (const int i : work.params_of_spec[solute.species->brine_position]) chosen.push_back(i);
  }
  std::ranges::sort(chosen);
  for (const int i : chosen) add(i);

  if (!params.pitzer_model || params.etheta_first.empty()) return;
  for (std::size_t a = 0; a < work.solutes.size(); ++a) {
    const int j = work.solutes[a].species->brine_position;
    if (params.etheta_first[j] < 0) continue;
    for (std::size_t b = a + 1; b < work.solutes.size(); ++b) {
      const Species& second = *work.solutes[b].species;
      if (is_neutral(second.z) || (second.z > 0) != (params.spec[j]->z > 0)) break;
      add(params.etheta_first[j] + second.brine_position - j - 1);
    }
  }
}

void bring_up_to_date(System& sys) {
  const BrineParams& params = sys.db.brine;
  BrineWork& work = sys.brine;
  const bool refiled = work.params_revision != params.revision;
  if (refiled) {
    work.OTEMP.reset();
    file_params(params, work);
  }
  if (refiled || work.model_revision != sys.model.revision) {
    select_solutes(params, sys.model, work, refiled);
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
