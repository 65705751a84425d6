#include "prep/gamma_species.h"

namespace lumivo {
namespace {

void add(Model& model, Species& species) {
  if (species.gamma_listed) return;
  species.gamma_listed = true;
  model.gamma_species.push_back(&species);
}

/// A tidying of the activity model's definitions starts the list again from the database, which
/// may hold log gammas of the model before.
void bring_up_to_date(const Database& db, Model& model) {
  if (model.gamma_revision == db.brine.revision) return;
  model.gamma_revision = db.brine.revision;
  for (Species* species : model.gamma_species) species->gamma_listed = false;
  model.gamma_species.clear();
  for (Species* species : db.s) {
    if (species->lg != 0) add(model, *species);
  }
  for (Species* species : model.s_x) add(model, *species);
}

}  // namespace

void list_gammas_of_model(const Database& db, Model& model) {
  if (!db.brine.active()) return;
  bring_up_to_date(db, model);
  for (Species* species : model.s_x) add(model, *species);
}

void list_gamma(const Database& db, Model& model, Species& species) {
  bring_up_to_date(db, model);
  add(model, species);
}

std::span<Species* const> species_with_gammas(const Database& db, Model& model) {
  bring_up_to_date(db, model);
  return model.gamma_species;
}

void clear_gammas(const Database& db, Model& model) {
  bring_up_to_date(db, model);
  for (Species* species : model.gamma_species) {
    species->lg = 0;
    species->gamma_listed = false;
  }
  model.gamma_species.clear();
  // The model may be calculated again as it stands.
  for (Species* species : model.s_x) add(model, *species);
}

}  // namespace lumivo
