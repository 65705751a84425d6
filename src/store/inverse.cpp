/*
 * Keeps inverse definitions in a vector searched by `n_user`; `define` keeps the numbers unique by
 * removing before it appends.
 */
#include "store/inverse.h"

#include <algorithm>

#include "util/text.h"

namespace lumivo {

bool inverse_isotope_compare(const InverseIsotope& a, const InverseIsotope& b) {
  const int order = strcmp_nocase(a.elt_name, b.elt_name);
  return order != 0 ? order < 0 : a.isotope_number < b.isotope_number;
}

// The reference, like a pointer from `search`, is good only until the vector is next changed:
// adding may reallocate it, removing and sorting move its elements.
Inverse& InverseStore::define(int n_user) {
  remove(n_user);
  Inverse& definition = definitions_.emplace_back();
  definition.n_user = n_user;
  return definition;
}

Inverse* InverseStore::search(int n_user) {
  const auto found = std::ranges::find(definitions_, n_user, &Inverse::n_user);
  return found == definitions_.end() ? nullptr : &*found;
}

void InverseStore::remove(int n_user) {
  std::erase_if(definitions_, [=](const Inverse& inverse) { return inverse.n_user == n_user; });
}

void InverseStore::sort() { std::ranges::sort(definitions_, {}, &Inverse::n_user); }

}  // namespace lumivo
