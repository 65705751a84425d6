#pragma once

#include <optional>
#include <vector>

#include "store/entity.h"
#include "store/species.h"

namespace lumivo {

/// What an exchanger and a surface site type have in common.
struct SiteComp {
  Name formula;
  double formula_z = 0;
  EltList formula_totals;  // the formula times the amount read
  double moles = 0;
  Master* master = nullptr;
  EltList totals;
  double la = 0;  // log activity of the master species

  // The equilibrium phase or kinetic reactant whose moles set the number of sites.
  Name phase_name;
  Name rate_name;
  double phase_proportion = 0;  // sites per mole of it
  /// Moles of the formula that sites on a reactant hold when they are read back: what a cell holds
  /// need not be the proportion of what is left of the reactant to the last digit.
  std::optional<double> moles_held;

  bool is_related() const { return phase_name || rate_name; }
};

struct ExchangeComp : SiteComp {
  double charge_balance = 0;  // eq
};

struct Exchange : Entity {
  bool new_def = true;
  bool equilibrate = false;  // find the composition from solution `n_solution`
  int n_solution = 0;
  std::vector<ExchangeComp> comps;
  bool related_phases = false;
  bool related_rate = false;
  bool pitzer_exchange_gammas = true;
};

enum class DlType { none, diffuse_layer, donnan };
enum class SurfaceType { no_edl = 1, ddl, cd_music, ccm };
enum class SitesUnits { absolute, density };

struct SurfaceComp : SiteComp {
  int charge = -1;  // index in the surface's `charge`
  double cb = 0;    // eq
  double dw = 0;    // m2/s; 0 is immobile
};

/// The excess in a diffuse layer of the species of one ionic charge.
struct DiffuseLayerG {
  double charge = 0;
  double g = 0;
  double dg = 0;
};

struct SurfaceCharge {
  Name name;
  double specific_area = 0;   // m2/g, or m2 per mole of the related phase or reactant
  double grams = 0;           // g, or moles of the related phase or reactant
  double charge_balance = 0;  // eq
  double mass_water = 0;      // in the diffuse layer, kg
  EltList diffuse_layer_totals;
  std::vector<DiffuseLayerG> g;  // a copy of the surface starts without
  double la_psi = 0;
  Master* psi_master = nullptr;  // of plane 0, when the record was last saved
  double psi = 0;                // V
  double psi1 = 0;
  double psi2 = 0;
  double capacitance0 = 0;  // F/m2
  double capacitance1 = 0;
  double sigma0 = 0;  // C/m2
  double sigma1 = 0;
  double sigma2 = 0;
  double sigmaddl = 0;

  double area() const { return specific_area * grams; }  // m2
};

struct Surface : Entity {
  bool new_def = true;
  bool only_counter_ions = false;
  DlType dl_type = DlType::none;
  SurfaceType type = SurfaceType::ddl;
  SitesUnits sites_units = SitesUnits::absolute;
  double thickness = 1e-8;  // of the diffuse layer, m
  double debye_lengths = 0;
  double ddl_viscosity = 1;
  double ddl_limit = 0.8;    // largest share of the water in the diffuse layer
  bool equilibrate = false;  // find the composition from solution `n_solution`
  int n_solution = -999;
  std::vector<SurfaceComp> comps;
  std::vector<SurfaceCharge> charge;
  bool related_phases = false;
  bool related_rate = false;
  bool transport = false;  // some sites move with the water

  bool is_electrostatic() const {
    return type == SurfaceType::ddl || type == SurfaceType::cd_music;
  }
};

// The `n_solution` of a copy or a result, which has no solution to equilibrate with.
constexpr int NO_SOLUTION_OF_EXCHANGE = -2;
constexpr int NO_SOLUTION_OF_SURFACE = -10;

/// Makes `copy` the charge without its diffuse-layer table, in the room of its own lists.
void surface_charge_duplicate(const SurfaceCharge& charge, SurfaceCharge& copy);

/// The order of exchangers and of site types: by the element of their master, ignoring case.
bool site_comp_compare(const SiteComp& a, const SiteComp& b);

/// A program's CHANGE_SURF, waiting for its cell to be calculated.
struct ChangeSurfRequest {
  static constexpr int DONE = -99;  // the `cell_no` of one that is not to be applied

  Name comp_name;
  double fraction = 0;
  Name new_comp_name;
  double new_dw = 0;
  int cell_no = 0;
};

}  // namespace lumivo
