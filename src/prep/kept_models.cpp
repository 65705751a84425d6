#include "prep/kept_models.h"

#include <algorithm>

#include "prep/gamma_species.h"
#include "prep/redox.h"
#include "prep/reuse.h"
#include "prep/sums.h"
#include "prep/unknowns.h"

namespace lumivo {
namespace {

/// The compiled part of a model changes hands whole.
void exchange(Model& model, KeptModel& kept) { swap(model, kept.compiled); }

/// What a fresh build reads besides the shape and the masters of the snapshot, as it stands now.
bool may_be_kept(const Store& store, const Model& model) {
  const UseRecord& use = store.use;
  const Solution* solution = use.solution.ptr;
  const bool related_sites = (use.exchange.ptr && use.exchange.ptr->related_phases) ||
                             (use.surface.ptr && use.surface.ptr->related_phases);
  return store.progress.reacting() && !store.knobs.debug_prep && !store.db.brine.active() &&
         model.dl_type_x == DlType::none && solution && solution->n_user == STAGED_SYSTEM &&
         !related_sites;
}

bool has_couples_of(const ModelBook& book, const Solution& solution) {
  return book.default_couple == solution.default_pe &&
         std::ranges::equal(book.couples, solution.pe,
                            [](Name name, const PeData& couple) { return name == couple.name; });
}

/// The masters with more than a trace, hydrogen and oxygen aside, in store order.
void list_present_masters(const Database& db, std::vector<Master*>& present) {
  present.clear();
  for (Master* master : db.working_masters()) {
    if (master->total > MIN_TOTAL && !is_element_of_water(db, *master)) present.push_back(master);
  }
}

/// The terms of a reaction change hands, which copying would cost at every take-up; the rest of it
/// is a few numbers.
void lend_terms(Rxn& from_book, Rxn& to_species) {
  to_species.logk = from_book.logk;
  to_species.dz = from_book.dz;
  to_species.token.swap(from_book.token);
}

/// Notes what the model in use has come to since it was built: the log Ks at its temperature and
/// the masters of its snapshot.
void close_book(const Store& store, Model& model) {
  ModelBook& book = model.book;
  // A model that is built again has neither a book to keep nor the species it lent to.
  if (book.lent && book.keepable && book.complete) {
    for (std::size_t i = 0; i < model.s_x.size(); ++i) {
      book.species[i].rxn_model.token.swap(model.s_x[i]->rxn_model.token);
    }
    for (MasterRole& role : book.masters) role.rxn_model.token.swap(role.master->rxn_model.token);
  }
  book.lent = false;
  if (!book.keepable || !book.complete) {
    book.keepable = false;
    return;
  }
  for (std::size_t i = 0; i < model.s_x.size(); ++i) book.species[i].lk = model.s_x[i]->lk;
  for (std::size_t i = 0; i < book.phases.size(); ++i) {
    book.phase_reactions[i].lk = book.phases[i]->lk;
  }
  const Database& db = store.db;
  book.present.clear();
  for (Master* master : db.working_masters()) {
    if (!master->in_last_model || is_element_of_water(db, *master)) continue;
    // Such a snapshot is never matched again.
    if (!balance_of(*master)) book.keepable = false;
    book.present.push_back(master);
  }
}

KeptModel& free_place(Model& model) {
  const auto unused = std::ranges::find(model.kept, false, &KeptModel::valid);
  if (unused != model.kept.end()) return *unused;
  return *std::ranges::min_element(model.kept, {}, &KeptModel::last_used);
}

/// The masters of the outgoing model that the incoming one leaves out read their primary reactions
/// again; the others take theirs from the incoming model. Both books list their masters in store
/// order, unless the database has changed since the outgoing one was built.
void reset_left_masters(const Database& db, const ModelBook& outgoing, const ModelBook& incoming) {
  const bool same_order = outgoing.db_revision == db.revision;
  auto kept = incoming.masters.begin();
  for (const MasterRole& role : outgoing.masters) {
    if (same_order) {
      while (kept != incoming.masters.end() && kept->master->number < role.master->number) ++kept;
      if (kept != incoming.masters.end() && kept->master == role.master) continue;
    }
    role.master->rxn_model = role.master->rxn_primary;
  }
}

/// Takes the records of the outgoing model's species, phases and masters out of the model, and
/// puts those of the incoming one in, as a fresh build of it would leave them.
void set_database_records(Store& store, Model& model, const CompiledModel& outgoing) {
  Database& db = store.db;
  ModelBook& book = model.book;
  book.lent = true;
  for (Species* species : outgoing.s_x) species->in_model = false;
  for (std::size_t i = 0; i < model.s_x.size(); ++i) {
    Species& species = *model.s_x[i];
    species.in_model = true;
    lend_terms(book.species[i].rxn_model, species.rxn_model);
    species.dz = species.rxn_model.dz;
    species.lk = book.species[i].lk;
    species.lg = 0;
  }

  for (Phase* phase : outgoing.book.phases) phase->in_model = false;
  for (std::size_t i = 0; i < book.phases.size(); ++i) {
    Phase& phase = *book.phases[i];
    phase.in_model = true;
    phase.rxn_model = book.phase_reactions[i].rxn_model;
    phase.lk = book.phase_reactions[i].lk;
  }
  for (Phase* phase : outgoing.book.phases) {
    if (!phase->in_model) leave_out(*phase);
  }

  reset_left_masters(db, outgoing.book, book);
  const Rxn* default_couple = &couple_rxn(model, model.default_pe_x);
  for (Master* master : db.working_masters()) {
    master->in_model = MasterIn::not_in;
    master->unknown = nullptr;
    master->redox_rxn = default_couple;
  }
  for (MasterRole& role : book.masters) {
    role.master->in_model = role.in_model;
    role.master->unknown = role.unknown;
    lend_terms(role.rxn_model, role.master->rxn_model);
    role.master->redox_rxn = role.redox_rxn;
  }
}

/// The unknowns as the build left them, bound to the reactants now in use.
void start_unknowns(Store& store, Model& model) {
  model.x = model.book.x_as_built;
  std::ranges::fill(model.array, 0);
  std::ranges::fill(model.delta, 0);
  std::ranges::fill(model.residual, 0);
  refresh_unknown_values(store, model);
  for (Unknown& unknown : model.x) {
    if (unknown.type == UnknownType::pure_phase) unknown.delta = unknown.pure_phase->delta;
    if (unknown.type == UnknownType::surface) unknown.surface_comp->master = unknown.masters[0];
  }
  for (Species* species : model.book.absent) species->la = LA_ABSENT;
}

}  // namespace

void book_model(Store& store, Model& model, bool quiet) {
  ModelBook& book = model.book;
  Database& db = store.db;
  // Field by field into the roles of the last build, whose reactions keep the room of their terms.
  std::size_t roles = 0;
  for (Master* master : db.master) {
    if (master->in_model == MasterIn::not_in && !master->unknown) continue;
    db.work_with(*master);
    if (roles == book.masters.size()) book.masters.emplace_back();
    MasterRole& role = book.masters[roles++];
    role.master = master;
    role.in_model = master->in_model;
    role.unknown = master->unknown;
    role.rxn_model = master->rxn_model;
    role.redox_rxn = master->redox_rxn;
  }
  book.masters.resize(roles);
  book.lent = false;
  for (const SpeciesListEntry& entry : model.species_list)
    db.work_with(*entry.master_species->master());
  book.keepable = quiet && book.complete && may_be_kept(store, model);
  if (!book.keepable) return;

  const Solution& solution = *store.use.solution.ptr;
  book.db_revision = db.revision;
  book.state = store.progress.state;
  book.couples.clear();
  for (const PeData& couple : solution.pe) book.couples.push_back(couple.name);
  book.default_couple = solution.default_pe;
  book.x_as_built = model.x;
  book.species.resize(model.s_x.size());
  for (std::size_t i = 0; i < model.s_x.size(); ++i) {
    book.species[i].rxn_model = model.s_x[i]->rxn_model;
  }
  book.phase_reactions.resize(book.phases.size());
  for (std::size_t i = 0; i < book.phases.size(); ++i) {
    book.phase_reactions[i].rxn_model = book.phases[i]->rxn_model;
  }
}

void keep_model_in_use(Store& store, Model& model) {
  close_book(store, model);
  if (!model.book.keepable) return;
  KeptModel& kept = free_place(model);
  exchange(model, kept);
  kept.valid = true;
  kept.last_used = ++model.uses;
}

bool take_up_kept_model(Store& store, Model& model) {
  if (!model.book.complete || !may_be_kept(store, model)) return false;
  const Database& db = store.db;
  const Solution& solution = *store.use.solution.ptr;
  std::vector<Master*>& present = model.scratch.present;
  list_present_masters(db, present);
  const auto matches = [&](const KeptModel& kept) {
    const ModelBook& book = kept.compiled.book;
    return kept.valid && book.db_revision == db.revision && book.state == store.progress.state &&
           book.present == present && has_couples_of(book, solution) &&
           has_shape(store.use, kept.compiled.last_model);
  };
  const auto found = std::ranges::find_if(model.kept, matches);
  if (found == model.kept.end()) return false;

  close_book(store, model);
  const bool keep_outgoing = model.book.keepable;
  KeptModel& kept = *found;
  exchange(model, kept);
  kept.valid = keep_outgoing;
  kept.last_used = ++model.uses;

  set_database_records(store, model, kept.compiled);
  list_gammas_of_model(store.db, model);
  start_unknowns(store, model);
  snapshot_model_description(store, model);
  ++model.revision;
  model.last_model.force_prep = false;
  // A fresh build computes the log Ks again; at the very same temperature that gives these.
  model.same_temperature = model.tc_x == model.last_model.temperature;
  return true;
}

}  // namespace lumivo
