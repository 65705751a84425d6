/*
 * Answers questions about a solved system: totals per kilogram of water, moles held by a surface,
 * and the potentials, charges and contents of its layers. A name is first resolved against the
 * database or the species in the model, and the resolved source can then be evaluated repeatedly
 * without another search. Surface queries start from an unknown of the model, which gives the
 * surface's name or its charge data. A query that finds nothing to answer from yields 0, so a
 * caller can't tell absence from a true zero.
 */
#include <algorithm>
#include <array>

#include "prep/redox.h"
#include "solver/diffuse_layer.h"
#include "solver/electrostatics.h"
#include "solver/queries.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// Moles of a master; of an element with valence states, the sum of those.
double master_moles(const Database& db, const Master& master) {
  // An element split into valence states is summed over them instead of being read from its own
  // total.
  if (!has_valence_states(master)) return master.total;
  double moles = 0;
  for (const Master* state : valence_states(db, master)) moles += state->total;
  return moles;
}

// Without a name the first unknown of that type answers, so with several surfaces the result
// depends on the order of the model.
const Unknown* find_surface_unknown(const Model& model, UnknownType type, OptionalName name) {
  for (const Unknown& x : model.x) {
    if (x.type == type && (!name || surface_of(x) == *name)) return &x;
  }
  return nullptr;
}

enum class Electric { potential, charge, charge_density };

struct ElectricQuantity {
  std::string_view name;
  Electric kind;
  // Indexes the psi masters in `plane_potential` and the sigmas in `cd_music_quantity`, so it must
  // stay within 0 to 2.
  int plane;
};

// `DiffLayerSource::electric` holds a position in this table, not a plane: "charge1" is position 4
// but plane 1.
constexpr std::array<ElectricQuantity, 9> ELECTRIC_QUANTITIES = {{
    {"psi", Electric::potential, 0},
    {"psi1", Electric::potential, 1},
    {"psi2", Electric::potential, 2},
    {"charge", Electric::charge, 0},
    {"charge1", Electric::charge, 1},
    {"charge2", Electric::charge, 2},
    {"sigma", Electric::charge_density, 0},
    {"sigma1", Electric::charge_density, 1},
    {"sigma2", Electric::charge_density, 2},
}};

/// The master of a CD-MUSIC plane has the activity exp(-F psi / RT).
double plane_potential(const System& sys, OptionalName surface_name, int plane) {
  constexpr std::array planes = {SpeciesType::surface_psi, SpeciesType::surface_psi1,
                                 SpeciesType::surface_psi2};
  // There is no fallback to the first surface here: a plane's potential needs a name, while
  // charges and densities do not.
  if (!surface_name) return 0;
  const Master* master = sys.db.surface_get_psi_master(*surface_name, planes[plane]);
  // `la` is a base-10 logarithm, so the potential is minus `la` times the slope per decade: an
  // `la` of -2 gives plus two slopes.
  return master ? -master->species->la * nernst_slope(sys.model.tk_x) : 0;
}

// The sigmas are per area, so a charge in equivalents is sigma times area over the Faraday
// constant: 0.1 C/m2 on 1000 m2 is 100 C, about 0.00104 equivalents. A density is returned as
// stored.
double cd_music_quantity(const SurfaceCharge& charge, const ElectricQuantity& quantity) {
  const double sigma = std::array{charge.sigma0, charge.sigma1, charge.sigma2}[quantity.plane];
  return quantity.kind == Electric::charge ? charge.area() * sigma / F_COULOMB : sigma;
}

/// The master of a double layer has the activity exp(F psi / 2RT).
double double_layer_quantity(const System& sys, const Unknown& x, Electric kind) {
  // The factor 2 undoes the half in the exponent, and the sign is the opposite of that in
  // `plane_potential`.
  if (kind == Electric::potential) return 2 * x.master_species().la * nernst_slope(sys.model.tk_x);
  // With a diffuse layer the charge is summed again from the surface species; without one, the
  // value held by the unknown is used.
  const double equivalents =
      sys.model.dl_type_x == DlType::none ? x.calculated : calc_surface_charge(sys, surface_of(x));
  if (kind == Electric::charge) return equivalents;
  const double area = x.surface_charge->area();
  return area > 0 ? equivalents * F_COULOMB / area : 0;
}

// Needs a surface in use, since its pointer is followed untested; both callers get `x` from
// `diff_layer_unknown`, which is null without one.
double electric_quantity(const System& sys, const Unknown& x, const ElectricQuantity& quantity,
                         OptionalName surface_name) {
  const SurfaceType type = sys.use.surface.ptr->type;
  const bool cd_music = type == SurfaceType::cd_music;
  // Plane 0 of a plain double layer is left out, because its potential comes from the unknown's
  // own master further down.
  if (quantity.kind == Electric::potential && (cd_music || quantity.plane > 0)) {
    return plane_potential(sys, surface_name, quantity.plane);
  }
  if (cd_music) return cd_music_quantity(*x.surface_charge, quantity);
  if (quantity.plane > 0) return 0;
  if (type == SurfaceType::ddl) return double_layer_quantity(sys, x, quantity.kind);
  // Other surface types have no potential or density to report, but their species still carry a
  // charge that can be summed.
  return quantity.kind == Electric::charge ? calc_surface_charge(sys, surface_of(x)) : 0;
}

double element_in_diffuse_layer(const System& sys, const SurfaceCharge& charge,
                                std::string_view element) {
  double moles = 0;
  for (const Species* species : sys.model.s_x) {
    if (!species->is_solute()) continue;
    const double coef = elt_list_coef(species->elts, element);
    if (coef != 0) moles += coef * diffuse_layer_moles(sys, charge, *species, species->erm_ddl);
  }
  return moles;
}

}  // namespace

// "H" and "O" are tested before the database so that they mean the totals of the whole solution,
// not those of a master. "water" is tried last and in any case of letters, so a master of that
// name would win.
TotalSource total_source(const Database& db, std::string_view name) {
  using Kind = TotalSource::Kind;
  if (name == "H") return {Kind::hydrogen};
  if (name == "O") return {Kind::oxygen};
  if (const Master* master = db.master_bsearch(name)) return {Kind::master, master};
  return {equal_nocase(name, "water") ? Kind::water : Kind::nothing};
}

// Moles are divided by the mass of water, 0.003 mol in 0.5 kg giving 0.006 mol/kgw; the water
// itself is returned undivided.
double total(const System& sys, TotalSource source) {
  const double water = sys.model.mass_water_aq_x;
  switch (source.kind) {
    case TotalSource::Kind::hydrogen: return sys.model.total_h_x / water;
    case TotalSource::Kind::oxygen: return sys.model.total_o_x / water;
    case TotalSource::Kind::water: return water;
    case TotalSource::Kind::master: return master_moles(sys.db, *source.master) / water;
    case TotalSource::Kind::nothing: break;
  }
  return 0;
}

double total(const System& sys, std::string_view name) {
  return total(sys, total_source(sys.db, name));
}

SurfaceShares surface_shares(const System& sys, std::string_view element,
                             OptionalName surface_name) {
  SurfaceShares shares;
  const Unknown* site = find_surface_unknown(sys.model, UnknownType::surface, surface_name);
  if (!site) return shares;

  const std::string_view surface = surface_of(*site);
  // Compares surface names rather than site names, so species on different kinds of site of one
  // surface are gathered together.
  const auto is_its_site = [&](const EltCoef& entry) {
    return surface_name_of(entry.element->name) == surface;
  };
  for (const Species* species : sys.model.s_x) {
    if (species->type == SpeciesType::surface && std::ranges::any_of(species->elts, is_its_site)) {
      // The coefficient isn't tested, so a species without the element can be listed; a
      // coefficient of zero adds nothing to the sum.
      shares.push_back({species, elt_list_coef(species->elts, element)});
    }
  }
  return shares;
}

// Moles are read at the time of the call, so one list of shares serves successive solutions while
// its species pointers stay valid.
double surf_total(const System& sys, const SurfaceShares& shares) {
  if (!sys.use.surface.ptr) return 0;
  double moles = 0;
  for (const SurfaceShare& share : shares) moles += share.species->moles * share.coef;
  return moles;
}

double surf_total(const System& sys, std::string_view element, OptionalName surface_name) {
  if (!sys.use.surface.ptr) return 0;
  return surf_total(sys, surface_shares(sys, element, surface_name));
}

namespace {

/// The unknown that answers for a surface in use; null when there is none.
const Unknown* diff_layer_unknown(const System& sys, OptionalName surface_name) {
  const Surface* surface = sys.use.surface.ptr;
  if (!surface) return nullptr;
  const UnknownType type =
      surface->is_electrostatic() ? UnknownType::surface_charge : UnknownType::surface;
  return find_surface_unknown(sys.model, type, surface_name);
}

// Returns a position so that a source can keep it instead of the text: "PSI1" gives 1.
std::optional<int> electric_quantity_named(std::string_view quantity) {
  for (std::size_t i = 0; i < ELECTRIC_QUANTITIES.size(); ++i) {
    if (equal_nocase(quantity, ELECTRIC_QUANTITIES[i].name)) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace

double diff_layer_total(const System& sys, std::string_view quantity, OptionalName surface_name) {
  const Unknown* x = diff_layer_unknown(sys, surface_name);
  if (!x) return 0;
  // Electric quantities come before the test for a diffuse layer, since they exist without one;
  // water and elements do not.
  if (const std::optional<int> electric = electric_quantity_named(quantity)) {
    return electric_quantity(sys, *x, ELECTRIC_QUANTITIES[*electric], surface_name);
  }
  if (sys.model.dl_type_x == DlType::none || !x->surface_charge) return 0;
  if (equal_nocase(quantity, "water")) return x->surface_charge->mass_water;
  return element_in_diffuse_layer(sys, *x->surface_charge, quantity);
}

// The solutes are taken from the species now in the model, so the source must be made again when
// that list changes. Those without the element are dropped here, which spares later calls the
// search.
DiffLayerSource diff_layer_source(const System& sys, std::string_view quantity) {
  using Kind = DiffLayerSource::Kind;
  if (const std::optional<int> electric = electric_quantity_named(quantity)) {
    return {.kind = Kind::electric, .electric = *electric};
  }
  if (equal_nocase(quantity, "water")) return {.kind = Kind::water};
  DiffLayerSource source;
  for (const Species* species : sys.model.s_x) {
    if (!species->is_solute()) continue;
    const double coef = elt_list_coef(species->elts, quantity);
    if (coef != 0) source.solutes.push_back({species, coef});
  }
  return source;
}

// Follows the same order of tests as the overload that takes a name, and the two must stay in step
// to give equal answers.
double diff_layer_total(const System& sys, const DiffLayerSource& source,
                        OptionalName surface_name) {
  using Kind = DiffLayerSource::Kind;
  const Unknown* x = diff_layer_unknown(sys, surface_name);
  if (!x) return 0;
  if (source.kind == Kind::electric) {
    return electric_quantity(sys, *x, ELECTRIC_QUANTITIES[source.electric], surface_name);
  }
  if (sys.model.dl_type_x == DlType::none || !x->surface_charge) return 0;
  if (source.kind == Kind::water) return x->surface_charge->mass_water;
  double moles = 0;
  for (const SurfaceShare& solute : source.solutes) {
    moles += solute.coef *
             diffuse_layer_moles(sys, *x->surface_charge, *solute.species, solute.species->erm_ddl);
  }
  return moles;
}

double calc_surface_charge(const System& sys, std::string_view surface_name) {
  const auto is_its_site = [&](const RxnToken& term) {
    const Species& species = *term.species;
    // `primary` is tested before it is followed, as a surface species need not be a primary
    // master.
    return species.type == SpeciesType::surface && species.primary &&
           surface_name_of(species.primary->element->name) == surface_name;
  };
  double equivalents = 0;
  for (const Species* species : sys.model.s_x) {
    if (species->type == SpeciesType::surface &&
        std::ranges::any_of(species->rxn_secondary.terms(), is_its_site)) {
      // `any_of` lets a species count once even when several terms of its reaction are sites. With
      // 2e-4 mol at charge +1 and 5e-4 mol at -1 the result is -3e-4.
      equivalents += species->moles * species->z;
    }
  }
  return equivalents;
}

double diffuse_layer_moles(const System& sys, const SurfaceCharge& charge, const Species& species,
                           double enrichment) {
  // A species that is not a solute gets no excess, so only the layer's share of plain water
  // remains for it.
  const double g = species.is_solute() ? surface_excess(charge, species.z) : 0;
  return under(species.lm) * enrichment * layer_share(charge, g, sys.model.mass_water_aq_x);
}

}  // namespace lumivo
