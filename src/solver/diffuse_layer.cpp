/*
 * Sizes the water of a surface's diffuse layers and works out the solutes held in them. Control
 * starts at initial_surface_water, which divides the water between the layers and the free
 * solution; the mole and element sums further down are built on those masses. The excess factors
 * stand in the `g` of each surface charge. link_solutes records in every solute where its factor
 * is kept, and calc_layer_moles then follows these links to get moles and derivatives, whereas
 * sum_diffuse_layer looks the factors up by charge and totals elements.
 */
#include "solver/diffuse_layer.h"

#include <algorithm>
#include <cmath>

#include "solver/electrostatics.h"
#include "solver/newton_steps.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

// At or below this amount dg per mole counts as 0, which also keeps a species without moles from
// dividing by zero.
constexpr double NEGLIGIBLE_MOLES = 1e-30;
constexpr double TWICE_F_SQUARED = 18621991084.5;  // (C/mol)^2

/// m, at ionic strength mu and tk (K).
double debye_length(double mu, double tk) {
  // LITERS_PER_M3 turns mu from moles per litre into moles per m3. The length falls with the root
  // of mu: a hundredfold ionic strength gives a tenth of it.
  return std::sqrt(PERMITTIVITY_R * tk / (mu * TWICE_F_SQUARED * LITERS_PER_M3));
}

/// m, of a cylindrical pore that holds `water` kg within `area` m2 of wall.
double pore_radius(double water, double area) { return 2 * water / (LITERS_PER_M3 * area); }

/// The share of the radius that the thickest allowed layer takes.
double max_relative_thickness(const Surface& surface) {
  // A layer of thickness t takes 1 - (1 - t/r)^2 of a pore's cross-section; this is t/r where that
  // share equals ddl_limit. A limit of 0.75 gives 1 - sqrt(0.25) = 0.5, half the radius.
  return 1 - std::sqrt(1 - surface.ddl_limit);
}

/// The layer's water when it comes on top of the free water of a solution.
double added_layer_water(Surface& surface, double free_water, double area) {
  // The free water fills the core of radius r - t while the wall area stays fixed, so with p =
  // pore_radius(free_water, area) the radius obeys (r - t)^2 = p r. The larger root is taken. With
  // t = 2 and p = 4.5, half_sum is 4.25 and r = 4.25 + 3.75 = 8.
  const double thickness = surface.thickness;
  const double half_sum = thickness + pore_radius(free_water, area) / 2;
  const double radius = half_sum + std::sqrt(half_sum * half_sum - thickness * thickness);
  if (thickness > radius * max_relative_thickness(surface)) {
    // Solves water / (water + free_water) = ddl_limit: at a limit of 0.8, 1 kg of free water gets
    // a layer of 4 kg. The limit has to stay below 1. The thickness is then cut to fit a pore that
    // holds both.
    const double water = surface.ddl_limit * free_water / (1 - surface.ddl_limit);
    surface.thickness = max_relative_thickness(surface) * pore_radius(free_water + water, area);
    return water;
  }
  // Water goes with the square of the radius. For r = 8 and t = 2 the ratio is 8/6, so the layer
  // holds 16/9 - 1 = 7/9 of the free water.
  const double widening = radius / (radius - thickness);
  return free_water * (widening * widening - 1);
}

/// The layer's water when it is taken from the bulk. Thickness and ionic strength chase each other,
/// so later passes are damped.
double shared_layer_water(System& sys, Surface& surface, double area) {
  const Model& model = sys.model;
  const double radius = pore_radius(model.mass_water_bulk_x, area);
  double fraction = surface.ddl_limit;
  if (surface.thickness > radius * max_relative_thickness(surface)) {
    // The cut is stored in the surface itself, so calc_layer_moles later reads the reduced
    // thickness. `fraction` keeps ddl_limit here, which is the share that this thickness stands
    // for.
    surface.thickness = radius * max_relative_thickness(surface);
  } else {
    // A layer a tenth of the radius thick leaves a core of 0.9 and takes 1 - 0.81 = 0.19 of the
    // bulk water.
    const double core = (radius - surface.thickness) / radius;
    fraction = 1 - core * core;
  }
  const int pass = sys.newton.g_iterations;
  if (pass < 6) return fraction * model.mass_water_bulk_x;
  // mass_water_surfaces_x must still hold the previous pass's result here. Going from 0.1 kg to a
  // computed 0.2 kg, passes 6 to 10 give 0.15 kg and later ones 0.12 kg.
  const double weight = pass <= 10 ? 0.5 : 0.2;
  return weight * fraction * model.mass_water_bulk_x + (1 - weight) * model.mass_water_surfaces_x;
}

void size_layers_by_debye_length(System& sys, Surface& surface, double area) {
  Model& model = sys.model;
  // Set afresh on each call, before the water is computed, because both ways of computing it read
  // the thickness and may cut it.
  surface.thickness = surface.debye_lengths * debye_length(model.mu_x, model.tk_x);
  model.mass_water_surfaces_x =
      sys.progress.state == State::initial_surface
          ? added_layer_water(surface, sys.use.solution.ptr->mass_water, area)
          : shared_layer_water(sys, surface, area);
  for_each_charge(model, [&](const Unknown& x, int) {
    x.surface_charge->mass_water = model.mass_water_surfaces_x * x.surface_charge->area() / area;
  });
}

void size_layers_by_thickness(Model& model, double thickness) {
  model.mass_water_surfaces_x = 0;
  for_each_charge(model, [&](const Unknown& x, int) {
    // Area times thickness is in m3, taken at 1 kg per litre: 100 m2 by 1e-8 m holds 1e-3 kg.
    // Unlike the sizing by Debye length, this applies no ddl_limit.
    x.surface_charge->mass_water = x.surface_charge->area() * thickness * LITERS_PER_M3;
    model.mass_water_surfaces_x += x.surface_charge->mass_water;
  });
}

// Needs a linked layer, so test `layer.charge` before calling.
const DiffuseLayerG& excess_of(const SpeciesDiffLayer& layer) {
  return layer.charge->g[layer.g_index];
}

void set_layer_moles(Species& s, double mass_water, double thickness) {
  const double enriched = s.moles * s.erm_ddl;
  const double dg_per_mole = s.moles > NEGLIGIBLE_MOLES ? s.dg / s.moles : 0;
  double in_layers = 0;
  s.dh2o_moles = 0;
  for (SpeciesDiffLayer& layer : s.diff_layer) {
    if (!layer.charge) continue;
    const double water_ratio = layer.charge->mass_water / mass_water;
    // The moles m (W + g W_aq) become moles times (g + W / W_aq). With 0.02 kg in the layer, 1 kg
    // of free water and g = 0.03, the share is 0.05. Free water of zero would break this.
    const double share = excess_of(layer).g + water_ratio;
    layer.g_moles = enriched * share;
    layer.dg_g_moles = layer.g_moles * dg_per_mole;
    layer.dx_moles = enriched * excess_of(layer).dg;
    // Negative because W / W_aq shrinks as the free water grows; with g held fixed this is the
    // derivative by the logarithm of W_aq.
    layer.dh2o_moles = -enriched * water_ratio;
    layer.drelated_moles = enriched * layer.charge->specific_area * thickness / mass_water;
    s.dh2o_moles += layer.dh2o_moles;
    in_layers += share;
  }
  s.total_g_moles = s.moles * (1 + in_layers);
  s.dg_total = s.total_g_moles * dg_per_mole;
}

void trace_layer_moles(Messages& msg, const Species& s) {
  const auto per_layer = [&](auto value) {
    for (const SpeciesDiffLayer& layer : s.diff_layer) {
      if (layer.charge) msg.report("\t%e", std::invoke(value, layer));
    }
  };
  msg.report("%s\t%e\t%e\n", s.name, s.moles, s.total_g_moles);
  msg.report("\tg\n");
  per_layer([](const SpeciesDiffLayer& layer) { return excess_of(layer).g; });
  msg.report("\n\tg_moles\n");
  per_layer(&SpeciesDiffLayer::g_moles);
  msg.report("\n\tdg\n");
  per_layer([](const SpeciesDiffLayer& layer) { return excess_of(layer).dg; });
  msg.report("\n\tdx_moles\n");
  per_layer(&SpeciesDiffLayer::dx_moles);
  msg.report("\n\tdh2o_moles\t%e\n", s.dh2o_moles);
  per_layer(&SpeciesDiffLayer::dh2o_moles);
  msg.report("\n");
}

}  // namespace

void initial_surface_water(System& sys) {
  Model& model = sys.model;
  Surface& surface = *sys.use.surface.ptr;
  double area = 0;
  for_each_charge(model, [&](const Unknown& x, int) { area += x.surface_charge->area(); });
  // Without any area the sharing by area would divide by zero, so that case goes by the given
  // thickness too.
  if (surface.debye_lengths > 0 && area > 0) {
    size_layers_by_debye_length(sys, surface, area);
  } else {
    size_layers_by_thickness(model, surface.thickness);
  }
  // Here the free water is the fixed amount and the bulk becomes the sum. Otherwise the bulk is
  // fixed and the layers draw on it: 1 kg with 0.1 kg in layers leaves 0.9 kg free. The test
  // relies on the order of the State values.
  if (surface.type == SurfaceType::cd_music || sys.progress.state <= State::initial_surface) {
    model.mass_water_bulk_x = model.mass_water_surfaces_x + model.mass_water_aq_x;
  } else {
    model.mass_water_aq_x = model.mass_water_bulk_x - model.mass_water_surfaces_x;
  }
}

void follow_related_surface_water(System& sys) {
  const Surface* surface = sys.use.surface.ptr;
  if (surface && surface->dl_type != DlType::none && surface->related_phases) {
    initial_surface_water(sys);
  }
}

// Needs a surface in use, sized water and linked solutes; a layer entry whose charge is null adds
// nothing.
void calc_layer_moles(System& sys) {
  for (Species* s : sys.model.s_x) {
    if (!s->is_solute()) continue;
    set_layer_moles(*s, sys.model.mass_water_aq_x, sys.use.surface.ptr->thickness);
    if (sys.knobs.debug_diffuse_layer) trace_layer_moles(sys.msg, *s);
  }
}

void extrapolate_excesses(SurfaceCharge& charge, double step) {
  // An enrichment is exponential in the potential, so its tangent soon gives a negative amount.
  constexpr double LEAST_SHARE_KEPT = 0.1;
  for (DiffuseLayerG& entry : charge.g) {
    // 1 + g is the enrichment, and one step may not take it below a tenth of its value. With g =
    // 1, dg = -2 and step = 1.5 the tangent gives -2, so g stops at 0.1 * 2 - 1 = -0.8 and dg
    // becomes -0.2. At g of -1 or less the tangent is followed without a floor.
    const double least = LEAST_SHARE_KEPT * (1 + entry.g) - 1;
    const bool overshoots = entry.g > -1 && entry.g + entry.dg * step < least;
    entry.g = overshoots ? least : entry.g + entry.dg * step;
    if (overshoots) entry.dg *= LEAST_SHARE_KEPT;
  }
}

// The result refers to shared storage in sys.newton, so the next call overwrites what an earlier
// caller still holds.
const std::vector<ChargeGroup>& sum_charge_groups(System& sys) {
  std::vector<ChargeGroup>& groups = sys.newton.charge_group;
  groups.assign(1, {});
  for (const Species* s : sys.model.s_x) {
    if (!s->is_solute()) continue;
    auto group = std::ranges::find_if(
        groups, [s](const ChargeGroup& known) { return equal(known.z, s->z, COEF_TOLERANCE); });
    // Growth can invalidate iterators, hence the one that insert returns is used from here on.
    if (group == groups.end()) group = groups.insert(group, {s->z});
    group->moles += s->moles;
    group->eq += s->z * s->moles * s->erm_ddl;
  }
  return groups;
}

void link_solutes(Model& model, SurfaceCharge& charge, int index) {
  for (Species* s : model.s_x) {
    if (!s->is_solute()) continue;
    SpeciesDiffLayer& layer = s->diff_layer[index];
    layer.charge = &charge;
    // The index is a position in charge.g, so link again once that vector is rebuilt in another
    // order. A charge without an entry falls back to entry 0.
    layer.g_index = g_index_of(charge, s->z).value_or(0);
  }
}

std::optional<int> g_index_of(const SurfaceCharge& charge, double z) {
  for (int i = 0; i < isize(charge.g); ++i) {
    if (equal(charge.g[i].charge, z, COEF_TOLERANCE)) return i;
  }
  return std::nullopt;
}

double surface_excess(const SurfaceCharge& charge, double z) {
  const std::optional<int> index = g_index_of(charge, z);
  return index ? charge.g[*index].g : 0;
}

double least_excess(double water_ratio, double tol) {
  constexpr double TRACE = 0.001;  // of the tolerance of the excesses
  // Adding the water ratio back leaves only the trace: for tol 1e-9 and a ratio of 0.01, g + ratio
  // is 1e-12.
  return TRACE * tol - water_ratio;
}

double layer_share(const SurfaceCharge& charge, double g, double mass_water_aq) {
  return std::max(charge.mass_water + g * mass_water_aq, 0.0);
}

bool excess_has_settled(const Knobs& knobs, double before, double now) {
  // The tolerance is relative for factors above 1 in size and absolute below. At 1e-8, a factor of
  // 50 may move by 5e-7 and one of 0.01 by 1e-8. A NaN counts as unsettled.
  return std::abs(now - before) <= knobs.convergence_tolerance * std::max(std::abs(now), 1.0);
}

void trace_excess_factors(Messages& msg, const SurfaceCharge& charge) {
  for (const DiffuseLayerG& entry : charge.g) {
    msg.report("\t%12f\t%12.4e\t%12.4e\n", entry.charge, entry.g, entry.dg);
  }
}

void sum_diffuse_layer(const System& sys, const SurfaceCharge& charge, EltList& totals) {
  const Model& model = sys.model;
  if (std::ranges::find(model.x, &charge, &Unknown::surface_charge) == model.x.end()) {
    sys.db.msg.fatal_msg("In sum_diffuse_layer, component not found, %s.", charge.name);
  }
  totals.clear();
  for (const Species* s : model.s_x) {
    if (!s->is_solute()) continue;
    const double g = surface_excess(charge, s->z);
    add_elt_list_merged(totals, s->elts,
                        under(s->lm) * layer_share(charge, g, model.mass_water_aq_x));
  }
  // The solutes' shares leave out the water itself, so it is added here, kg over gfw_water giving
  // moles.
  add_elt_list_merged(totals, sys.db.s_h2o->elts, charge.mass_water / model.gfw_water);
  elt_list_combine(totals);
}

}  // namespace lumivo
