/*
 * Sets up one store per kind of entity and runs whole-system operations over them, picking most
 * stores by type through `visit`.
 */
#include "store/entities.h"

namespace lumivo {

Entities::Entities(Messages& msg, const int& simulation,
                   const std::function<void()>& poll_interrupt)
    : solution(msg, simulation, poll_interrupt),
      pp_assemblage(msg, simulation, poll_interrupt),
      exchange(msg, simulation, poll_interrupt),
      surface(msg, simulation, poll_interrupt),
      gas_phase(msg, simulation, poll_interrupt),
      s_s_assemblage(msg, simulation, poll_interrupt),
      kinetics(msg, simulation, poll_interrupt),
      mix(msg, simulation, poll_interrupt),
      irrev(msg, simulation, poll_interrupt),
      temperature(msg, simulation, poll_interrupt) {}

void Entities::system_duplicate(int from, int to) {
  // `search` reports a missing solution as an error, whereas `bsearch` below passes silently over
  // a reactant that the system lacks. Mixes, reactions and temperatures are not copied.
  if (solution.search(from)) solution.duplicate(from, to);
  using Type = EntityType;
  for (const EntityType type : {Type::pure_phase, Type::exchange, Type::surface, Type::gas_phase,
                                Type::kinetics, Type::ss_phase}) {
    visit(type, [=](auto& store) {
      if (store.bsearch(from)) store.duplicate(from, to);
    });
  }
}

long long Entities::count() const {
  // Rows still waiting for a number are included; inverse definitions are not.
  return std::ssize(unnumbered_solutions) + std::ssize(solution) + std::ssize(pp_assemblage) +
         std::ssize(exchange) + std::ssize(surface) + std::ssize(gas_phase) +
         std::ssize(s_s_assemblage) + std::ssize(kinetics) + std::ssize(mix) + std::ssize(irrev) +
         std::ssize(temperature);
}

void Entities::reinitialize() {
  using Type = EntityType;
  for (const EntityType type :
       {Type::solution, Type::surface, Type::exchange, Type::pure_phase, Type::ss_phase,
        Type::gas_phase, Type::kinetics, Type::reaction, Type::temperature}) {
    // The lambda has to be generic, since `visit` passes stores of different types.
    visit(type, [](auto& store) { store.clear(); });
  }
}

}  // namespace lumivo
