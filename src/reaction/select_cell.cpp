/*
 * Points the `use` record at the entities that one cell reacts with. Cells of a column, in
 * transport or advection, take whatever is stored under their number, and their save ranges are
 * renewed at the same time. A batch reaction instead goes by the `in` flags already set, demands
 * an entity for each, and leaves the save ranges alone. `select_cell` picks the way from the run's
 * progress and does nothing in other states.
 */
#include "reaction/cell.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

template <class T>
T* require(Messages& msg, EntityStore<T>& store, int n_user, std::string_view kind) {
  T* entity = store.bsearch(n_user);
  if (!entity) msg.fatal_msg("%s %d not found.", kind, n_user);
  return entity;
}

// A kind that is not in use is skipped, and its pointer stays as it was.
template <class T>
void require_if_used(Messages& msg, EntityStore<T>& store, Used<T>& used, int n_user,
                     std::string_view kind) {
  if (used.in) used.ptr = require(msg, store, n_user, kind);
}

/// Uses an entity of a cell, which may be null, and answers the range that saves it back.
template <class T>
SaveRange use_entity(Used<T>& used, T* entity, int cell) {
  // A null entity takes the kind out of use and yields a range with `in` false, so `saver` passes
  // it over. `n_user` then keeps its former value.
  used.ptr = entity;
  used.in = entity != nullptr;
  if (entity) used.n_user = cell;
  return {used.in, cell, cell};
}

/// The mix if there is one, else the cell's own solution.
void select_water(Store& store, Mix* mix, int cell) {
  // Called for a null mix too, because a mix left from the previous cell would otherwise win over
  // the solution in `R_step`.
  use_entity(store.use.mix, mix, cell);
  if (mix) {
    store.use.n_mix_user_orig = cell;
  } else {
    use_entity(store.use.solution, require(store.msg, store.entities.solution, cell, "Solution"),
               cell);
  }
}

void select_column_cell(Store& store, const CellStep& step, Mix* mix) {
  UseRecord& use = store.use;
  SaveRecord& save = store.save;
  Entities& entities = store.entities;
  const int cell = step.cell;
  // A kind with nothing stored under the cell's number is no error here; it simply takes no part.
  // Only the solution is required.
  const auto select = [cell](auto& used, auto& kind) {
    return use_entity(used, kind.bsearch(cell), cell);
  };

  store.progress.cell = cell;
  store.progress.reaction_step = 1;
  select_water(store, mix, cell);
  // Only the solution can be saved elsewhere. For cell 4 with `n_save` 9, the solution goes to 9
  // while the exchanger and the other reactants go back to 4.
  save.solution = {true, step.n_save, step.n_save};
  save.pp_assemblage = select(use.pp_assemblage, entities.pp_assemblage);
  save.exchange = select(use.exchange, entities.exchange);
  save.surface = select(use.surface, entities.surface);
  save.gas_phase = select(use.gas_phase, entities.gas_phase);
  save.s_s_assemblage = select(use.s_s_assemblage, entities.s_s_assemblage);
  // The range is dropped for these two, since a reaction and a temperature have no result to save
  // back.
  select(use.irrev, entities.irrev);
  select(use.temperature, entities.temperature);
  // Without kinetics in this step a null is selected, which clears both the pointer and the save
  // range left by the cell before.
  Kinetics* kinetics = step.use_kinetics ? entities.kinetics.bsearch(cell) : nullptr;
  save.kinetics = use_entity(use.kinetics, kinetics, cell);
}

Mix* transport_mix(Store& store, const CellStep& step) {
  std::vector<Mix>& dispersion = store.column.dispersion_mix;
  // Cells count from 1 and the mixes from 0, so cell 1 takes `dispersion[0]`. A cell outside the
  // list gets no mix and uses its own solution.
  if (step.use_mix == UseMix::dispersion && step.cell >= 1 && step.cell <= isize(dispersion)) {
    return &dispersion[step.cell - 1];
  }
  if (step.use_mix == UseMix::stagnant && !store.column.multi_Dflag) {
    return store.stagnant_mix(step.cell);
  }
  return nullptr;
}

}  // namespace

void select_transport_cell(Store& store, const CellStep& step) {
  select_column_cell(store, step, transport_mix(store, step));
}

void set_advection(Store& store, const CellStep& step) {
  Mix* mix = step.use_mix == UseMix::user ? store.entities.mix.bsearch(step.cell) : nullptr;
  select_column_cell(store, step, mix);
  // Repeated here because `select_water` leaves the solution's number alone when the cell has a
  // mix.
  store.use.solution.n_user = step.cell;
}

void select_reaction_cell(Store& store, const CellStep& step) {
  UseRecord& use = store.use;
  Entities& entities = store.entities;
  Messages& msg = store.msg;
  const int n = step.cell;

  // Just one of the two is set below. A stale mix would take precedence over the solution in
  // `R_step`.
  use.mix.ptr = nullptr;
  use.solution.ptr = nullptr;
  if (step.use_mix == UseMix::user && use.mix.in) {
    use.mix.ptr = require(msg, entities.mix, n, "MIX");
  } else {
    use.solution.ptr = require(msg, entities.solution, n, "Solution");
  }
  require_if_used(msg, entities.pp_assemblage, use.pp_assemblage, n, "PP_ASSEMBLAGE");
  require_if_used(msg, entities.irrev, use.irrev, n, "REACTION");
  require_if_used(msg, entities.exchange, use.exchange, n, "EXCHANGE");
  require_if_used(msg, entities.surface, use.surface, n, "SURFACE");
  require_if_used(msg, entities.temperature, use.temperature, n, "TEMPERATURE");
  require_if_used(msg, entities.gas_phase, use.gas_phase, n, "GAS_PHASE");
  require_if_used(msg, entities.s_s_assemblage, use.s_s_assemblage, n, "Solid-solution Assemblage");
  // Cleared first, since `R_step` adds kinetics whenever this pointer is set, whatever the step
  // asked for.
  use.kinetics.ptr = nullptr;
  if (step.use_kinetics) require_if_used(msg, entities.kinetics, use.kinetics, n, "KINETICS");
}

void select_cell(Store& store, const CellStep& step) {
  if (store.progress.in_transport_cell()) {
    select_transport_cell(store, step);
  } else if (store.progress.state == State::advection) {
    set_advection(store, step);
  } else if (store.progress.state == State::reaction) {
    select_reaction_cell(store, step);
  }
}

}  // namespace lumivo
