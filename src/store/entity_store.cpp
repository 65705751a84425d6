/*
 * Implements the numbered stores once, as templates, with the differences between kinds held in a
 * table of texts and in `mark_as_copy` overloads. Copies go through `copy`, which assigns the
 * source, then renumbers, redescribes and marks the result; `shift` repeats those steps after a
 * swap. A missing source is fatal for a solution, where other kinds report an input error and
 * return. A new kind needs its own texts and an instantiation at the end.
 */
#include "store/entity_store.h"

#include <iterator>
#include <type_traits>

namespace lumivo {
namespace {

/// The texts that differ between the kinds of entity.
struct EntityTexts {
  const char* not_found;
  const char* null_source;
  const char* copy_description;  // null: a copy keeps the description of its source
  // Differs from the copy text for `Irrev` alone: a duplicate there reads "Irreversible reaction
  // defined", a plain copy "Reaction defined".
  const char* duplicate_description = copy_description;
};

template <class T>
constexpr EntityTexts TEXTS = {};
template <>
constexpr EntityTexts TEXTS<Solution> = {"Solution %d not found.", "Solution pointer is NULL.",
                                         nullptr};
template <>
constexpr EntityTexts TEXTS<Exchange> = {"Exchange %d not found.", "Exchange ptr is NULL",
                                         "Exchanger defined in simulation %d."};
template <>
constexpr EntityTexts TEXTS<Surface> = {"Surface %d not found.", "Surface pointer is NULL.",
                                        "Surface defined in simulation %d."};
template <>
constexpr EntityTexts TEXTS<GasPhase> = {"Gas_Phase %d not found.", "Gas_Phase pointer is NULL.",
                                         "Gas defined in simulation %d."};
template <>
constexpr EntityTexts TEXTS<Kinetics> = {"Kinetics %d not found.", "Kinetics pointer is NULL.",
                                         "Kinetics defined in simulation %d."};
template <>
constexpr EntityTexts TEXTS<PpAssemblage> = {"Pp_Assemblage %d not found.",
                                             "Pp_Assemblage pointer is NULL.",
                                             "Pp_Assemblage defined in simulation %d."};
template <>
constexpr EntityTexts TEXTS<SSAssemblage> = {"S_S_Assemblage %d not found.",
                                             "S_S_Assemblage pointer is NULL.",
                                             "S_S_Assemblage defined in simulation %d."};
template <>
constexpr EntityTexts TEXTS<Mix> = {"Mix %d not found.", "Mix pointer is NULL.",
                                    "Mix defined in simulation %d."};
template <>
constexpr EntityTexts TEXTS<Irrev> = {
    "Irreversible reaction %d not found.", "Reaction pointer is NULL.",
    "Reaction defined in simulation %d.", "Irreversible reaction defined in simulation %d."};
template <>
constexpr EntityTexts TEXTS<Temperature> = {"Temperature %d not found.",
                                            "Temperature pointer is NULL.",
                                            "Temperature defined in simulation %d."};

/// Nothing can be calculated without its solution, so a missing one ends the stage.
template <class T>
constexpr bool ABSENCE_IS_FATAL = std::is_same_v<T, Solution>;

// What a copy does not inherit.
void mark_as_copy(Entity& /*entity*/) {}
void mark_as_copy(GasPhase& gas_phase) { gas_phase.new_def = false; }
void mark_as_copy(SSAssemblage& assemblage) { assemblage.new_def = false; }

// A copy takes over the composition as it stands, so it neither asks to be equilibrated nor names
// a solution for that.
void mark_as_copy(Exchange& exchange) {
  exchange.equilibrate = false;
  exchange.n_solution = NO_SOLUTION_OF_EXCHANGE;
}

void mark_as_copy(Surface& surface) {
  surface.equilibrate = false;
  surface.n_solution = NO_SOLUTION_OF_SURFACE;
  // A surface that is not electrostatic hands on no charges, and the loop then has nothing to do.
  if (!surface.is_electrostatic()) surface.charge.clear();
  for (SurfaceCharge& charge : surface.charge) charge.g.clear();
}

}  // namespace

template <class T>
T* EntityStore<T>::search(int n_user) {
  T* found = bsearch(n_user);
  // Unlike `bsearch` this reports a miss, but it still returns null, which the caller has to
  // handle.
  if (!found) msg_.error_msg(RuntimeFormat{TEXTS<T>.not_found}, n_user);
  return found;
}

template <class T>
T& EntityStore<T>::init(int n_user, int n_user_end, Description description) {
  // Assigning a fresh `T` drops whatever the number held before; `slot` below keeps it and sets
  // only the numbers.
  T& record = records_[n_user] = T();
  record.n_user = n_user;
  record.n_user_end = n_user_end;
  record.description = description;
  return record;
}

template <class T>
T& EntityStore<T>::slot(int n_user) {
  T& record = records_[n_user];
  record.n_user = record.n_user_end = n_user;
  return record;
}

template <class T>
void EntityStore<T>::copy(const T& source, T& target, int n_user) const {
  target = source;
  // Has to follow the assignment, which brought in the source's number and range; the copy stands
  // for one number only.
  target.n_user = target.n_user_end = n_user;
  if (TEXTS<T>.copy_description) target.description = {TEXTS<T>.copy_description, simulation_};
  mark_as_copy(target);
}

template <class T>
T EntityStore<T>::replicate(const T& source, int n_user) const {
  T replica;
  copy(source, replica, n_user);
  return replica;
}

template <class T>
T* EntityStore<T>::ptr_to_user(const T* source, int n_user) {
  if (!source) {
    if (ABSENCE_IS_FATAL<T>) msg_.fatal_msg("%s", TEXTS<T>.null_source);
    msg_.input_error_msg("%s", TEXTS<T>.null_source);
    return nullptr;
  }
  // The source may lie in this same store, so adding an entry must not move existing ones.
  T& target = records_[n_user];
  // A source already stored under this number is returned as it is; copying it onto itself could
  // still change its description and flags.
  if (&target != source) copy(*source, target, n_user);
  return &target;
}

template <class T>
bool EntityStore<T>::duplicate(int from, int to) {
  // Succeeds without looking, so true does not prove that the entity exists.
  if (from == to) return true;
  const T* source = bsearch(from);
  if (!source) {
    msg_.input_error_msg(RuntimeFormat{TEXTS<T>.not_found}, from);
    if (ABSENCE_IS_FATAL<T>) msg_.fatal_msg(RuntimeFormat{TEXTS<T>.not_found}, from);
    return false;
  }
  T& target = *ptr_to_user(source, to);
  if (const char* text = TEXTS<T>.duplicate_description) target.description = {text, simulation_};
  return true;
}

template <class T>
bool EntityStore<T>::shift(int from, int to) {
  T* source = bsearch(from);
  // `duplicate` settles both cases: equal numbers need no work, and otherwise the missing source
  // is reported there.
  if (!source || from == to) return duplicate(from, to);
  T& target = records_[to];
  // Swapping avoids copying the content but leaves under `from` what `to` held, or a default
  // entity if `to` was new.
  std::swap(target, *source);
  target.n_user = target.n_user_end = to;
  if (TEXTS<T>.copy_description) target.description = {TEXTS<T>.copy_description, simulation_};
  mark_as_copy(target);
  if (const char* text = TEXTS<T>.duplicate_description) target.description = {text, simulation_};
  return true;
}

template <class T>
void EntityStore<T>::duplicate_range(int first, int last) {
  constexpr int COPIES_PER_POLL = 64;
  // Testing before the increment keeps `to` from passing `last`: 1 to 4 fills 2, 3 and 4, and a
  // reversed range fills none. A missing source ends the loop after one report.
  for (int to = first; to < last;) {
    if (!duplicate(first, ++to)) return;
    if (to % COPIES_PER_POLL == 0) poll_interrupt_();
  }
}

template <class T>
T& EntityStore<T>::copy_to_last(std::size_t position, int n_user) {
  const auto source = std::next(records_.begin(), static_cast<std::ptrdiff_t>(position));
  return *ptr_to_user(&source->second, n_user);
}

template <class T>
void EntityStore<T>::remove_at(std::size_t position) {
  if (position >= records_.size()) return;
  records_.erase(std::next(records_.begin(), static_cast<std::ptrdiff_t>(position)));
}

// The member templates are defined only here, so other code can link only to the kinds
// instantiated below.
template class EntityStore<Solution>;
template class EntityStore<PpAssemblage>;
template class EntityStore<Exchange>;
template class EntityStore<Surface>;
template class EntityStore<GasPhase>;
template class EntityStore<SSAssemblage>;
template class EntityStore<Kinetics>;
template class EntityStore<Mix>;
template class EntityStore<Irrev>;
template class EntityStore<Temperature>;

}  // namespace lumivo
