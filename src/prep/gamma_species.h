#pragma once

#include <span>

#include "prep/model.h"
#include "store/database.h"

// Under the Pitzer and SIT models a species keeps the log gamma that it last had, and a saved water
// keeps those of its species. The species that may hold one are listed, so that neither the save
// nor the start of the next calculation walks the database.
namespace lumivo {

/// Lists the species of the model, whose log gammas the solver is about to set.
void list_gammas_of_model(const Database& db, Model& model);
/// Lists a species whose log gamma a saved water sets.
void list_gamma(const Database& db, Model& model, Species& species);
/// Every species whose log gamma may be other than 0.
std::span<Species* const> species_with_gammas(const Database& db, Model& model);
/// Sets every log gamma to 0.
void clear_gammas(const Database& db, Model& model);

}  // namespace lumivo
