#include "transport/mobile_surface.h"

#include <cmath>
#include <map>

#include "transport/mcd_geometry.h"
#include "transport/mcd_species.h"
#include "transport/surface_groups.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double MIN_MOVED_FRACTION = 1e-8;

bool is_fixed(const SurfaceComp& comp) { return !is_mobile(comp); }

/// A surface of the same kind as `model` for a cell, as yet without sites.
Surface empty_like(const Store& store, const Surface& model, int cell) {
  Surface surface = model;
  surface.comps.clear();
  surface.charge.clear();
  surface.n_user = surface.n_user_end = cell;
  surface.description = Description("Surface defined in simulation %d.", store.progress.simulation);
  surface.new_def = false;
  surface.equilibrate = false;
  surface.n_solution = NO_SOLUTION;
  return surface;
}

/// The mobile or the fixed site types of a surface with their charges, for a cell.
Surface part_of(const Store& store, const Surface& source, bool (*select)(const SurfaceComp&),
                int cell) {
  Surface part = empty_like(store, source, cell);
  for_each_group(source, select, [&](const SurfaceComp& member) {
    const int group = isize(part.charge);
    part.charge.push_back(surface_charge_duplicate(source.charge.at(member.charge)));
    for (const SurfaceComp& comp : source.comps) {
      if (comp.charge == member.charge && select(comp))
        part.comps.emplace_back(comp).charge = group;
    }
  });
  part.transport = std::ranges::any_of(part.comps, is_mobile);
  return part;
}

/// Only a surface with electrostatics can travel, though a program may give any other a `dw`.
bool travels(const Surface* surface) {
  return surface && surface->transport && surface->is_electrostatic();
}

/// The surface of a cell becomes the mobile groups of `source` and its own fixed ones.
bool transfer_mobile_surface(Store& store, const Surface& source, int cell) {
  Surface arrived = part_of(store, source, is_mobile, cell);
  bool ok = true;
  if (const Surface* resident = store.entities.surface.bsearch(cell)) {
    for_each_group(*resident, is_fixed, [&](const SurfaceComp& member) {
      ok = ok && sum_surface_comp(store.msg, arrived, 1, *resident, member, 1, 0);
    });
  }
  if (ok) store.entities.surface.slot(cell) = std::move(arrived);
  return ok;
}

void remove_mobile_groups(Store& store, int cell) {
  Surface* surface = store.entities.surface.bsearch(cell);
  if (!travels(surface)) return;
  Surface fixed = part_of(store, *surface, is_fixed, cell);
  if (fixed.comps.empty()) return store.entities.surface.remove(cell);
  fixed.related_phases =
      std::ranges::any_of(fixed.comps, [](auto& comp) { return bool(comp.phase_name); });
  fixed.related_rate =
      std::ranges::any_of(fixed.comps, [](auto& comp) { return bool(comp.rate_name); });
  *surface = std::move(fixed);
}

/// What joins two cells.
struct Link {
  double mixing = 0;     // the share that dispersion moves
  double diffusion = 0;  // kg s/m2; times a pore diffusion coefficient, the water that diffuses
};

/// One run of exchanges between cells. Every move is reckoned from the surfaces as they were before
/// the run, so the changed ones wait here until it has ended.
class SurfaceExchange {
 public:
  SurfaceExchange(System& sys, const Cells& cells)
      : sys_(sys),
        cells_(cells),
        k_t_(diffusion_temperature_factor(sys.model.tc_x, sys.model.tk_x)) {}

  void exchange(int a, int b, const Link& link) {
    const Column& column = sys_.column;
    if (std::min(column.row(a).por, column.row(b).por) < column.multi_Dpor_lim) return;
    move_groups(a, b, link);
    move_groups(b, a, link);
  }

  bool finish() {
    if (!ok_) return false;
    for (auto& [cell, surface] : changed_) sys_.entities.surface.slot(cell) = std::move(surface);
    return true;
  }

 private:
  void move_groups(int from, int to, const Link& link) {
    const Surface* source = sys_.entities.surface.bsearch(from);
    if (!travels(source)) return;
    for_each_group(*source, is_mobile, [&](const SurfaceComp& member) {
      const double diffusing = k_t_ * mean_pore_dw(member, from, to) * link.diffusion;
      const double fraction = diffusing / cells_.water(from) + link.mixing;
      if (!(fraction >= MIN_MOVED_FRACTION)) return;
      const double moved = std::min(fraction, MAX_MOVED_FRACTION);
      add(to, *source, member, moved);
      add(from, *source, member, -moved);
    });
  }

  double mean_pore_dw(const SurfaceComp& member, int from, int to) const {
    const Column& column = sys_.column;
    const auto in_pores = [&](double dw, int cell) {
      return dw * std::pow(std::max(column.row(cell).por, MIN_POROSITY), column.multi_Dn);
    };
    const double here = in_pores(member.dw, from);
    const Surface* other = sys_.entities.surface.bsearch(to);
    const int site = other ? find_site(*other, member) : -1;
    if (site < 0 || is_fixed(other->comps[site])) return here;
    return (here + in_pores(other->comps[site].dw, to)) / 2;
  }

  void add(int cell, const Surface& source, const SurfaceComp& member, double fraction) {
    if (!ok_ || sys_.column.is_boundary(cell)) return;
    const auto [entry, is_new] = changed_.try_emplace(cell);
    if (is_new) {
      const Surface* own = sys_.entities.surface.bsearch(cell);
      entry->second = own ? *own : empty_like(sys_, source, cell);
    }
    ok_ = sum_surface_comp(sys_.msg, entry->second, 1, source, member, fraction, member.dw);
  }

  System& sys_;
  const Cells& cells_;
  double k_t_;
  std::map<int, Surface> changed_;
  bool ok_ = true;
};

/// The cross-section of the water between cells i and i + 1 over their distance, kg/m2.
double area_over_distance(const Column& column, const Cells& cells, int i) {
  if (column.is_boundary(i) || column.is_boundary(i + 1)) {
    const int cell = i == 0 ? 1 : i;
    const double length = column.row(cell).length;
    return cells.water(cell) / length / (length / 2);
  }
  const auto por = [&](int cell) { return std::max(column.row(cell).por, MIN_POROSITY); };
  const auto bulk_area = [&](int cell) {
    return cells.water(cell) / (column.row(cell).length * por(cell));
  };
  const double area = std::min(por(i), por(i + 1)) * (bulk_area(i) + bulk_area(i + 1)) / 2;
  return area / ((column.row(i).length + column.row(i + 1).length) / 2);
}

}  // namespace

bool shift_mobile_surfaces(Store& store) {
  const Column& column = store.column;
  EntityStore<Surface>& surfaces = store.entities.surface;
  const int step = static_cast<int>(column.ishift);
  const int inflow = step > 0 ? 1 : column.count_cells;
  const int outflow = step > 0 ? column.count_cells : 1;

  // A flux boundary shows what has left the column; a constant one stays as it is.
  if ((step > 0 ? column.bcon_last : column.bcon_first) == BoundaryCondition::flux) {
    const Surface* leaving = surfaces.bsearch(outflow);
    if (!leaving) surfaces.remove(outflow + step);
    if (travels(leaving) && !transfer_mobile_surface(store, *leaving, outflow + step)) return false;
  }
  for (int cell = outflow; cell != inflow - step; cell -= step) {
    remove_mobile_groups(store, cell);
    const Surface* upstream = surfaces.bsearch(cell - step);
    if (travels(upstream) && !transfer_mobile_surface(store, *upstream, cell)) return false;
  }
  return true;
}

bool surface_transport_run(System& sys, const Cells& cells, const Mixing& mixing) {
  const Column& column = sys.column;
  SurfaceExchange run(sys, cells);
  const int last = column.constant_last() ? column.count_cells : column.count_cells - 1;
  for (int i = column.constant_first() ? 0 : 1; i <= last; ++i) {
    run.exchange(i, i + 1,
                 {.mixing = mixing.factor[i],
                  .diffusion = area_over_distance(column, cells, i) * mixing.t_mix});
  }
  return run.finish();
}

bool surface_stagnant_run(System& sys, const Cells& cells, int mobile_cell) {
  const Column& column = sys.column;
  SurfaceExchange run(sys, cells);
  for_each_stagnant_pair(sys, cells, mobile_cell, [&](int cell, int partner, double fraction) {
    const double por = std::min(column.row(cell).por, column.row(partner).por);
    run.exchange(cell, partner, {.diffusion = por * stagnant_geometry(column, fraction)});
  });
  return run.finish();
}

}  // namespace lumivo
