#pragma once

#include "store/entity_store.h"
#include "store/inverse.h"

namespace lumivo {

/// The most numbered entities that a run may hold, of all kinds together, and the most cells of a
/// column with its stagnant cells. A small water takes about 1 kB and a rich one a few, so this
/// keeps a run within a few GB, while each range and list is held to the same number on its own.
constexpr int MAX_ENTITIES = 1'000'000;

/// Every numbered definition and saved result.
struct Entities {
  Entities(Messages& msg, const int& simulation, const std::function<void()>& poll_interrupt);

  /// Calls `action` with the store of one kind; not at all for `unknown`.
  template <class Action>
  void visit(EntityType type, Action action) {
    switch (type) {
      case EntityType::solution: action(solution); break;
      case EntityType::reaction: action(irrev); break;
      case EntityType::exchange: action(exchange); break;
      case EntityType::surface: action(surface); break;
      case EntityType::gas_phase: action(gas_phase); break;
      case EntityType::pure_phase: action(pp_assemblage); break;
      case EntityType::ss_phase: action(s_s_assemblage); break;
      case EntityType::kinetics: action(kinetics); break;
      case EntityType::mix: action(mix); break;
      case EntityType::temperature: action(temperature); break;
      case EntityType::unknown: break;
    }
  }

  /// Copies the solution and every reactant of one number to another.
  void system_duplicate(int from, int to);
  /// Forgets all entities but the mixes and the inverse definitions.
  void reinitialize();
  /// The numbered entities of all kinds that are stored.
  long long count() const;

  /// The entities beyond those stored that the input of this simulation asks for, by ranges,
  /// COPY and SAVE; they are made as the simulation runs.
  long long booked = 0;

  EntityStore<Solution> solution;
  std::vector<Solution>
      unnumbered_solutions;  // rows of SOLUTION_SPREAD, until tidying numbers them
  EntityStore<PpAssemblage> pp_assemblage;
  EntityStore<Exchange> exchange;
  EntityStore<Surface> surface;
  EntityStore<GasPhase> gas_phase;
  EntityStore<SSAssemblage> s_s_assemblage;
  EntityStore<Kinetics> kinetics;
  EntityStore<Mix> mix;
  EntityStore<Irrev> irrev;
  EntityStore<Temperature> temperature;
  InverseStore inverse;
};

/// The entity of one kind that the next calculation uses.
template <class T>
struct Used {
  bool in = false;
  int n_user = 0;
  T* ptr = nullptr;  // null until resolved
};

/// The entity if the calculation uses one of its kind, else null.
template <class T>
T* in_use(const Used<T>& used) {
  return used.in ? used.ptr : nullptr;
}

struct UseRecord {
  Used<Solution> solution;
  Used<PpAssemblage> pp_assemblage;
  Used<Mix> mix;
  int n_mix_user_orig = 0;  // the number of the mix that reports show
  Used<Irrev> irrev;
  Used<Exchange> exchange;
  Used<Kinetics> kinetics;
  Used<Surface> surface;
  Used<Temperature> temperature;
  Used<Inverse> inverse;
  Used<GasPhase> gas_phase;
  Used<SSAssemblage> s_s_assemblage;
  bool trans_in = false;
  bool advect_in = false;
};

/// The user numbers under which the result of one kind is saved.
struct SaveRange {
  bool in = false;
  int first = 0;
  int last = 0;
};

struct SaveRecord {
  SaveRange solution;
  SaveRange irrev;
  SaveRange pp_assemblage;
  SaveRange exchange;
  SaveRange kinetics;
  SaveRange surface;
  SaveRange gas_phase;
  SaveRange s_s_assemblage;
};

}  // namespace lumivo
