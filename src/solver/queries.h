#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "solver/system.h"

// Questions about the solved system. What cannot be answered gives a sentinel, never an error.
// A caller that asks often looks the record up once; a null record is a name that was not found.
namespace lumivo {

constexpr double NO_AMOUNT = 1e-99;      // an activity, molality or saturation ratio
constexpr double NO_LOGARITHM = -99.99;  // of what is not in the model
constexpr double NO_LOG_K = -999.99;

double activity(const System& sys, const Species* species);
double log_activity(const System& sys, const Species* species);
double molality(const System& sys, const Species* species);
double log_molality(const System& sys, const Species* species);
/// Of a dissolved species or water; 0 for any other.
double activity_coefficient(const System& sys, const Species* species);
double log_activity_coefficient(const System& sys, const Species* species);

double log_activity(const System& sys, std::string_view species_name);
double molality(const System& sys, std::string_view species_name);

// Log K at the temperature of the calculation, whether or not the record is in the model.
double calc_logk_s(System& sys, const Species* species);
double calc_logk_p(System& sys, const Phase* phase);
double calc_logk_n(const System& sys, const NamedLogk* expression);
double calc_logk_n(const System& sys, std::string_view expression_name);

// `name` is for the warning about a null phase.
double saturation_index(Messages& msg, const Phase* phase, std::string_view name);
double saturation_ratio(Messages& msg, const Phase* phase, std::string_view name);

// Moles in the entities in use; 0 when there are none.
double equi_phase(System& sys, const Phase* phase);
double find_gas_comp(const System& sys, const Phase* phase);
double find_s_s_comp(const System& sys, const Phase* phase);
double kinetics_moles(System& sys, std::string_view rate_name);

/// The solid solution of that name in the assemblage in use, or null.
const SS* find_s_s(const System& sys, std::string_view s_s_name);
/// The limits of a miscibility gap as mole fractions; 1 without a gap.
double find_misc1(const System& sys, std::string_view s_s_name);
double find_misc2(const System& sys, std::string_view s_s_name);

/// What a name given to `total` stands for, until the database is tidied again.
struct TotalSource {
  enum class Kind { nothing, hydrogen, oxygen, water, master };
  Kind kind = Kind::nothing;
  const Master* master = nullptr;
};
TotalSource total_source(const Database& db, std::string_view name);

/// An element or valence state in solution, mol/kgw; "water" gives its mass in kg.
double total(const System& sys, TotalSource source);
double total(const System& sys, std::string_view name);

/// A name that may be left out.
using OptionalName = std::optional<std::string_view>;

/// Moles of an element on a surface; without a name, on the first.
double surf_total(const System& sys, std::string_view element, OptionalName surface_name);

/// A species of a surface, with the coefficient of an element in it.
struct SurfaceShare {
  const Species* species;
  double coef;
};
/// What `surf_total` sums for an element and a surface, until the model changes.
using SurfaceShares = std::vector<SurfaceShare>;
SurfaceShares surface_shares(const System& sys, std::string_view element,
                             OptionalName surface_name);
double surf_total(const System& sys, const SurfaceShares& shares);

/// "psi" (V), "charge" (eq) or "sigma" (C/m2), with 1 or 2 appended for the further planes; the
/// "water" of the diffuse layer (kg); or the moles of an element in that layer.
double diff_layer_total(const System& sys, std::string_view quantity, OptionalName surface_name);

/// What a quantity given to `diff_layer_total` stands for, until the model changes.
struct DiffLayerSource {
  enum class Kind { electric, water, element };
  Kind kind = Kind::element;
  int electric = 0;                   // which of the electric quantities
  std::vector<SurfaceShare> solutes;  // of an element, with its coefficient in each
};
DiffLayerSource diff_layer_source(const System& sys, std::string_view quantity);
double diff_layer_total(const System& sys, const DiffLayerSource& source,
                        OptionalName surface_name);

/// The charge on a surface, eq.
double calc_surface_charge(const System& sys, std::string_view surface_name);

/// Moles of a dissolved species in the diffuse layer of one charge, at a given enrichment factor.
double diffuse_layer_moles(const System& sys, const SurfaceCharge& charge, const Species& species,
                           double enrichment);

}  // namespace lumivo
