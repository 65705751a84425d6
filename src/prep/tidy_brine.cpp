/*
 * Prepares the parameters of the Pitzer and SIT activity models for the species now defined.
 * Species are first numbered by sign of charge, and parameters then refer to them by position
 * instead of by name. For Pitzer, the defaults that depend on charge are filled in next, given
 * alphas replace them, and the parameters for pairs of like-charged ions are generated last.
 */
#include "prep/tidy_brine.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "util/numbers.h"

namespace lumivo {
namespace {

/// The activity coefficients converge in an outer loop that shares the limit.
constexpr int MIN_ITMAX = 200;

int sign_of_charge(const Species& species) {
  return is_neutral(species.z) ? 0 : species.z > 0 ? 1 : -1;
}

void classify_species(Store& store) {
  Database& db = store.db;
  db.brine.spec.clear();
  for (Species* species : db.s) species->brine_position = -1;
  // Cations come first, then neutral species, then anions, each group in the order of `db.s`.
  // `generate_etheta` needs ions of one sign to be adjacent. The electron and water are left out
  // and keep position -1.
  for (const int sign : {1, 0, -1}) {
    for (Species* species : db.s) {
      if (species == db.s_eminus || species == db.s_h2o) continue;
      if (sign_of_charge(*species) != sign) continue;
      species->brine_position = isize(db.brine.spec);
      db.brine.spec.push_back(species);
    }
  }
  store.knobs.itmax = std::max(store.knobs.itmax, MIN_ITMAX);
  ++db.brine.revision;
}

/// Positions in `spec`, by name.
class SpecIndex {
 public:
  explicit SpecIndex(const std::vector<Species*>& spec) {
    for (int i = 0; i < isize(spec); ++i) positions_.emplace(spec[i]->name, i);
  }

  int find(Name name) const {
    const auto found = positions_.find(name);
    return found == positions_.end() ? -1 : found->second;
  }

 private:
  std::unordered_map<Name, int> positions_;
};

// Leaves -1 in `ispec` on failure, so the position must not be used as an index after a false
// result.
bool resolve_species(Messages& msg, const SpecIndex& index, PitzParam& param, int which) {
  param.ispec[which] = index.find(param.species[which]);
  if (param.ispec[which] >= 0) return true;
  msg.input_error_msg("Species for Pitzer parameter not defined in SOLUTION_SPECIES, %s",
                      param.species[which]);
  return false;
}

int theta_param_store(std::vector<ThetaParam>& pairs, double z1, double z2) {
  const auto found = std::ranges::find_if(pairs, [&](const ThetaParam& pair) {
    // The order of the charges does not matter: pairs (1, 2) and (2, 1) share one entry.
    return pair == ThetaParam{z1, z2} || pair == ThetaParam{z2, z1};
  });
  if (found != pairs.end()) return static_cast<int>(found - pairs.begin());
  pairs.push_back({z1, z2});
  // An index is returned because it stays valid when the vector grows.
  return isize(pairs) - 1;
}

/// One parameter for every two ions of one sign.
void generate_etheta(BrineParams& brine) {
  brine.theta_params.clear();
  brine.etheta_first.assign(brine.spec.size(), -1);
  for (int j = 0; j < isize(brine.spec); ++j) {
    const Species& first = *brine.spec[j];
    if (is_neutral(first.z)) continue;
    // Where this ion's pairs begin. With three cations and n parameters so far, the pairs are 0-1,
    // 0-2 and 1-2, and the starts are n, n + 2 and n + 3; the last cation has no pairs of its own.
    // Parameters must not be removed or reordered in front of these positions afterwards.
    brine.etheta_first[j] = isize(brine.pitz_params);
    for (int k = j + 1; k < isize(brine.spec); ++k) {
      const Species& second = *brine.spec[k];
      // Species are grouped by sign, so the first one of another sign ends the search.
      if (sign_of_charge(second) != sign_of_charge(first)) break;
      brine.pitz_params.push_back(
          {.type = PitzParamType::etheta,
           .species = {first.name, second.name},
           .a = {1},
           .ispec = {j, k, -1},
           .thetas = theta_param_store(brine.theta_params, first.z, second.z)});
    }
  }
}

void find_macinnes_reference(Store& store, const SpecIndex& index) {
  BrineParams& brine = store.db.brine;
  brine.IC = index.find(store.names.string_hsave("Cl-"));
  brine.mcb0 = brine.mcb1 = brine.mcc0 = std::nullopt;
  for (const PitzParam& param : brine.pitz_params) {
    // The pair is matched in this order only.
    if (param.species[0] != "K+" || param.species[1] != "Cl-") continue;
    if (param.type == PitzParamType::b0) brine.mcb0 = param;
    if (param.type == PitzParamType::b1) brine.mcb1 = param;
    if (param.type == PitzParamType::c0) brine.mcc0 = param;
  }
  // One of the three parameters is enough to keep the scaling on.
  if (brine.ICON && !brine.mcb0 && !brine.mcb1 && !brine.mcc0) {
    store.msg.warning_msg("No KCl interaction parameters, turning off MacInnis scaling.");
    brine.ICON = false;
  }
}

/// Of a b1 or b2 parameter: Pitzer and Mayorga (1973, 1974), and Pitzer and Silvester (1978) for
/// the charge types above 2-2.
double default_alpha(PitzParamType type, double z1, double z2) {
  constexpr double TOLERANCE = 1e-8;
  const auto has_charge = [](double z, double magnitude) {
    return equal(std::abs(z), magnitude, TOLERANCE);
  };
  const bool univalent = has_charge(z1, 1) || has_charge(z2, 1);
  const bool two_two = has_charge(z1, 2) && has_charge(z2, 2);
  // Charges 2 and -2 give 1.4 for b1 and 12 for b2; 2 and -1 give 2 and 12; 3 and -2 give 2 and
  // 50.
  if (type == PitzParamType::b1) return two_two ? 1.4 : 2.0;
  return univalent || two_two ? 12.0 : 50.0;
}

/// Counts the orders in which the species of a lamda or mu term occur in the virial sums.
void set_multiplicity(PitzParam& param, double first_z) {
  const auto [i, j, k] = param.ispec;
  if (param.type == PitzParamType::lamda) {
    // Two different species can be ordered in two ways, which gives factors 2 and 1; a species
    // with itself gives 1 and 0.5.
    param.ln_coef = i == j ? 1 : 2;
    param.os_coef = param.ln_coef / 2;
  } else if (i == j && j == k) {
    param.os_coef = param.ln_coef = first_z == 0 ? 1 : 3;
  } else {
    // Three species of which two are equal have 3 orders, as in i-i-k, i-k-i and k-i-i; three
    // different ones have 3! = 6.
    param.os_coef = param.ln_coef = i == j || j == k || i == k ? 3 : 6;
  }
}

// Indexes `spec` directly, so the positions must have been resolved.
void complete_parameter(const BrineParams& brine, PitzParam& param) {
  const double z1 = brine.spec[param.ispec[0]]->z;
  const double z2 = brine.spec[param.ispec[1]]->z;
  switch (param.type) {
    case PitzParamType::b1:
    case PitzParamType::b2: param.alpha = default_alpha(param.type, z1, z2); break;
    case PitzParamType::lamda:
    case PitzParamType::mu: set_multiplicity(param, z1); break;
    default: break;
  }
}

// Has to run after the defaults are set, which would otherwise overwrite these values. Of an
// alphas entry, the first number goes to b1 and the second to b2 for the same species in the same
// order.
void override_alphas(std::vector<PitzParam>& params) {
  for (const PitzParam& alphas : params) {
    if (alphas.type != PitzParamType::alphas) continue;
    for (PitzParam& param : params) {
      if (param.ispec != alphas.ispec) continue;
      if (param.type == PitzParamType::b1) param.alpha = alphas.a[0];
      if (param.type == PitzParamType::b2) param.alpha = alphas.a[1];
    }
  }
}

}  // namespace

void pitzer_tidy(Store& store) {
  BrineParams& brine = store.db.brine;
  classify_species(store);
  // Generated parameters from an earlier pass refer to old positions and would be duplicated by
  // `generate_etheta`, so they are dropped first.
  std::erase_if(brine.pitz_params,
                [](const PitzParam& param) { return param.type == PitzParamType::etheta; });

  const SpecIndex index(brine.spec);
  for (PitzParam& param : brine.pitz_params) {
    for (int i = 0; i < species_count(param.type); ++i) {
      // Stops at the first unknown species, because completing the parameter would index with -1.
      if (!resolve_species(store.msg, index, param, i)) return;
    }
    complete_parameter(brine, param);
  }
  override_alphas(brine.pitz_params);
  find_macinnes_reference(store, index);
  generate_etheta(brine);
}

void sit_tidy(Store& store) {
  classify_species(store);
  const SpecIndex index(store.db.brine.spec);
  for (PitzParam& param : store.db.brine.sit_params) {
    // The result is ignored, so each unknown species is reported; nothing later in this function
    // uses the positions.
    for (int i = 0; i < species_count(param.type); ++i) resolve_species(store.msg, index, param, i);
  }
}

}  // namespace lumivo
