#pragma once

#include <vector>

#include "solver/system.h"
#include "util/scoped_value.h"

// Values of a calculation on which the report, the selected output and the results must agree.
namespace lumivo {

/// The kinetic reactants of the calculation, or null. Its last equilibration may have run without.
Kinetics* reported_kinetics(Store& store);
/// The mix that made the water, as it was defined rather than its working copy; or null.
const Mix* reported_mix(Store& store);

/// For as long as the answer lives, water reads with its log activity as other species do with
/// their log molality.
inline ScopedValue<double> show_water_activity(Database& db) {
  return {db.s_h2o->lm, db.s_h2o->la};
}

/// The species list in the order of the report. The model keeps its own order, since that of a sum
/// decides its last digits.
std::vector<SpeciesListEntry> sorted_species(const Model& model);

/// The log molality above which the species of an element or valence state are listed.
double censoring_threshold(const System& sys, const Master& master);
constexpr double UNCENSORED = -1000;

/// Whether an unknown is listed as the amount of an element or valence state in solution.
bool is_solution_total(const Model& model, const Unknown& unknown);

/// Whether a phase is listed among the saturation indices.
inline bool has_saturation_index(const Phase& phase) {
  return phase.in_model && phase.type == SpeciesType::solid;
}

/// Of the reaction of a phase as the database writes it.
struct Saturation {
  double log_iap = 0;
  double log_k = 0;

  double index() const { return log_iap - log_k; }
};
/// Call it under `show_water_activity`.
Saturation saturation_of(const System& sys, const Phase& phase, double la_electron);

/// Moles of an equilibrium phase when the step, or in a transport cell the shift, began.
double moles_at_start(const Progress& progress, const PurePhase& pure_phase);
/// Moles that the phase of an unknown has gained since then.
double moles_precipitated(const Progress& progress, const Unknown& unknown);
/// Moles of a kinetic reactant that the step, or in a transport cell the shift, has used up.
double moles_reacted(const Progress& progress, const KineticsComp& comp);

}  // namespace lumivo
