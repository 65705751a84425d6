/*
 * Empties compiled models, exchanges them whole and orders species lists for reports. The clearing
 * functions nest: `release_model` calls `free_model_allocs`, which calls `clear_sums`, so a wider
 * one also does the work of the narrower. `clear_sums` raises `revision`, and the functions that
 * drop unknowns also set `force_prep`, so neither the sums nor the last shape is taken for
 * current. Cleared vectors keep their capacity for the next build.
 */
#include "prep/model.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "store/database.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

bool is_hydrogen_ion(const Species& species) {
  return species.name == "H+" || species.name == "H3O+";
}

double alkalinity_share(const SpeciesListEntry& entry) {
  return std::abs(under(entry.species->lm) * entry.species->alk);
}

/// Every member of a compiled model. The binding must name them all, so a member added to the type
/// and not here does not compile.
auto members(CompiledModel& model) {
  auto& [x, mu, ah2o, ph, pe, mass_hydrogen, mass_oxygen, charge_balance, alkalinity, carbon, gas,
         solution_phase_boundary, pure_phase, surface, s_s, array, delta, residual, sum_mb1,
         sum_mb2, sum_jacob0, sum_jacob1, sum_jacob2, sum_delta, s_x, species_list, pe_x,
         default_pe_x, gfw_water, last_model, book] = model;
  return std::tie(x, mu, ah2o, ph, pe, mass_hydrogen, mass_oxygen, charge_balance, alkalinity,
                  carbon, gas, solution_phase_boundary, pure_phase, surface, s_s, array, delta,
                  residual, sum_mb1, sum_mb2, sum_jacob0, sum_jacob1, sum_jacob2, sum_delta, s_x,
                  species_list, pe_x, default_pe_x, gfw_water, last_model, book);
}

}  // namespace

void swap(CompiledModel& a, CompiledModel& b) noexcept {
  // The tuples hold references, so swapping their elements pair by pair changes the models
  // themselves. A pointer such as `ph_unknown` is exchanged by value and still points into the `x`
  // buffer that moves with it.
  auto in_a = members(a);
  auto in_b = members(b);
  [&]<std::size_t... i>(std::index_sequence<i...>) {
    (std::ranges::swap(std::get<i>(in_a), std::get<i>(in_b)), ...);
  }
  (std::make_index_sequence<std::tuple_size_v<decltype(in_a)>>());
}

void free_model_allocs(Model& model) {
  for (Unknown& unknown : model.x) {
    if (unknown.masters.capacity() == 0) continue;
    // `clear` keeps the capacity, so the moved list brings its room to the pool. This must come
    // before `x.clear()`, which destroys the lists along with their unknowns.
    unknown.masters.clear();
    model.scratch.master_lists.push_back(std::move(unknown.masters));
  }
  model.x.clear();
  // These point into `x`, whose elements are gone by now; left as they were, they would dangle and
  // still pass a null test.
  for (Unknown** special :
       {&model.mu_unknown, &model.ah2o_unknown, &model.ph_unknown, &model.pe_unknown,
        &model.mass_hydrogen_unknown, &model.mass_oxygen_unknown, &model.charge_balance_unknown,
        &model.alkalinity_unknown, &model.carbon_unknown, &model.gas_unknown,
        &model.solution_phase_boundary_unknown, &model.pure_phase_unknown, &model.surface_unknown,
        &model.s_s_unknown}) {
    *special = nullptr;
  }
  model.array.clear();
  model.delta.clear();
  model.residual.clear();
  clear_sums(model);
  model.last_model.force_prep = true;
}

void clear_sums(Model& model) {
  model.book.keepable = model.book.complete = false;
  model.s_x.clear();
  model.sum_mb1.clear();
  model.sum_mb2.clear();
  model.sum_jacob0.clear();
  model.sum_jacob1.clear();
  model.sum_jacob2.clear();
  model.sum_delta.clear();
  ++model.revision;
}

void release_model(Database& db, Model& model) {
  free_model_allocs(model);
  model.species_list.clear();
  model.last_model.shape.clear();
  // The kept models rely on the marks in the database records that the loops below take off, so
  // none may be taken up again.
  for (KeptModel& kept : model.kept) kept.valid = false;
  for (Species* species : db.s) species->in_model = false;
  for (Phase* phase : db.phases) phase->in_model = false;
  for (Master* master : db.master) {
    master->in_model = MasterIn::not_in;
    master->unknown = nullptr;
    master->redox_rxn = nullptr;
  }
}

void unknown_delete(Model& model, int position) {
  model.x.erase(model.x.begin() + position);
  clear_sums(model);
  model.last_model.force_prep = true;
}

bool species_list_compare_master(const SpeciesListEntry& a, const SpeciesListEntry& b) {
  if (a.master_species == b.master_species) return false;
  // Testing `b` first makes H+ and H3O+ equivalent: with one on each side the answer is false both
  // ways, as a strict weak ordering requires.
  if (is_hydrogen_ion(*b.master_species)) return false;
  if (is_hydrogen_ion(*a.master_species)) return true;
  return a.master_species->master()->element->name.view() <
         b.master_species->master()->element->name.view();
}

bool species_list_compare_alk(const SpeciesListEntry& a, const SpeciesListEntry& b) {
  return alkalinity_share(a) > alkalinity_share(b);
}

void species_list_sort(std::vector<SpeciesListEntry>& species_list) {
  std::ranges::stable_sort(species_list, [](const SpeciesListEntry& a, const SpeciesListEntry& b) {
    if (a.master_species != b.master_species) return species_list_compare_master(a, b);
    return a.species->lm > b.species->lm;
  });
}

}  // namespace lumivo
