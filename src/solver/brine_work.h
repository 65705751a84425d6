#pragma once

#include <array>
#include <optional>
#include <vector>

#include "solver/unsymmetric_mixing.h"
#include "store/brine_params.h"

namespace lumivo {

/// An aqueous species of the current model.
struct BrineSolute {
  Species* species = nullptr;
  double z = 0;
  bool in_model = true;  // chloride is also evaluated as the mere reference of the MacInnes scale
  bool present = false;
  double m = 0;   // mol/kgw; 0 when absent
  double lg = 0;  // the sum: ln gamma under Pitzer's model, log gamma under SIT
};

/// A parameter whose species are all in the current model.
struct BrineTerm {
  PitzParamType type = PitzParamType::other;
  std::array<int, 3> solute{};  // positions in `solutes`
  int shared = 0;               // position in `alphas` (b1, b2) or in `charge_pairs` (etheta)
  double p = 0;                 // at the temperature
  const PitzParam* param = nullptr;
};

/// The functions of x = alpha sqrt(I) that multiply b1 and b2.
struct AlphaFunctions {
  double alpha = 0;
  double g = 0;
  double g_prime = 0;
  double decay = 0;  // exp(-x)
};

struct ChargePair {
  ThetaParam charges;
  UnsymmetricMixing mixing;
};

/// What the Pitzer and SIT models keep between evaluations.
struct BrineWork {
  /// The activity model is evaluated within this Newton iteration, which then also solves for the
  /// activity coefficients and the activity of water.
  bool full_pitzer = false;
  double AW = 0;  // activity of water according to the model

  // The part of the definitions that the current model needs.
  int model_revision = -1;
  int params_revision = -1;
  std::vector<BrineSolute> solutes;
  std::vector<int> solute_of_spec;  // -1: not in the model
  int chloride = -1;                // position in `solutes`, on the MacInnes scale only
  std::vector<BrineTerm> terms;
  std::vector<AlphaFunctions> alphas;
  std::vector<ChargePair> charge_pairs;

  // The parameters of the definitions other than etheta, filed under their first species (by
  // position in `spec`), so that a model looks only at those of its own solutes.
  std::vector<std::vector<int>> params_of_spec;
  bool has_untyped_param = false;
  std::vector<int> positions;  // scratch: of the model's solutes in `spec`
  std::vector<int> chosen;     // scratch: of the model's parameters

  std::optional<double> OTEMP;  // K, at which `a_phi` and the terms were evaluated
  double a_phi = 0;             // Debye-Huckel slope of the osmotic coefficient, sqrt(kg/mol)
  double kcl_b0 = 0;
  double kcl_b1 = 0;
  double kcl_c0 = 0;
};

}  // namespace lumivo
