/*
 * Selects the species and phases that the present masters allow and compiles the equations of the
 * model from them. The first build after a change of the database tests the whole list of species;
 * later builds test only candidates found through an index, in the same order. Unknowns, arrays
 * and layer entries get their final size before the species are compiled, because the sums keep
 * addresses. Phases, gases, solid solutions and the other equations follow. The `in_model` flags
 * live in the database and have to be renewed with each build.
 */
#include "prep/sums.h"

#include <algorithm>

#include "prep/gamma_species.h"
#include "prep/redox.h"
#include "prep/unknowns.h"

namespace lumivo {
namespace {

/// Of the water whose activity model is that of a mole fraction, kg/mol.
constexpr double ROUNDED_GFW_WATER = 0.018;

// The comparison relies on the order of `SpeciesType`, with the dissolved kinds and water ahead of
// the others.
bool may_join_model(const Species& species) {
  return species.type <= SpeciesType::water || species.is_sorbed();
}

/// The position of a term's species in the database's list, or -1 when it is not where its number
/// says, as for a species added after the list was numbered.
int position_of(const Database& db, const Species& species) {
  const int number = species.number;
  const bool listed = number >= 0 && number < isize(db.s) && db.s[number] == &species;
  return listed ? number : -1;
}

/// Files every species that may join a model under the term of its reaction that the fewest share.
/// A species with a term out of the list is tried at every build.
void file_species(const Database& db, SpeciesIndex& index) {
  // A species with terms in H+, shared by 900, and UO2+2, shared by 40, is filed under UO2+2. When
  // uranium is absent, those 40 need no test. This requires that `is_in_model` refuse a species as
  // soon as one of its terms is out of the model.
  const int count = isize(db.s);
  index.filed = true;
  index.of_species = db.s.size();
  index.always.clear();
  index.keys.clear();
  index.is_candidate.resize(count);
  std::vector<int>& shares = index.shares;
  std::vector<int>& key_of = index.key_of;
  shares.assign(count + 1, 0);
  key_of.assign(count, -1);
  for (int position = 0; position < count; ++position) {
    const Species& species = *db.s[position];
    if (!may_join_model(species)) continue;
    for (const RxnToken& term : species.rxn_secondary.terms()) {
      const int listed = position_of(db, *term.species);
      if (listed >= 0) ++shares[listed];
    }
  }
  for (int position = 0; position < count; ++position) {
    const Species& species = *db.s[position];
    if (!may_join_model(species)) continue;
    int key = -1;
    bool unlisted = false;
    for (const RxnToken& term : species.rxn_secondary.terms()) {
      const int listed = position_of(db, *term.species);
      unlisted |= listed < 0;
      // On a tie the earlier term keeps the key.
      if (listed >= 0 && (key < 0 || shares[listed] < shares[key])) key = listed;
    }
    if (key < 0 || unlisted) {
      index.always.push_back(position);
    } else {
      key_of[position] = key;
    }
  }
  // The species of each key, in the order of the database: `filed` from `first[key]` on.
  std::vector<int>& first = index.first;
  // This is a counting sort: counts go one place up, and the running sum turns them into starts.
  // Keys 2, 0, 2 for positions 0 to 2 give `first` = 0, 1, 1, 3 and `filed_positions` = 1, 0, 2.
  first.assign(count + 1, 0);
  for (const int key : key_of) {
    if (key >= 0) ++first[key + 1];
  }
  for (int key = 0; key < count; ++key) {
    // At this point `first[key + 1]` is still the bare count of the key; after the next line it
    // would include the keys before it.
    if (first[key + 1] > 0) index.keys.push_back(key);
    first[key + 1] += first[key];
  }
  index.filed_positions.resize(first[count]);
  shares.assign(count, 0);  // now what is filed under each key so far
  for (int position = 0; position < count; ++position) {
    const int key = key_of[position];
    if (key >= 0) index.filed_positions[first[key] + shares[key]++] = position;
  }
}

/// The positions of the species that may be in the model, in the order of the database.
const std::vector<int>& list_candidates(const Database& db, SpeciesIndex& index) {
  index.candidates.clear();
  const auto add = [&index](const int* filed, const int* end) {
    for (; filed != end; ++filed) {
      if (index.is_candidate[*filed]) continue;
      index.is_candidate[*filed] = true;
      index.candidates.push_back(*filed);
    }
  };
  add(index.always.data(), index.always.data() + index.always.size());
  const int* const filed = index.filed_positions.data();
  for (const int key : index.keys) {
    if (is_model_term(*db.s[key])) add(filed + index.first[key], filed + index.first[key + 1]);
  }
  // The keys deliver species in blocks, so sorting is what gives `s_x` the same order as a walk
  // through the whole database.
  std::ranges::sort(index.candidates);
  // Only the marks that were set are cleared, which leaves the array ready for the next build
  // without going over all species.
  for (const int position : index.candidates) index.is_candidate[position] = false;
  return index.candidates;
}

void select_species(const Database& db, Model& model) {
  SpeciesIndex& index = model.species_index;
  if (index.db_revision != db.revision) {
    // Tidying the database took every species out of the model.
    index.db_revision = db.revision;
    index.walked = index.filed = false;
    // `marked` lists the species whose flag was set in some build since this revision, each once
    // thanks to `is_marked`.
    index.marked.clear();
    index.is_marked.clear();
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

  // The weight is reset for each build, since a species selected earlier with the `water` activity
  // model may have replaced it by the rounded one.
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
  // `select` reaches only the candidates, so a species from an earlier build that is no longer one
  // would otherwise keep its flag.
  for (const int position : index.marked) db.s[position]->in_model = false;
  for (const int position : list_candidates(db, index)) select(position);
}

// The gammas of an earlier build are dropped first, or a rebuild would add them twice. They must
// be the last entries of `x`, with some other unknown before them to end the loop.
void create_gamma_unknowns(Model& model) {
  while (model.x.back().type == UnknownType::log_gamma) model.x.pop_back();
  for (Species* species : model.s_x) {
    if (species->is_sorbed()) continue;
    add_unknown(model, UnknownType::log_gamma, species->name).species = species;
  }
}

void size_newton_arrays(Model& model) {
  const std::size_t n = model.x.size();
  // There is a row for each of the n unknowns with n + 1 entries, so 10 unknowns take 110.
  // Unknowns added after this would find no room.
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
    // Entries are added but not removed; `for_each_layer` does not reach any beyond the present
    // layers. Growing a vector can move its entries, so this has to precede
    // `build_species_equations`.
    if (species->diff_layer.size() < layers) species->diff_layer.resize(layers);
  }
}

void add_diffuse_layer_water(Model& model) {
  for (const Unknown& charge : model.x) {
    if (charge.type != UnknownType::surface_charge) continue;
    // The layer's water in kilograms becomes moles of oxygen: at 0.018 kg/mol, 1 kg counts as
    // about 55.6 mol. `select_species` must have settled `gfw_water` before this.
    store_mb(model, &charge.mass_water, *model.mass_oxygen_unknown, 1 / model.gfw_water);
  }
}

void write_phase_reaction(Store& store, const Model& model, Phase& phase) {
  Rxn& rxn = phase.rxn_model;
  rxn = phase.rxn_secondary;
  // The reactions that are substituted are those of formation.
  rxn.reverse_k();
  // Electrons are exchanged for the default redox couple before the reduction; a coefficient
  // within the tolerance of zero needs no couple.
  const double electrons = term_coef(rxn, store.db.s_eminus);
  if (!equal(electrons, 0, COEF_TOLERANCE)) {
    rxn.add(couple_rxn(model, model.default_pe_x), electrons, true);
  }
  reduce_to_model_species(store.db, rxn, OnFailure::error);
  // This undoes the reversal above, so the finished reaction has its constant in the sense in
  // which the phase defined it.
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
      // A phase may have been in an earlier model, and its old reaction and gas amounts must not
      // remain.
      leave_out(*phase);
    }
  }
}

// Sorting brings the entries of one master species together; the species number settles the order
// within each group, so it does not depend on how the list was filled.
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
  // An empty label omits the line with the coefficient and leaves only the count of stored terms.
  // `trace_` must be set when this is called.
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
  list_gammas_of_model(store.db, model);
  if (store.db.brine.active()) create_gamma_unknowns(model);
  // This comes after the gamma unknowns, the last addition to `x` in this sequence before the
  // species are compiled.
  size_newton_arrays(model);
  if (has_diffuse_layer) prepare_diffuse_layers(store, model);

  for (Species* species : model.s_x) {
    build_species_equations(store, model, *species);
    list_species(store.db, model, *species);
  }
  // Without an oxygen balance, as in an initial solution, there is no equation for the layers'
  // water to enter.
  if (has_diffuse_layer && model.mass_oxygen_unknown) add_diffuse_layer_water(model);

  select_phases(store, model);
  build_phase_boundary_equations(store, model);
  build_pure_phase_equations(store, model);
  build_related_site_equations(store, model);
  build_gas_phase_equations(store, model);
  build_solid_solution_equations(store, model);
  group_species_list(model.species_list);
  // Set last, so that a build which ends early is not taken for a complete one.
  model.book.complete = true;
}

}  // namespace lumivo
