#pragma once

#include <algorithm>
#include <vector>

#include "input/options.h"
#include "input/values.h"

namespace lumivo {

/// Reads "[n[-m]] [description]" from the cursor. Without a number the entity is number 1.
Entity read_number_description(Reader& reader);

/// The first entity of its kind that a simulation defines is the one that it uses.
template <class T>
void use_if_first(Used<T>& used, int n_user) {
  if (used.in) return;
  used.in = true;
  used.n_user = n_user;
}

/// Books the numbers of an entity that has just been stored; a range that the run cannot hold
/// shrinks to the entity's own number.
template <class T>
T& book_range(Reader& reader, const EntityStore<T>& entities, T& entity) {
  if (!book_numbers(reader, entities, entity.n_user, entity.n_user_end)) {
    entity.n_user_end = entity.n_user;
  }
  return entity;
}

/// The entity that the keyword line announces, new or in place of the one of that number.
template <class T>
T& define_entity(Reader& reader, EntityStore<T>& entities, Used<T>& used) {
  const Entity header = read_number_description(reader);
  use_if_first(used, header.n_user);
  return book_range(reader, entities,
                    entities.init(header.n_user, header.n_user_end, header.description));
}

/// The option that names the solution with which an entity (`what`, in the message) equilibrates.
template <class T>
Action equilibrate_option(T& entity, const char* what) {
  return [&entity, what](Reader& reader) {
    const std::optional<double> number = find_number(reader);
    if (const std::optional<int> n_solution = number ? whole_number(*number) : std::nullopt) {
      entity.n_solution = *n_solution;
      entity.equilibrate = true;
    } else {
      reader.line_error("Expected a solution number with which to equilibrate %s.", what);
    }
  };
}

/// Reports a phase that a mixture names twice, and which would count twice in its sum of fractions.
template <class Comp>
void check_distinct(Reader& reader, const std::vector<Comp>& comps, std::string_view mixture) {
  std::vector<std::string_view> names;
  names.reserve(comps.size());
  for (const Comp& comp : comps) names.push_back(comp.name);
  std::ranges::sort(names, less_nocase);
  const auto twice = std::ranges::adjacent_find(names, equal_nocase);
  if (twice != names.end()) reader.error("%s is listed more than once in %s.", *twice, mixture);
}

}  // namespace lumivo
