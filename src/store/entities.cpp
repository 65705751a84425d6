#include "store/entities.h"

namespace lumivo {

Entities::Entities(Messages& msg, const int& simulation)
    : solution(msg, simulation),
      pp_assemblage(msg, simulation),
      exchange(msg, simulation),
      surface(msg, simulation),
      gas_phase(msg, simulation),
      s_s_assemblage(msg, simulation),
      kinetics(msg, simulation),
      mix(msg, simulation),
      irrev(msg, simulation),
      temperature(msg, simulation) {}

void Entities::system_duplicate(int from, int to) {
  if (solution.search(from)) solution.duplicate(from, to);
  using Type = EntityType;
  for (const EntityType type : {Type::pure_phase, Type::exchange, Type::surface, Type::gas_phase,
                                Type::kinetics, Type::ss_phase}) {
    visit(type, [=](auto& store) {
      if (store.bsearch(from)) store.duplicate(from, to);
    });
  }
}

void Entities::reinitialize() {
  using Type = EntityType;
  for (const EntityType type :
       {Type::solution, Type::surface, Type::exchange, Type::pure_phase, Type::ss_phase,
        Type::gas_phase, Type::kinetics, Type::reaction, Type::temperature}) {
    visit(type, [](auto& store) { store.clear(); });
  }
}

}  // namespace lumivo
