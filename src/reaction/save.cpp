/*
 * Writes the outcome of a calculation back into the stores under user numbers. `saver` handles the
 * solution first and then the other kinds: a save-back fills the first number of the requested
 * range, and the remaining numbers are duplicated from it. The save-backs here start from a copy
 * of the entity in use and then overwrite its amounts with solved ones. They also take the pointer
 * out of `use`, so a second save of that kind does nothing until an entity is selected again.
 */
#include "reaction/save.h"

#include <utility>

#include "reaction/saved_record.h"

namespace lumivo {
namespace {

constexpr int NO_SOLUTION_OF_GAS = -99;

/// Stores the entity in use under a number, and leaves its kind unresolved.
template <class T>
T& store_used(Store& store, EntityStore<T>& kind, Used<T>& used, int n_user, const char* format) {
  // The slot can be the very record in use, when a result goes back under the number it was read
  // from; the copy is then skipped.
  T& saved = kind.slot(n_user);
  const T* source = std::exchange(used.ptr, nullptr);
  if (source != &saved) saved = *source;
  mark_saved(store, saved, n_user, format);
  return saved;
}

/// A kind that took no part has no result, and leaves its whole range alone.
template <class T>
void save_range(System& sys, const SaveRange& range, const Used<T>& used, EntityStore<T>& kind,
                void (*save_back)(System&, int)) {
  if (!range.in || !used.ptr) return;
  save_back(sys, range.first);
  kind.duplicate_range(range.first, range.last);
}

// Duplicates the record in use to each number of the range and, unlike the save-backs, leaves
// `use.kinetics.ptr` set. With reactant 1 in use and a range of 3 to 5, record 1 is copied to 3, 4
// and 5. The counter is wider than int so that a range ending at the largest int still terminates.
void save_kinetics(Store& store) {
  const SaveRange& range = store.save.kinetics;
  const Used<Kinetics>& used = store.use.kinetics;
  if (!range.in || !used.in || !used.ptr) return;
  for (long long n = range.first; n <= range.last; ++n) {
    store.entities.kinetics.duplicate(used.ptr->n_user, static_cast<int>(n));
  }
}

}  // namespace

void xgas_save(System& sys, int n_user) {
  if (!sys.use.gas_phase.ptr) return;
  GasPhase& saved = store_used(sys, sys.entities.gas_phase, sys.use.gas_phase, n_user,
                               "Gas phase after simulation %d.");
  saved.equilibrate = false;
  saved.n_solution = NO_SOLUTION_OF_GAS;
  for (GasComp& comp : saved.comps) comp.moles = comp.phase->gas_moles;
  // The unknown must follow the amounts into the saved record, or it would go on pointing at the
  // entity that was read.
  if (sys.model.gas_unknown) sys.model.gas_unknown->gas_phase = &saved;
}

void xpp_assemblage_save(System& sys, int n_user) {
  if (!sys.use.pp_assemblage.ptr) return;
  PpAssemblage& saved = store_used(sys, sys.entities.pp_assemblage, sys.use.pp_assemblage, n_user,
                                   "Pure-phase assemblage after simulation %d.");
  auto pure_phase = saved.pure_phases.begin();
  for (Unknown& unknown : sys.model.x) {
    // Unknowns and phases are paired by order alone: the second pure-phase unknown fills the
    // second phase. Both lists must therefore keep the same order from setup to save.
    if (unknown.type != UnknownType::pure_phase || pure_phase == saved.pure_phases.end()) continue;
    pure_phase->moles = unknown.moles;
    pure_phase->delta = 0;
    unknown.pure_phase = &*pure_phase++;
  }
}

void xs_s_assemblage_save(System& sys, int n_user) {
  if (!sys.use.s_s_assemblage.ptr) return;
  SSAssemblage& saved = store_used(sys, sys.entities.s_s_assemblage, sys.use.s_s_assemblage, n_user,
                                   "Solid solution assemblage after simulation %d.");
  for (SS& s_s : saved.s_s) {
    // The saved amounts become the starting amounts of the next calculation with this record.
    for (SSComp& comp : s_s.comps) comp.initial_moles = comp.moles;
  }
}

void saver(System& sys) {
  const SaveRecord& save = sys.save;
  const UseRecord& use = sys.use;
  Entities& entities = sys.entities;
  if (save.solution.in) {
    // Has to be set before `xsolution_save`, which copies the model's description into the record.
    sys.model.description_x = Description("Solution after simulation %d.", sys.progress.simulation);
    xsolution_save(sys, save.solution.first);
    entities.solution.duplicate_range(save.solution.first, save.solution.last);
  }
  save_range(sys, save.pp_assemblage, use.pp_assemblage, entities.pp_assemblage,
             xpp_assemblage_save);
  save_range(sys, save.exchange, use.exchange, entities.exchange, xexchange_save);
  save_range(sys, save.surface, use.surface, entities.surface, xsurface_save);
  save_range(sys, save.gas_phase, use.gas_phase, entities.gas_phase, xgas_save);
  save_range(sys, save.s_s_assemblage, use.s_s_assemblage, entities.s_s_assemblage,
             xs_s_assemblage_save);
  save_kinetics(sys);
}

}  // namespace lumivo
