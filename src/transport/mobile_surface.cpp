/*
 * Carries groups of mobile surface sites, with the charge they share, from cell to cell. A shift
 * rewrites the store directly: a cell loses its mobile groups and then gets those of its upstream
 * neighbour beside its own fixed ones, built in `part_` and swapped in. A mixing run instead reads
 * the store unchanged and adds gains and losses to copies in `staged_`, which `store_staged` swaps
 * in at the end. Both ways need surfaces of the same kind, or `add_group` ends in a fatal error.
 */
#include "transport/mobile_surface.h"

#include <cmath>
#include <utility>

#include "transport/mcd_geometry.h"
#include "transport/mcd_species.h"
#include "transport/surface_groups.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double MIN_MOVED_FRACTION = 1e-8;

bool is_fixed(const SurfaceComp& comp) { return !is_mobile(comp); }

/// Makes `surface` one of the same kind as `model` for a cell, as yet without sites.
void make_empty_like(const Store& store, const Surface& model, int cell, Surface& surface,
                     SurfaceSpares& spares) {
  spares.empty(surface);
  // `check_same_kind` compares the double layer settings and the related flags, so a surface that
  // started without them could be refused the sites of `model`.
  surface.only_counter_ions = model.only_counter_ions;
  surface.dl_type = model.dl_type;
  surface.type = model.type;
  surface.sites_units = model.sites_units;
  surface.thickness = model.thickness;
  surface.debye_lengths = model.debye_lengths;
  surface.ddl_viscosity = model.ddl_viscosity;
  surface.ddl_limit = model.ddl_limit;
  surface.related_phases = model.related_phases;
  surface.related_rate = model.related_rate;
  surface.transport = model.transport;
  surface.n_user = surface.n_user_end = cell;
  surface.description = Description("Surface defined in simulation %d.", store.progress.simulation);
  surface.new_def = false;
  surface.equilibrate = false;
  surface.n_solution = NO_SOLUTION;
}

/// Makes `part` the mobile or the fixed site types of a surface with their charges, for a cell.
void part_of(const Store& store, const Surface& source, bool (*select)(const SurfaceComp&),
             int cell, Surface& part, SurfaceSpares& spares) {
  make_empty_like(store, source, cell, part, spares);
  for_each_group(source, select, [&](const SurfaceComp& member) {
    // Charges are numbered anew within the part: if only the group with charge 1 of a source is
    // selected, it gets charge 0 here, and its sites must point there.
    const int group = isize(part.charge);
    surface_charge_duplicate(source.charge.at(member.charge), spares.add(part.charge));
    for (const SurfaceComp& comp : source.comps) {
      if (comp.charge != member.charge || !select(comp)) continue;
      spares.append(part.comps, comp).charge = group;
    }
  });
  part.transport = std::ranges::any_of(part.comps, is_mobile);
}

/// Only a surface with electrostatics can travel, though a program may give any other a `dw`.
bool travels(const Surface* surface) {
  return surface && surface->transport && surface->is_electrostatic();
}

void add_group(Messages& msg, Surface& sum, const Surface& source, const SurfaceComp& member,
               double fraction, double new_dw, SurfaceSpares& spares) {
  if (sum_surface_comp(msg, sum, 1, source, member, fraction, new_dw, spares)) return;
  msg.fatal_msg("Error in surface transport, stopping.");
}

/// The cross-section of the water between cells i and i + 1 over their distance, kg/m2.
double area_over_distance(const Column& column, const Cells& cells, int i) {
  // At a column end only the inner cell counts, and the path is half its length: 1 kg of water in
  // a cell of 0.1 m gives 1 / 0.1 / 0.05 = 200 kg/m2.
  if (column.is_boundary(i) || column.is_boundary(i + 1)) {
    const int cell = i == 0 ? 1 : i;
    const double length = column.row(cell).length;
    return cells.water(cell) / length / (length / 2);
  }
  const auto por = [&](int cell) { return porosity(column.row(cell)); };
  const auto bulk_area = [&](int cell) {
    return cells.water(cell) / (column.row(cell).length * por(cell));
  };
  // The smaller porosity limits the passage: bulk areas of 10 and 10 kg/m with porosities 0.2 and
  // 0.4 leave 2 kg/m, which over cells of 0.1 and 0.3 m gives 2 / 0.2 = 10 kg/m2.
  const double area = std::min(por(i), por(i + 1)) * (bulk_area(i) + bulk_area(i + 1)) / 2;
  return area / ((column.row(i).length + column.row(i + 1).length) / 2);
}

}  // namespace

void MobileSurfaces::transfer_mobile_surface(const Surface& source, int cell) {
  part_of(sys_, source, is_mobile, cell, part_, spares_);
  if (const Surface* resident = sys_.entities.surface.bsearch(cell)) {
    for_each_group(*resident, is_fixed, [&](const SurfaceComp& member) {
      add_group(sys_.msg, part_, *resident, member, 1, 0, spares_);
    });
  }
  // What the cell held becomes the next work surface.
  std::swap(sys_.entities.surface.slot(cell), part_);
}

void MobileSurfaces::remove_mobile_groups(int cell) {
  Surface* surface = sys_.entities.surface.bsearch(cell);
  if (!travels(surface)) return;
  part_of(sys_, *surface, is_fixed, cell, part_, spares_);
  if (part_.comps.empty()) {
    spares_.empty(*surface);
    return sys_.entities.surface.remove(cell);
  }
  // The sites tied to a phase or a rate may have been the mobile ones; stale flags would make
  // `check_same_kind` refuse a later mix.
  part_.related_phases =
      std::ranges::any_of(part_.comps, [](auto& comp) { return bool(comp.phase_name); });
  part_.related_rate =
      std::ranges::any_of(part_.comps, [](auto& comp) { return bool(comp.rate_name); });
  std::swap(*surface, part_);
}

void MobileSurfaces::shift() {
  const Column& column = sys_.column;
  EntityStore<Surface>& surfaces = sys_.entities.surface;

  // A flux boundary shows what has left the column; a constant one stays as it is.
  const bool forward = column.ishift == FlowDirection::forward;
  if ((forward ? column.bcon_last : column.bcon_first) == BoundaryCondition::flux) {
    const int outlet = forward ? column.count_cells + 1 : 0;
    // Read before the loop below, which strips cells of their mobile groups.
    const Surface* leaving = surfaces.bsearch(outflow_cell(column));
    if (!leaving) surfaces.remove(outlet);
    if (travels(leaving)) transfer_mobile_surface(*leaving, outlet);
  }
  for_each_shift(column, [&](int upstream, int cell) {
    // Stripped even if nothing arrives, or the old groups would stay behind. The downstream cell
    // must have taken them by then, so the order has to run from the outflow end.
    remove_mobile_groups(cell);
    const Surface* arriving = surfaces.bsearch(upstream);
    if (travels(arriving)) transfer_mobile_surface(*arriving, cell);
  });
}

void MobileSurfaces::surface_transport_run(const Mixing& mixing) {
  const Column& column = sys_.column;
  for_each_open_interface(column, [&](int i) {
    const double diffusion = area_over_distance(column, cells_, i) * mixing.t_mix;
    exchange(i, i + 1, {.mixing = mixing.factor[i], .diffusion = diffusion});
  });
  store_staged();
}

void MobileSurfaces::surface_stagnant_run(int mobile_cell, int nmix) {
  const Column& column = sys_.column;
  for_each_stagnant_pair(sys_, cells_, mobile_cell, nmix, [&](int cell, int partner, double water) {
    const double por = std::min(column.row(cell).por, column.row(partner).por);
    exchange(cell, partner, {.diffusion = por * stagnant_geometry(column, water)});
  });
  store_staged();
}

void MobileSurfaces::exchange(int a, int b, const Link& link) {
  const Column& column = sys_.column;
  if (std::min(column.row(a).por, column.row(b).por) < column.multi_Dpor_lim) return;
  move_groups(a, b, link);
  move_groups(b, a, link);
}

void MobileSurfaces::move_groups(int from, int to, const Link& link) {
  const Surface* source = sys_.entities.surface.bsearch(from);
  if (!travels(source)) return;
  // The whole run takes the temperature of the cell that was calculated last.
  const double k_t = diffusion_temperature_factor(sys_.model.tc_x, sys_.model.tk_x);
  for_each_group(*source, is_mobile, [&](const SurfaceComp& member) {
    const double diffusing = k_t * mean_pore_dw(member, from, to) * link.diffusion;
    // With 0.02 kg diffusing out of 1 kg and a dispersion share of 0.1, a share of 0.12 of the
    // group moves.
    const double fraction = diffusing / cells_.water(from) + link.mixing;
    // Written as a negation so that a NaN, as 0 / 0 gives for a cell without water, is skipped
    // too.
    if (!(fraction >= MIN_MOVED_FRACTION)) return;
    const double moved = std::min(fraction, MAX_MOVED_FRACTION);
    add_to_cell(to, *source, member, moved);
    // What one cell gains the other loses, both reckoned from the same source. `add_to_cell`
    // passes over a boundary, which so gives or takes without changing.
    add_to_cell(from, *source, member, -moved);
  });
}

double MobileSurfaces::mean_pore_dw(const SurfaceComp& member, int from, int to) const {
  const Column& column = sys_.column;
  const auto in_pores = [&](double dw, int cell) {
    return dw * std::pow(porosity(column.row(cell)), column.multi_Dn);
  };
  const double here = in_pores(member.dw, from);
  const Surface* other = sys_.entities.surface.bsearch(to);
  const int site = other ? find_site(*other, member) : -1;
  // Without a mobile counterpart in the other cell, the value here stands for both. Otherwise a
  // `dw` of 1e-9 in porosities 0.5 and 0.3, with `multi_Dn` 1, gives (5e-10 + 3e-10) / 2 = 4e-10.
  if (site < 0 || is_fixed(other->comps[site])) return here;
  return (here + in_pores(other->comps[site].dw, to)) / 2;
}

void MobileSurfaces::add_to_cell(int cell, const Surface& source, const SurfaceComp& member,
                                 double fraction) {
  if (sys_.column.is_boundary(cell)) return;
  staged_.resize(sys_.column.last_number() + 1);
  Staged& staged = staged_[cell];
  // The first move of a run into or out of a cell starts from a copy of its surface; later ones,
  // such as across its other interface, add to that copy.
  if (!std::exchange(staged.in_use, true)) {
    staged_cells_.push_back(cell);
    if (const Surface* own = sys_.entities.surface.bsearch(cell)) {
      spares_.copy(*own, staged.surface);
    } else {
      make_empty_like(sys_, source, cell, staged.surface, spares_);
    }
  }
  add_group(sys_.msg, staged.surface, source, member, fraction, member.dw, spares_);
}

void MobileSurfaces::store_staged() {
  for (const int cell : staged_cells_) {
    // A second swap would bring the former surface back, so a cell may be listed only once;
    // `in_use` sees to that.
    std::swap(sys_.entities.surface.slot(cell), staged_[cell].surface);
    staged_[cell].in_use = false;
  }
  staged_cells_.clear();
}

}  // namespace lumivo
