#pragma once

#include <array>
#include <vector>

#include "store/elt_list.h"
#include "store/rxn.h"

namespace lumivo {

struct SurfaceCharge;
struct Unknown;

enum class SpeciesType {
  aqueous,
  hydrogen_ion,
  water,
  electron,
  solid,
  exchange,
  surface,
  surface_psi,
  surface_psi1,
  surface_psi2,
};

enum class GammaModel {
  neutral = 0,
  davies = 1,
  debye_huckel = 2,
  unity = 3,
  exchange = 4,
  surface = 6,
  llnl = 7,
  llnl_co2 = 8,
  water = 9,
};

/// The unit in which an enthalpy was written; it is always stored in kJ/mol.
enum class DeltaHUnits { kcal, cal, kj, j };

/// A log K as the input gives it.
struct LogkInput {
  Logk logk{};
  DeltaHUnits delta_h_units = DeltaHUnits::kj;
  std::vector<NameCoef> add_logk;  // named expressions to add
};

/// A species in the diffuse layer of one surface charge.
struct SpeciesDiffLayer {
  SurfaceCharge* charge = nullptr;
  int g_index = 0;  // entry of the charge's `g` for this species' charge
  double g_moles = 0;
  double dg_g_moles = 0;
  double dx_moles = 0;
  double dh2o_moles = 0;
  double drelated_moles = 0;
};

/// An aqueous, exchange or surface species.
struct Species : LogkInput {
  Name name;
  SpeciesType type = SpeciesType::aqueous;
  double z = 0;
  int number = 0;               // position in the sorted store
  Master* primary = nullptr;    // set when this is the master species of an element
  Master* secondary = nullptr;  // set when this is the master species of a valence state
  bool check = true;            // test the balance of the equation

  // Content per mole.
  EltList elts;
  Name mole_balance;          // the -mole_balance formula
  EltList mole_balance_elts;  // its elements and valence states
  EltList sys_total;          // by valence state, for system totals
  double alk = 0;
  double carbon = 0;
  double co2 = 0;
  double hydrogen = 0;
  double oxygen = 0;
  double equivalents = 0;  // sites taken by an exchange or surface species

  GammaModel gamma_model = GammaModel::neutral;
  GammaModel exch_gamma_model = GammaModel::neutral;
  double gamma_a = 0;  // ion size, Angstrom
  double gamma_b = 0;
  double gamma_frac_coef = 0;
  double dw = 0;       // tracer diffusion coefficient at 25 Celsius, m2/s
  double erm_ddl = 1;  // enrichment in the diffuse layer
  std::array<double, 6> millero{};
  std::array<double, 5> cd_music{};
  std::array<double, 3> dz{};  // charge on the three surface planes

  Rxn rxn;            // as defined
  Rxn rxn_secondary;  // in primary and secondary master species
  Rxn rxn_model;      // in the master species of the current model

  int brine_position = -1;  // in `BrineParams::spec`, under the Pitzer or SIT model

  // Values of the current calculation.
  bool in_model = false;
  double lk = 0;  // log K at the temperature
  double la = 0;  // log activity
  double lm = 0;  // log molality; log moles of an exchange or surface species
  double lg = 0;  // log activity coefficient
  double pitzer_lg = 0;
  double dg = 0;
  double dg_total = 0;
  double moles = 0;
  double total_g_moles = 0;  // including the diffuse layers
  double dh2o_moles = 0;
  std::vector<SpeciesDiffLayer> diff_layer;  // one per surface charge

  /// Aqueous, the hydrogen ion included and water not.
  bool is_solute() const { return type <= SpeciesType::hydrogen_ion; }
  bool is_sorbed() const { return type == SpeciesType::exchange || type == SpeciesType::surface; }
  /// The most specific master of a master species.
  Master* master() const { return secondary ? secondary : primary; }
};

enum class MasterIn {
  not_in,
  in,         // first master of a mass balance
  rewritten,  // expressed through the first master of its mass balance
};

/// The master species of an element, a valence state, an exchanger, a site or a potential plane.
struct Master {
  Element* element = nullptr;
  Species* species = nullptr;
  SpeciesType type = SpeciesType::aqueous;
  bool is_primary = false;
  bool is_minor_isotope = false;
  int number = -1;  // position in the sorted store
  double coef = 0;  // atoms of the element in the species
  double alk = 0;
  double gfw = 0;
  Name gfw_formula;
  Rxn rxn_primary;  // in primary master species

  // Values of the current calculation.
  bool working = false;  // see `Database::working_masters`
  MasterIn in_model = MasterIn::not_in;
  bool in_last_model = false;
  Unknown* unknown = nullptr;
  Rxn rxn_model;
  const Rxn* redox_rxn = nullptr;  // of the couple that sets this valence state
  double total = 0;                // mol
  double element_total = 0;        // on a primary master: all valence states, mol
  double isotope_ratio = 0;
  double isotope_ratio_uncertainty = 0;
  bool has_isotope_ratio = false;
};

/// A mineral or a gas.
struct Phase : LogkInput {
  Name name;
  Name formula;
  SpeciesType type = SpeciesType::solid;
  bool check = true;
  bool replaced = false;  // other phases were substituted into its equation
  EltList elts;
  EltList sys_total;

  Rxn rxn;  // dissolution, as defined
  Rxn rxn_secondary;
  Rxn rxn_model;

  // Values of the current calculation.
  bool in_model = false;
  double lk = 0;
  double gas_moles = 0;
  double partial_pressure = 0;  // atm
  double mole_fraction = 0;

  /// The reaction as near to its definition as possible in which every term is a species.
  const Rxn& rxn_in_species() const { return replaced ? rxn_secondary : rxn; }
};

/// An entry of NAMED_EXPRESSIONS. The inherited terms are those that were read.
struct NamedLogk : LogkInput {
  Name name;           // in lower case
  Logk log_k{};        // with the expressions that it adds; set by tidying
  bool added = false;  // they have been added in this tidying
  double lk = 0;
};

/// The alkalinity of a reaction that is written in master species.
double calc_alk(Messages& msg, const Rxn& rxn);

/// Whether an entry of a component's totals is its sites of that kind.
inline bool is_site(const EltCoef& entry, SpeciesType kind) {
  return entry.element->master && entry.element->master->type == kind;
}

/// Whether a master is that of an element with valence states.
inline bool has_valence_states(const Master& master) {
  return master.is_primary && master.species->secondary;
}

/// The log of the activity product of a reaction that is written in master species.
inline double log_activity_product(const Rxn& rxn) {
  double sum = 0;
  for (const RxnToken& term : rxn.terms()) sum += term.coef * term.species->la;
  return sum;
}

/// Of a phase that is in the model; for a gas it is the log of the partial pressure.
inline double model_saturation_index(const Phase& phase) {
  return log_activity_product(phase.rxn_model) - phase.lk;
}

}  // namespace lumivo
