#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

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

/// Site types and charges taken out of surfaces, kept so that those added later reuse the room of
/// their lists: a column moves the same few records from cell to cell at every shift.
class SurfaceSpares {
 public:
  /// Appends a record to be overwritten: a spare when there is one, else a new one.
  template <class T>
  T& add(std::vector<T>& list) {
    std::vector<T>& spares = of<T>();
    if (spares.empty()) return list.emplace_back();
    T& added = list.emplace_back(std::move(spares.back()));
    spares.pop_back();
    return added;
  }

  /// Appends a copy of `record`, which must not lie in `list`.
  template <class T>
  T& append(std::vector<T>& list, const T& record) {
    return add(list) = record;
  }

  /// Takes the records past the first `size` out of `list`. They come back in their order, so that
  /// a surface built again in the same order finds each list in a record that held it before.
  template <class T>
  void keep_first(std::vector<T>& list, std::size_t size) {
    if (list.size() <= size) return;
    std::vector<T>& spares = of<T>();
    for (auto record = list.rbegin(); record != list.rend() - static_cast<std::ptrdiff_t>(size);
         ++record) {
      spares.push_back(std::move(*record));
    }
    list.resize(size);
  }

  template <class T>
  void resize(std::vector<T>& list, std::size_t size) {
    keep_first(list, size);
    while (list.size() < size) add(list);
  }

  /// Takes all the sites and charges out of a surface.
  void empty(Surface& surface) {
    keep_first(surface.comps, 0);
    keep_first(surface.charge, 0);
  }

  /// Makes `target` a copy of `source`, another record, with the room of the records it had.
  void copy(const Surface& source, Surface& target) {
    resize(target.comps, source.comps.size());
    resize(target.charge, source.charge.size());
    target = source;
  }

 private:
  template <class T>
  std::vector<T>& of() {
    if constexpr (std::is_same_v<T, SurfaceComp>) {
      return comps_;
    } else {
      return charges_;
    }
  }

  std::vector<SurfaceComp> comps_;
  std::vector<SurfaceCharge> charges_;
};

/// The position of the same site type in another surface, or -1.
int find_site(const Surface& surface, const SurfaceComp& comp);

/// Makes `sum` f_sum times itself plus f_source times the group of `member` in `source`, whose
/// sites get the diffusion coefficient `new_dw`. Surfaces of different kinds are an input error,
/// which leaves `sum` as it was and answers false. `source` must be another record than `sum`.
/// The sites and the charge that `sum` gains are taken from `spares`.
bool sum_surface_comp(Messages& msg, Surface& sum, double f_sum, const Surface& source,
                      const SurfaceComp& member, double f_source, double new_dw,
                      SurfaceSpares& spares);

/// Carries out one CHANGE_SURF: a fraction of a group becomes part of another group.
void reformat_surf(Store& store, const ChangeSurfRequest& request);

}  // namespace lumivo
