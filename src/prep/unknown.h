#pragma once

#include <vector>

#include "store/reactants.h"
#include "store/sorbents.h"

namespace lumivo {

enum class UnknownType {
  mass_balance = 10,
  alkalinity,
  charge_balance,
  phase_boundary,
  ionic_strength,
  water_activity,
  mass_hydrogen,
  mass_oxygen,
  pure_phase,
  exchanger,
  surface,
  surface_charge,
  surface_charge1,
  surface_charge2,
  gas_moles,
  solid_solution,
  log_gamma,
};

/// One equation of a calculation, and the variable that is solved for it.
struct Unknown {
  UnknownType type = UnknownType::mass_balance;
  int number = 0;  // position in `x`; row and column of the Newton matrix
  Name description;
  Name conc_description;  // of its concentration line, which a save-back may replace

  double moles = 0;  // the amount that the equation stands for
  double ln_of_moles = 0;
  double calculated = 0;  // the equation's sum
  double sum_total = 0;
  double delta = 0;  // what the phases' steps add to `moles`

  /// The first is solved for; the others are valence states in the same mass balance.
  std::vector<Master*> masters;
  Species* species = nullptr;  // of an activity coefficient

  // Phase boundaries, equilibrium phases and solid-solution components.
  Phase* phase = nullptr;
  double si = 0;
  PurePhase* pure_phase = nullptr;
  bool dissolve_only = false;
  double set_aside_moles = 0;  // of a phase that may only precipitate

  GasPhase* gas_phase = nullptr;

  SS* s_s = nullptr;
  SSComp* s_s_comp = nullptr;
  int s_s_comp_index = 0;
  bool s_s_present = false;
  double ss_log10_gamma = 0;
  double ss_log10_fraction = 0;
  double ss_deriv0 = 0;
  double ss_deriv1 = 0;
  double ss_deriv2 = 0;

  ExchangeComp* exchange_comp = nullptr;

  SurfaceComp* surface_comp = nullptr;  // of a charge: the site type that created it
  SurfaceCharge* surface_charge = nullptr;
  Unknown* potential_unknown = nullptr;  // of a site: the charges of its planes
  Unknown* potential_unknown1 = nullptr;
  Unknown* potential_unknown2 = nullptr;
  std::vector<Unknown*> site_unknowns;  // of a CD-MUSIC plane 0
  Unknown* related_phase_unknown = nullptr;
  double related_phase_moles = 0;
  double mass_water = 0;  // in the diffuse layer, kg

  /// The species whose log activity is solved for.
  Species& master_species() const { return *masters.front()->species; }
};

}  // namespace lumivo
