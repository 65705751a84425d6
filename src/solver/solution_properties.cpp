#include <algorithm>
#include <cmath>

#include "numerics/halve.h"
#include "solver/solver.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double MIN_CONDUCTING_LM = -9;
/// F^2/RT at 25 Celsius, from m2/s times mol/L to microsiemens/cm.
constexpr double NERNST_EINSTEIN = 37557800850899.555;

constexpr double MIN_DENSITY = 0.5;  // g/cm3
constexpr double MAX_DENSITY = 2.0;
constexpr double MAX_REPORTED_DENSITY = 1.99999;
constexpr double DENSITY_TOLERANCE = 1e-7;

/// The power of the activity coefficient by which the other ions slow one of this charge.
double mobility_exponent(double charge, double mu) {
  return mu < 0.36 * charge ? 0.6 / std::sqrt(charge) : std::sqrt(mu) / charge;
}

/// Pure water at t (Celsius), g/cm3 (Bigg, 1967).
double pure_water_density(double t) {
  return (999.842594 +
          t * (0.06793952 +
               t * (-0.00909529 + t * (0.0001001685 + t * (-1.120083e-6 + t * 6.536332e-9))))) /
         1000;
}

/// The limiting slope of apparent molar volumes at t (Celsius), cm3 L^1/2 / mol^3/2.
double volume_slope(double t) { return 1.444 + t * (0.016799 + t * (-8.4055e-6 + t * 5.5153e-7)); }

/// Sums over the solutes. Their volume is `volume + slope sqrt(I) + linear I` in cm3, with the
/// ionic strength I in mol/L.
struct SoluteSums {
  double mass = 0;  // g
  double volume = 0;
  double slope = 0;
  double linear = 0;
  double ionic_moles = 0;
};

/// The species whose volume stands for an entry, and the weight that goes with it.
struct VolumeSource {
  const Species* species;
  double gfw;
};

VolumeSource volume_source(const Database& db, const SpeciesListEntry& entry) {
  const Species& species = *entry.species;
  VolumeSource source{species.millero[0] != 0 ? &species : entry.master_species,
                      entry.master_species->master()->gfw};
  if (source.species->name != "CO3-2") return source;
  if (contains(species.name, "HCO3")) {
    if (const Species* bicarbonate = db.s_search("HCO3-")) source.species = bicarbonate;
  } else if (contains(species.name, "CO3")) {
    source.gfw = 0;
    for (const EltCoef& atoms : source.species->elts) source.gfw += atoms.coef * atoms.element->gfw;
  }
  return source;
}

SoluteSums sum_solutes(const System& sys) {
  const double t = sys.model.tc_x;
  SoluteSums sums;
  for (const SpeciesListEntry& entry : sys.model.species_list) {
    if (entry.species->type != SpeciesType::aqueous || entry.species->name == "CO2") continue;
    const VolumeSource source = volume_source(sys.db, entry);
    const double moles = entry.species->moles;
    const double z = std::trunc(source.species->z);
    const auto& m = source.species->millero;
    sums.mass += moles * source.gfw;
    sums.volume += moles * (m[0] + t * (m[1] + t * m[2]));
    sums.linear += moles * (m[3] + t * (m[4] + t * m[5]));
    sums.ionic_moles += 0.5 * moles * z * z;
  }
  sums.slope = volume_slope(t) * sums.ionic_moles;
  return sums;
}

}  // namespace

double calc_SC(const System& sys) {
  double sum = 0;
  for (const Species* s : sys.model.s_x) {
    if (!s->is_solute() || s->dw == 0 || s->z == 0 || !(s->lm > MIN_CONDUCTING_LM)) continue;
    const double exponent = mobility_exponent(std::abs(s->z), sys.model.mu_x);
    sum += s->dw * s->z * s->z * under(s->lm + std::min(0.0, exponent * s->lg));
  }
  return VISCOSITY_AT_25 / viscosity(sys.model.tc_x) * sum * NERNST_EINSTEIN;
}

double calc_dens(const System& sys) {
  const double rho_0 = pure_water_density(sys.model.tc_x);
  const SoluteSums solutes = sum_solutes(sys);
  if (solutes.volume == 0) return rho_0;

  const double solution_mass = 1000 * sys.model.mass_water_aq_x + solutes.mass;
  const auto f_rho = [&](double rho) {
    const double cm3 = solution_mass / rho;
    const double ionic = 1000 * solutes.ionic_moles / cm3;
    const double displaced =
        solutes.volume + solutes.slope * std::sqrt(ionic) + solutes.linear * ionic;
    return rho_0 + (solutes.mass - rho_0 * displaced) / cm3 - rho;
  };
  const double rho = halve(std::cref(f_rho), MIN_DENSITY, MAX_DENSITY, DENSITY_TOLERANCE);
  return std::isfinite(rho) ? std::min(rho, MAX_REPORTED_DENSITY) : MAX_REPORTED_DENSITY;
}

}  // namespace lumivo
