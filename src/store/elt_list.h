#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "util/messages.h"
#include "util/names.h"

namespace lumivo {

struct Master;

/// A chemical element or a valence state such as Fe(3). It lives as long as the run.
struct Element {
  Name name;
  Master* master = nullptr;   // of exactly this name; set by tidying
  Master* primary = nullptr;  // of the element part of the name; set by tidying
  double gfw = 0;             // g/mol
};

struct EltCoef {
  Element* element = nullptr;
  double coef = 0;
};

using EltList = std::vector<EltCoef>;

/// Appends the entries of `list`, each times `coef`.
inline void add_elt_list(EltList& sum, const EltList& list, double coef) {
  for (const EltCoef& entry : list) sum.push_back({entry.element, entry.coef * coef});
}

/// Adds the entries of `list`, each times `coef`, to the first entry of their element in `sum`,
/// and appends those of other elements. Followed by `elt_list_combine`, this gives the sums of
/// `add_elt_list` where `sum` has no element twice, without the room for every entry.
inline void add_elt_list_merged(EltList& sum, const EltList& list, double coef) {
  for (const EltCoef& entry : list) {
    const auto same = std::ranges::find(sum, entry.element, &EltCoef::element);
    if (same == sum.end()) {
      sum.push_back({entry.element, entry.coef * coef});
    } else {
      same->coef += entry.coef * coef;
    }
  }
}

/// Sorts by element name and merges the entries of one element. Sums of zero stay.
void elt_list_combine(EltList& list);

/// The coefficient of the first entry of that name, or 0.
double elt_list_coef(const EltList& list, std::string_view element_name);

void elt_list_print(Messages& msg, const EltList& list);

struct NameCoef {
  Name name;
  double coef = 0;
};

}  // namespace lumivo
