/*
 * Keeps a copy of what the last calculation had in use, so that its result can be read after the
 * run has moved on. remember_calculation copies the entities and notes by position which record
 * each unknown belongs to; with_last_calculation puts the copies in place and points the unknowns
 * at them while `read` runs. The solved state counts only while the model revision is the one
 * remembered and no scratch calculation has replaced it.
 */
#include "reaction/last_calculation.h"

#include "reaction/save.h"
#include "reaction/saved_record.h"
#include "report/reported.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

using Link = LastCalculation::Link;

// Afterwards the use record points into LastCalculation itself, so later changes to the run's
// entity do not reach it. An entity not in use stays null, and its older copy is left untouched.
template <class T>
void keep_copy(Used<T>& used, T& copy) {
  if (!used.ptr) return;
  copy = *used.ptr;
  used.ptr = &copy;
}

// Positions hold for the copied lists too, where pointers would still lead to the run's own
// entities. The second component of the first solid solution gives comp 1 and group 0.
Link link_of(const UseRecord& use, const Unknown& unknown) {
  Link link;
  if (use.pp_assemblage.ptr && unknown.type == UnknownType::pure_phase) {
    link.comp = position_in(use.pp_assemblage.ptr->pure_phases, unknown.pure_phase);
  } else if (use.exchange.ptr && unknown.exchange_comp) {
    link.comp = position_in(use.exchange.ptr->comps, unknown.exchange_comp);
  } else if (use.s_s_assemblage.ptr && unknown.s_s) {
    link = {unknown.s_s_comp_index, position_in(use.s_s_assemblage.ptr->s_s, unknown.s_s)};
  } else if (use.surface.ptr) {
    link = {position_in(use.surface.ptr->comps, unknown.surface_comp),
            position_in(use.surface.ptr->charge, unknown.surface_charge)};
  }
  return link;
}

template <class T>
T* record_at(std::vector<T>& list, int position) {
  return position >= 0 ? &list[position] : nullptr;
}

/// Answers false when the unknown needs a record that was not among those in use.
bool relink(Unknown& unknown, const Link& link, LastCalculation& last) {
  switch (unknown.type) {
    case UnknownType::pure_phase:
      unknown.pure_phase = record_at(last.pp_assemblage.pure_phases, link.comp);
      return unknown.pure_phase != nullptr;
    case UnknownType::exchanger:
      unknown.exchange_comp = record_at(last.exchange.comps, link.comp);
      return unknown.exchange_comp != nullptr;
    case UnknownType::gas_moles:
      unknown.gas_phase = last.use.gas_phase.ptr;
      return unknown.gas_phase != nullptr;
    case UnknownType::solid_solution:
      unknown.s_s = record_at(last.s_s_assemblage.s_s, link.group);
      unknown.s_s_comp = unknown.s_s ? record_at(unknown.s_s->comps, link.comp) : nullptr;
      return unknown.s_s_comp != nullptr;
    case UnknownType::surface:
    case UnknownType::surface_charge:
    case UnknownType::surface_charge1:
    case UnknownType::surface_charge2:
      unknown.surface_comp = record_at(last.surface.comps, link.comp);
      unknown.surface_charge = record_at(last.surface.charge, link.group);
      // A surface unknown needs its component, the charge unknowns their charge; the other pointer
      // may be null.
      return unknown.type == UnknownType::surface ? unknown.surface_comp != nullptr
                                                  : unknown.surface_charge != nullptr;
    default: return true;
  }
}

/// The next `prep` points the unknowns at its own entities, so they need not be put back.
bool relink_unknowns(Reactor& reactor, LastCalculation& last) {
  if (!has_last_solved_state(reactor)) return false;
  Model& model = reactor.model;
  for (std::size_t i = 0; i < model.x.size(); ++i) {
    // May stop with some unknowns already relinked, so the caller must discard them all on false.
    if (!relink(model.x[i], last.links[i], last)) return false;
  }
  relink_diffuse_layers(model);
  return true;
}

}  // namespace

void remember_calculation(Reactor& reactor) {
  LastCalculation& last = reactor.last_calculation;
  if (last.scratch) return;
  last.exists = true;
  ++last.number;
  last.replaced = false;
  last.model_revision = reactor.model.revision;
  last.progress = reactor.progress;
  last.dl_type_x = reactor.model.dl_type_x;
  last.links.clear();
  for (const Unknown& unknown : reactor.model.x) {
    last.links.push_back(link_of(reactor.use, unknown));
  }

  UseRecord& use = last.use;
  use = reactor.use;
  // Replaced before keep_copy, so that the copy is of the kinetics that the report shows.
  use.kinetics.ptr = reported_kinetics(reactor);
  use.inverse.ptr = nullptr;
  keep_copy(use.solution, last.solution);
  keep_copy(use.mix, last.mix);
  keep_copy(use.irrev, last.irrev);
  keep_copy(use.temperature, last.temperature);
  keep_copy(use.kinetics, last.kinetics);
  keep_copy(use.pp_assemblage, last.pp_assemblage);
  keep_copy(use.exchange, last.exchange);
  keep_copy(use.surface, last.surface);
  keep_copy(use.gas_phase, last.gas_phase);
  keep_copy(use.s_s_assemblage, last.s_s_assemblage);
}

void with_last_calculation(Reactor& reactor, const std::function<void()>& read) {
  LastCalculation& last = reactor.last_calculation;
  Model& model = reactor.model;
  // The result belongs to the present simulation, so its number overrides the remembered one.
  last.progress.simulation = reactor.progress.simulation;
  const ScopedValue use(reactor.use, last.use);
  // With nothing remembered, the run's own progress stays in place.
  const ScopedValue progress(reactor.progress, last.exists ? last.progress : reactor.progress);
  const ScopedValue dl_type(model.dl_type_x, last.dl_type_x);

  if (!relink_unknowns(reactor, last)) {
    // Any unknowns are those of another calculation, whose entities may be gone.
    free_model_allocs(model);
    // Overrides the remembered type for `read` only; `dl_type` still restores the run's own.
    model.dl_type_x = DlType::none;
  }
  read();
}

bool has_last_solved_state(const Reactor& reactor) {
  const LastCalculation& last = reactor.last_calculation;
  return last.exists && !last.replaced && last.model_revision == reactor.model.revision;
}

ScratchCalculations::ScratchCalculations(Reactor& reactor)
    : last_(reactor.last_calculation), was_scratch_(last_.scratch) {
  // Must precede the two flags: once `replaced` is set, has_last_solved_state answers false and
  // the result could no longer be read from the solved state.
  reactor.hooks.keep_result();
  last_.scratch = true;
  last_.replaced = last_.exists;
}

// Restores the earlier flag instead of clearing it, so a nested object does not end the outer
// one's protection. `replaced` stays set until the next calculation is remembered.
ScratchCalculations::~ScratchCalculations() { last_.scratch = was_scratch_; }

}  // namespace lumivo
