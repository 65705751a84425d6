#pragma once

#include <array>
#include <optional>
#include <vector>

#include "store/constants.h"
#include "store/entity.h"
#include "store/species.h"
#include "util/text.h"

namespace lumivo {

/// The order of gases, equilibrium phases, solid solutions and surface charges.
inline constexpr auto name_compare = [](const auto& a, const auto& b) {
  return less_nocase(a.name, b.name);
};

enum class GasPhaseType { fixed_pressure = 1, fixed_volume };

struct GasComp {
  Name name;
  Phase* phase = nullptr;
  std::optional<double> p_read;  // atm
  double moles = 0;
  double initial_moles = 0;
};

struct GasPhase : Entity {
  bool new_def = true;
  bool equilibrate = false;  // find the composition from solution `n_solution`
  int n_solution = 0;
  GasPhaseType type = GasPhaseType::fixed_pressure;
  double total_p = 1;  // atm
  double total_moles = 0;
  double volume = 1;                 // L
  double temperature = T_REFERENCE;  // K
  std::vector<GasComp> comps;
};

struct PurePhase {
  Name name;
  Phase* phase = nullptr;
  Name add_formula;  // what reacts in place of the phase itself
  double si = 0;     // target saturation index
  double moles = 10;
  double delta = 0;  // dissolved ahead of the calculation, to supply an absent element
  double initial_moles = 0;
  bool force_equality = false;
  bool dissolve_only = false;
  bool precipitate_only = false;
};

struct PpAssemblage : Entity {
  bool new_def = true;
  EltList elements;  // those that occur in its phases
  std::vector<PurePhase> pure_phases;
};

struct SSComp {
  Name name;
  Phase* phase = nullptr;
  double initial_moles = 0;
  double moles = 0;
  double init_moles = 0;  // at the start of a transport step
  double delta = 0;
  double fraction_x = 0;
  double log10_lambda = 0;
  double log10_fraction_x = 0;
  double dn = 0;
  double dnb = 0;
  double dnc = 0;
};

/// The form in which the non-ideality of a binary solid solution was given.
enum class SSInputCase {
  gugg_nondimensional,
  activity_coefficients,
  distribution_coefficients,
  miscibility_gap,
  spinodal_gap,
  critical_point,
  alyotropic_point,
  gugg_kj,
  thompson,
  margules,
};

/// One solid solution. Mole fractions are those of the second component.
struct SS {
  Name name;
  std::vector<SSComp> comps;
  double total_moles = 0;
  double dn = 0;
  double a0 = 0;  // Guggenheim parameters, dimensionless at `tk`
  double a1 = 0;
  double ag0 = 0;  // the same in kJ/mol
  double ag1 = 0;
  bool ss_in = false;   // present in the current calculation
  bool formed = false;  // has held more than a speck in the current calculation
  bool miscibility = false;
  bool spinodal = false;
  double tk = T_REFERENCE;
  double xb1 = 0;  // limits of the miscibility gap
  double xb2 = 0;
  SSInputCase input_case{};
  std::array<double, 4> p{};  // the parameters as read

  bool is_ideal() const { return a0 == 0 && a1 == 0; }
};

struct SSAssemblage : Entity {
  bool new_def = true;
  std::vector<SS> s_s;
};

struct KineticsComp {
  Name rate_name;
  std::vector<NameCoef> list;  // its formula: phases or formulas
  double tol = 1e-8;           // mol
  double m = 0;                // moles now
  double initial_moles = 0;
  double m0 = 0;
  double moles = 0;  // reacted in the last step; positive when the reactant was used up
  std::vector<Name> c_params;
  std::vector<double> d_params;
};

struct Kinetics : Entity {
  std::vector<KineticsComp> comps;
  StepList steps;  // s
  double step_divide = 1;
  EltList totals;  // of the whole kinetic reaction
  int rk = 3;
  int bad_step_max = 500;
  bool use_stiff = false;
  int stiff_order = 5;
  int stiff_steps = 100;
};

/// The reactant of that rate name, ignoring case, or null.
inline const KineticsComp* find_reactant(const Kinetics& kinetics, std::string_view rate_name) {
  for (const KineticsComp& comp : kinetics.comps) {
    if (equal_nocase(comp.rate_name, rate_name)) return &comp;
  }
  return nullptr;
}

struct MixComp {
  int n_solution = 0;
  double fraction = 0;
};

struct Mix : Entity {
  std::vector<MixComp> comps;
};

/// A REACTION.
struct Irrev : Entity {
  std::vector<NameCoef> list;
  std::optional<EltList> elts;  // built when first used
  StepList steps;
  Name units;  // of the steps: "Mol", "mMol" or "uMol"
};

/// A REACTION_TEMPERATURE.
struct Temperature : Entity {
  StepList t;  // Celsius; divisions run from the first value to the second
};

}  // namespace lumivo
