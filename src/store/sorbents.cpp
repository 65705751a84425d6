/*
 * Copies surface charge records and orders sorption sites.
 */
#include "store/sorbents.h"

#include "util/text.h"

namespace lumivo {

void surface_charge_duplicate(const SurfaceCharge& charge, SurfaceCharge& copy) {
  copy = charge;
  copy.g.clear();
}

bool site_comp_compare(const SiteComp& a, const SiteComp& b) {
  const auto element = [](const SiteComp& comp) {
    // Components without a master compare under an empty name, so null is never dereferenced.
    return comp.master ? comp.master->element->name : Name();
  };
  return less_nocase(element(a), element(b));
}

}  // namespace lumivo
