/*
 * Carries out the queued COPY requests, one kind of entity after another in the order of
 * `COPY_ORDER`, which also holds the keyword for the warning.
 */
#include "driver/copy.h"

#include <utility>

namespace lumivo {
namespace {

constexpr std::pair<EntityType, std::string_view> COPY_ORDER[] = {
    {EntityType::solution, "SOLUTION"},       {EntityType::pure_phase, "EQUILIBRIUM_PHASES"},
    {EntityType::reaction, "REACTION"},       {EntityType::mix, "MIX"},
    {EntityType::exchange, "EXCHANGE"},       {EntityType::surface, "SURFACE"},
    {EntityType::temperature, "TEMPERATURE"}, {EntityType::gas_phase, "GAS_PHASE"},
    {EntityType::kinetics, "KINETICS"},       {EntityType::ss_phase, "SOLID_SOLUTIONS"},
};

template <class T>
void copy_requested(Store& store, EntityStore<T>& entities, std::string_view keyword) {
  // The queue is emptied before the work starts, so a request whose source is missing is dropped
  // as well and does not come back in the next call.
  for (const auto& request : std::exchange(entities.copier, {})) {
    if (!entities.bsearch(request.n_user)) {
      store.msg.warning_msg("%s to copy not found.", keyword);
      continue;
    }
    // Where `long` is wider than `int`, the counter can pass the largest `int` without overflow. A
    // start beyond the end copies nothing.
    for (long target = request.start; target <= request.end; ++target) {
      store.hooks.poll_interrupt();
      entities.duplicate(request.n_user, static_cast<int>(target));
    }
  }
}

}  // namespace

void copy_entities(Store& store) {
  for (const auto& kind : COPY_ORDER) {
    store.entities.visit(kind.first,
                         [&](auto& entities) { copy_requested(store, entities, kind.second); });
  }
}

}  // namespace lumivo
