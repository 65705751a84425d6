#pragma once

#include <vector>

#include "solver/system.h"
#include "util/scoped_value.h"

// The blocks of `print_all`, each of which tests its own switch. None changes the calculation.
namespace lumivo {

void print_using(Store& store);
void print_mix(Store& store);
void print_irrev(Store& store);
void print_kinetics(Store& store);
void print_pp_assemblage(System& sys);
void print_s_s_assemblage(Store& store);
void print_totals(System& sys);
void print_eh(System& sys);
void print_species(System& sys);
void print_alkalinity(System& sys);
void print_saturation_indices(System& sys);

/// For as long as the answer lives, water reads with its log activity as other species do with
/// their log molality.
inline ScopedValue<double> show_water_activity(Database& db) {
  return {db.s_h2o->lm, db.s_h2o->la};
}

/// The species list in the order of the report. The model keeps its own order, since that of a sum
/// decides its last digits.
std::vector<SpeciesListEntry> sorted_species(const Model& model);

}  // namespace lumivo
