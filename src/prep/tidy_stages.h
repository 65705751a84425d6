#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "store/store.h"

// The stages of `tidy_model`. Each reports its errors and goes on.
namespace lumivo {

/// Links the masters, species and elements, and writes the species' reactions in master species.
/// Both poll for an interrupt now and then, since a database may define any number of records.
void tidy_species_definitions(Database& db, const std::function<void()>& poll_interrupt);
void tidy_phase_definitions(Database& db, const std::function<void()>& poll_interrupt);

void mark_minor_isotopes(Database& db);
/// Marks the species that are water in which minor isotopes stand for hydrogen or oxygen.
void mark_isotopic_waters(Database& db);
/// Checks that what ISOTOPE_RATIOS and ISOTOPE_ALPHAS refer to is defined.
void tidy_isotope_definitions(Database& db);
/// Spreads the isotope ratios of the new solutions over the valence states of their elements.
void tidy_solution_isotopes(Store& store);

void number_new_solutions(Store& store);
void tidy_solution_definitions(Store& store);

void tidy_gas_phases(Store& store);
void tidy_pp_assemblages(Store& store);
void tidy_s_s_assemblages(Store& store);

/// Finds the masters of the site types, and the moles of those given as densities.
void tidy_surface_sites(Store& store);
// Both set the sites that live on equilibrium phases or kinetic reactants.
void tidy_exchangers(Store& store);
void tidy_surface_links(Store& store);

void tidy_inverse_definitions(Store& store);

/// Calls `complete` with each entity of a store, and where it answers true copies the entity to the
/// rest of its number range. The copies are not completed again.
template <class T, class Complete>
void complete_and_copy(EntityStore<T>& entities, Complete complete) {
  std::optional<int> last_copy;
  for (T& entity : entities) {
    if (last_copy && entity.n_user <= *last_copy) continue;
    if (!complete(entity) || entity.n_user >= entity.n_user_end) continue;
    last_copy = std::exchange(entity.n_user_end, entity.n_user);
    entities.duplicate_range(entity.n_user, *last_copy);
  }
}

}  // namespace lumivo
