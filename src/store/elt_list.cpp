/*
 * Merges, queries and prints lists of elements with coefficients.
 */
#include "store/elt_list.h"

#include <algorithm>

namespace lumivo {

void elt_list_combine(EltList& list) {
  // Insertion keeps the order of each element's entries, and so the rounding of their sum.
  auto kept_end = list.begin();
  // Taken by value, as shifting kept entries may overwrite its own place. Fe 1, O 2, Fe 3 becomes
  // Fe 4, O 2.
  for (const EltCoef entry : list) {
    const auto same = std::find_if(
        list.begin(), kept_end, [&](const EltCoef& kept) { return kept.element == entry.element; });
    if (same != kept_end) {
      same->coef += entry.coef;
      continue;
    }
    auto place = kept_end++;
    for (; place != list.begin() && entry.element->name.view() < place[-1].element->name.view();
         --place) {
      *place = place[-1];
    }
    *place = entry;
  }
  // Each merge leaves the kept part one shorter than what was read; the tail holds only leftovers.
  list.erase(kept_end, list.end());
}

double elt_list_coef(const EltList& list, std::string_view element_name) {
  for (const EltCoef& entry : list) {
    if (entry.element->name == element_name) return entry.coef;
  }
  return 0;
}

void elt_list_print(Messages& msg, const EltList& list) {
  msg.report("Elt_list\n");
  for (const EltCoef& entry : list) msg.report("\t%s\t%e\n", entry.element->name, entry.coef);
}

}  // namespace lumivo
