/*
 * Turns the entity numbers recorded in `sys.use` into pointers for a reaction, and can copy the
 * same entities to a common number. `set_use` clears the old pointers, looks up each entity
 * flagged `in`, and stops fatally on a number that the store lacks. `copy_use` works from the
 * flags and numbers alone, so it does not need the pointers, and it records the new number in
 * `sys.save`.
 */
#include "reaction/use.h"

namespace lumivo {
namespace {

// The solution's pointer is left alone, because `solution_number` reads it during the initial
// calculations. The flags and numbers stay too, so `resolve` can fill the pointers again.
void forget_reactants(UseRecord& use) {
  use.pp_assemblage.ptr = nullptr;
  use.mix.ptr = nullptr;
  use.irrev.ptr = nullptr;
  use.exchange.ptr = nullptr;
  use.kinetics.ptr = nullptr;
  use.surface.ptr = nullptr;
  use.temperature.ptr = nullptr;
  use.gas_phase.ptr = nullptr;
  use.s_s_assemblage.ptr = nullptr;
}

// A mixture is enough by itself, while a solution needs a reactant beside it: solution 1 alone
// gives false, solution 1 with exchange 1 gives true.
bool anything_reacts(const UseRecord& use) {
  const bool has_reactant = use.pp_assemblage.in || use.irrev.in || use.exchange.in ||
                            use.kinetics.in || use.surface.in || use.temperature.in ||
                            use.gas_phase.in || use.s_s_assemblage.in;
  return use.mix.in || (use.solution.in && has_reactant);
}

template <class T>
void resolve(Messages& msg, EntityStore<T>& store, Used<T>& used, std::string_view kind) {
  used.ptr = used.in ? store.bsearch(used.n_user) : nullptr;
  if (used.in && !used.ptr) msg.fatal_msg("%s %d not found.", kind, used.n_user);
}

/// Answers the range that saves into the copy.
template <class T>
SaveRange copy_if_used(EntityStore<T>& store, const Used<T>& used, int n_user) {
  // An unused entity still gets a range with the new number, but its flag is false.
  if (used.in) store.duplicate(used.n_user, n_user);
  return {used.in, n_user, n_user};
}

}  // namespace

bool set_use(System& sys) {
  UseRecord& use = sys.use;
  Entities& entities = sys.entities;
  forget_reactants(use);
  if (!sys.progress.reacting()) return true;
  if (!anything_reacts(use)) return false;

  resolve(sys.msg, entities.solution, use.solution, "Solution");
  resolve(sys.msg, entities.mix, use.mix, "Mixture");
  // Kept apart for the selected output, which reports this number for a batch reaction of a
  // mixture.
  if (use.mix.in) use.n_mix_user_orig = use.mix.n_user;
  resolve(sys.msg, entities.pp_assemblage, use.pp_assemblage, "Pure phase assemblage");
  resolve(sys.msg, entities.irrev, use.irrev, "Irreversible reaction");
  resolve(sys.msg, entities.exchange, use.exchange, "Exchange");
  resolve(sys.msg, entities.kinetics, use.kinetics, "Kinetics");
  sys.model.dl_type_x = DlType::none;
  resolve(sys.msg, entities.surface, use.surface, "Surface");
  resolve(sys.msg, entities.temperature, use.temperature, "Temperature");
  resolve(sys.msg, entities.gas_phase, use.gas_phase, "Gas_phase");
  resolve(sys.msg, entities.s_s_assemblage, use.s_s_assemblage, "s_s_assemblage");
  return true;
}

void copy_use(System& sys, int n_user) {
  const UseRecord& use = sys.use;
  Entities& entities = sys.entities;
  SaveRecord& save = sys.save;

  // The ranges answered for the mixture, and for the temperature below, are dropped: only their
  // copies are wanted.
  copy_if_used(entities.mix, use.mix, n_user);
  copy_if_used(entities.solution, use.solution, n_user);
  save.solution = {true, n_user, n_user};  // a mixture gives a solution too
  save.pp_assemblage = copy_if_used(entities.pp_assemblage, use.pp_assemblage, n_user);
  save.irrev = copy_if_used(entities.irrev, use.irrev, n_user);
  save.exchange = copy_if_used(entities.exchange, use.exchange, n_user);
  save.kinetics = copy_if_used(entities.kinetics, use.kinetics, n_user);
  sys.model.dl_type_x = DlType::none;
  save.surface = copy_if_used(entities.surface, use.surface, n_user);
  save.gas_phase = copy_if_used(entities.gas_phase, use.gas_phase, n_user);
  save.s_s_assemblage = copy_if_used(entities.s_s_assemblage, use.s_s_assemblage, n_user);
  copy_if_used(entities.temperature, use.temperature, n_user);
}

}  // namespace lumivo
