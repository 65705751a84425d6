#pragma once

#include <algorithm>

#include "store/store.h"

// A group is the set of site types that share one charge: Hfo_w and Hfo_s of Hfo. Sites move
// between cells, and between surfaces, only as whole groups.
namespace lumivo {

/// The most of a group that moves at once; the rest keeps the group defined where it was.
constexpr double MAX_MOVED_FRACTION = 0.99999999;

/// The `n_solution` of a surface that transport has put together.
constexpr int NO_SOLUTION = -99;

inline bool is_mobile(const SurfaceComp& comp) { return comp.dw > 0; }

/// A saved surface without electrostatics has no charge records, so a group is known by its name.
inline std::string_view group_of(const SurfaceComp& comp) {
  return surface_name_of(comp.master ? comp.master->element->name : comp.formula);
}

/// Calls `action` with the first site type of each group of those that `select` accepts.
template <class Select, class Action>
void for_each_group(const Surface& surface, Select select, Action action) {
  for (auto comp = surface.comps.begin(); comp != surface.comps.end(); ++comp) {
    const auto of_group = [&](const SurfaceComp& other) {
      return group_of(other) == group_of(*comp) && select(other);
    };
    if (select(*comp) && std::none_of(surface.comps.begin(), comp, of_group)) action(*comp);
  }
}

/// The position of the same site type in another surface, or -1.
int find_site(const Surface& surface, const SurfaceComp& comp);

/// Makes `sum` f_sum times itself plus f_source times the group of `member` in `source`, whose
/// sites get the diffusion coefficient `new_dw`. Surfaces of different kinds are an input error,
/// which leaves `sum` as it was and answers false. `source` must be another record than `sum`.
bool sum_surface_comp(Messages& msg, Surface& sum, double f_sum, const Surface& source,
                      const SurfaceComp& member, double f_source, double new_dw);

/// Carries out one CHANGE_SURF: a fraction of a group becomes part of another group.
void reformat_surf(Store& store, const ChangeSurfRequest& request);

}  // namespace lumivo
