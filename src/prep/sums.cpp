#include "prep/sums.h"

#include <algorithm>
#include <unordered_map>

#include "prep/redox.h"
#include "prep/unknowns.h"

namespace lumivo {
namespace {

/// Of the water whose activity model is that of a mole fraction, kg/mol.
constexpr double ROUNDED_GFW_WATER = 0.018;

bool may_join_model(const Species& species) {
  return species.type <= SpeciesType::water || species.is_sorbed();
}

/// Files every species that may join a model under the term of its reaction that the fewest share.
void file_species(const Database& db, SpeciesIndex& index) {
  index.filed = true;
  index.of_species = db.s.size();
  index.by_term.clear();
  index.always.clear();
  index.is_candidate.resize(db.s.size());
  std::unordered_map<const Species*, int> shares;
  for (const Species* species : db.s) {
    if (!may_join_model(*species)) continue;
    for (const RxnToken& term : species->rxn_secondary.terms()) ++shares[term.species];
  }
  std::unordered_map<const Species*, std::size_t> filing;
  for (std::size_t position = 0; position < db.s.size(); ++position) {
    const Species& species = *db.s[position];
    if (!may_join_model(species)) continue;
    const Species* key = nullptr;
    for (const RxnToken& term : species.rxn_secondary.terms()) {
      if (!key || shares[term.species] < shares[key]) key = term.species;
    }
    if (!key) {
      index.always.push_back(static_cast<int>(position));
      continue;
    }
    const auto [entry, is_new] = filing.try_emplace(key, index.by_term.size());
    if (is_new) index.by_term.push_back({key, {}});
    index.by_term[entry->second].positions.push_back(static_cast<int>(position));
  }
}

/// The positions of the species that may be in the model, in the order of the database.
const std::vector<int>& list_candidates(SpeciesIndex& index) {
  index.candidates.clear();
  const auto add = [&index](const std::vector<int>& filed) {
    for (const int position : filed) {
      if (index.is_candidate[position]) continue;
      index.is_candidate[position] = true;
      index.candidates.push_back(position);
    }
  };
  add(index.always);
  for (const SpeciesIndex::Filed& filed : index.by_term) {
    if (is_model_term(*filed.term)) add(filed.positions);
  }
  std::ranges::sort(index.candidates);
  for (const int position : index.candidates) index.is_candidate[position] = false;
  return index.candidates;
}

void select_species(const Database& db, Model& model) {
  SpeciesIndex& index = model.species_index;
  if (index.db_revision != db.revision) {
    // Tidying the database took every species out of the model.
    index = {.db_revision = db.revision};
  }
  index.is_marked.resize(db.s.size());
  const auto select = [&](std::size_t position) {
    Species* species = db.s[position];
    species->in_model = is_in_model(species->rxn_secondary);
    if (!species->in_model) return;
    if (!index.is_marked[position]) {
      index.is_marked[position] = true;
      index.marked.push_back(static_cast<int>(position));
    }
    if (species->gamma_model == GammaModel::water) model.gfw_water = ROUNDED_GFW_WATER;
    if (!db.brine.active()) species->lg = 0;
    model.s_x.push_back(species);
  };

  model.gfw_water = model.formula_gfw_water;
  // Filing pays from the second build on.
  if (index.filed && index.of_species != db.s.size()) index.filed = false;
  if (!index.filed && !index.walked) {
    index.walked = true;
    for (std::size_t position = 0; position < db.s.size(); ++position) {
      if (may_join_model(*db.s[position])) select(position);
    }
    return;
  }
  if (!index.filed) file_species(db, index);
  for (const int position : index.marked) db.s[position]->in_model = false;
  for (const int position : list_candidates(index)) select(position);
}

void create_gamma_unknowns(Model& model) {
  while (model.x.back().type == UnknownType::log_gamma) model.x.pop_back();
  for (Species* species : model.s_x) {
    if (species->is_sorbed()) continue;
    add_unknown(model, UnknownType::log_gamma, species->name).species = species;
  }
}

void size_newton_arrays(Model& model) {
  const std::size_t n = model.x.size();
  model.array.resize(n * (n + 1));
  model.delta.resize(n);
  model.residual.resize(n);
}

/// The sums point at the diffuse-layer entries of the species, and count the layers' water.
void prepare_diffuse_layers(Store& store, Model& model) {
  if (store.db.brine.active()) {
    store.msg.fatal_msg("-diffuse_layer option not available for Pizer or SIT model");
  }
  const std::size_t layers =
      std::ranges::count(model.x, UnknownType::surface_charge, &Unknown::type);
  for (Species* species : model.s_x) {
    if (species->diff_layer.size() < layers) species->diff_layer.resize(layers);
  }
}

void add_diffuse_layer_water(Model& model) {
  for (const Unknown& charge : model.x) {
    if (charge.type != UnknownType::surface_charge) continue;
    store_mb(model, &charge.mass_water, *model.mass_oxygen_unknown, 1 / model.gfw_water);
  }
}

void write_phase_reaction(Store& store, const Model& model, Phase& phase) {
  Rxn& rxn = phase.rxn_model;
  rxn = phase.rxn_secondary;
  // The reactions that are substituted are those of formation.
  rxn.reverse_k();
  const double electrons = term_coef(rxn, store.db.s_eminus);
  if (!equal(electrons, 0, COEF_TOLERANCE)) {
    rxn.add(couple_rxn(model, model.default_pe_x), electrons, true);
  }
  reduce_to_model_species(store.db, rxn, OnFailure::error);
  rxn.reverse_k();
  if (store.knobs.debug_prep) {
    store.msg.report("\nPhase: %s\n", phase.name);
    trxn_print(store.msg, rxn);
  }
}

void select_phases(Store& store, Model& model) {
  model.book.phases.clear();
  for (Phase* phase : store.db.phases) {
    phase->in_model = is_in_model(phase->rxn_secondary);
    if (phase->in_model) {
      model.book.phases.push_back(phase);
      write_phase_reaction(store, model, *phase);
      write_phase_sys_total(store.db, *phase);
    } else {
      leave_out(*phase);
    }
  }
}

void group_species_list(std::vector<SpeciesListEntry>& list) {
  std::ranges::sort(list, [](const SpeciesListEntry& a, const SpeciesListEntry& b) {
    if (a.master_species != b.master_species) return species_list_compare_master(a, b);
    return a.species->number < b.species->number;
  });
}

}  // namespace

void leave_out(Phase& phase) {
  phase.rxn_model.clear();
  phase.gas_moles = phase.partial_pressure = phase.mole_fraction = 0;
}

void JacobianRow::trace(std::string_view label, double coef, const Unknown& column,
                        bool is_unit) const {
  if (!label.empty()) {
    trace_->report("\t\t%-24s%10.3f\t%d\t%d\n", label, coef, number_, column.number);
  }
  trace_->report("\t\tjacob%d %d\n", is_unit ? 1 : 2,
                 is_unit ? model_.sum_jacob1.size() : model_.sum_jacob2.size());
}

void build_model_equations(Store& store, Model& model) {
  const bool has_diffuse_layer = model.dl_type_x != DlType::none;
  clear_sums(model);
  model.species_list.clear();
  model.book.absent.clear();
  select_species(store.db, model);
  if (store.db.brine.active()) create_gamma_unknowns(model);
  size_newton_arrays(model);
  if (has_diffuse_layer) prepare_diffuse_layers(store, model);

  for (Species* species : model.s_x) {
    build_species_equations(store, model, *species);
    list_species(store.db, model, *species);
  }
  if (has_diffuse_layer && model.mass_oxygen_unknown) add_diffuse_layer_water(model);

  select_phases(store, model);
  build_phase_boundary_equations(store, model);
  build_pure_phase_equations(store, model);
  build_related_site_equations(store, model);
  build_gas_phase_equations(store, model);
  build_solid_solution_equations(store, model);
  group_species_list(model.species_list);
  model.book.complete = true;
}

}  // namespace lumivo
