#include "transport/mcd_flux.h"

#include <algorithm>
#include <cmath>

#include "util/numbers.h"

namespace lumivo {
namespace {

/// Closer log molalities than this say nothing about the slope of the activity coefficient.
constexpr double MIN_LOG_DIFFERENCE = 1e-10;

/// Calls `action(in_first, in_second)` once for each species; it is null in a cell that lacks it.
template <class Action>
void for_each_species(const std::vector<McdSpecies>& first, const std::vector<McdSpecies>& second,
                      Action action) {
  auto a = first.begin();
  auto b = second.begin();
  while (a != first.end() || b != second.end()) {
    const bool take_a =
        b == second.end() || (a != first.end() && a->species->number <= b->species->number);
    const bool take_b = !take_a || (b != second.end() && a->species == b->species);
    action(take_a ? &*a++ : nullptr, take_b ? &*b++ : nullptr);
  }
}

double mean_dw(const McdSpecies* a, const McdSpecies* b) {
  if (!a || !b) return (a ? a : b)->dw;
  return a->dw != 0 && b->dw != 0 ? (a->dw + b->dw) / 2 : 0;
}

double concentration(const McdSpecies* species) { return species ? species->c : 0; }

/// The difference in molality times 1 + d ln gamma / d ln m, which makes it one of activity.
/// Towards a cell without the species that factor goes to 1, as a trace does not change its own
/// gamma.
double activity_gradient(const McdSpecies* a, const McdSpecies* b) {
  if (!b) return -a->c;
  if (!a) return b->c;
  const double lm_step = b->lm - a->lm;
  const double factor = std::abs(lm_step) > MIN_LOG_DIFFERENCE ? 1 + (b->lg - a->lg) / lm_step : 1;
  return (b->c - a->c) * factor;
}

/// The stored potential cannot tell: with three planes it is that of the innermost, and its sign
/// is the other way round.
double counter_charge(const SurfaceCharge& charge) {
  double sum = 0;
  for (const DiffuseLayerG& excess : charge.g) sum += excess.charge * excess.g;
  return sum;
}

bool is_co_ion(const Side& side, double z) { return z * side.layer.counter_charge < 0; }

/// The concentration of a species in the diffuse layer of a cell over that in its free water.
double layer_enrichment(const Side& side, const Species& species, bool only_counter_ions) {
  if (!side.layer.charge) return 1;
  if (only_counter_ions) return is_co_ion(side, species.z) ? 0 : 1;
  if (side.layer.water() <= 0) return 1;
  for (const DiffuseLayerG& excess : side.layer.charge->g) {
    if (!equal(excess.charge, species.z, COEF_TOLERANCE)) continue;
    return (1 + side.water * excess.g / side.layer.water()) * species.erm_ddl;
  }
  return 0;
}

/// The ions of one path together carry no current (Vinograd & McBain 1941).
struct ZeroCurrent {
  double conductivity = 0;  // sum of z^2 D c
  double current = 0;       // sum of z D dc, were there no field

  void add(double z, double d, double c, double gradient) {
    conductivity += z * z * d * c;
    current += z * d * gradient;
  }
  /// What a field moves of one ion in order to drive a current through them all.
  double migration(double z, double d, double c, double driven) const {
    return d * z * c * driven / conductivity;
  }
  double flux(double z, double d, double c, double gradient) const {
    return migration(z, d, c, current) - d * gradient;
  }
};

/// Moles of sites per kg of interlayer water.
double site_density(const Side& side, const McdCell& cell) {
  return cell.x_total / ((side.water + side.layer.water()) * side.row->por_il / side.por());
}

/// The share of an interlayer flux that an exchanger with `own` sites can follow.
double exchanger_share(double own, double other) { return own >= other ? 1 : own / other; }

/// Lets `total` take `share` of a gain, as far as it has the moles; answers the rest of the gain.
double take_share(double& total, double gain, double share) {
  if (-share * gain > total) return gain + std::exchange(total, 0);
  total += share * gain;
  return (1 - share) * gain;
}

EltCoef* find_total(EltList& totals, const Element* element) {
  const auto found = std::ranges::find(totals, element, &EltCoef::element);
  return found == totals.end() ? nullptr : &*found;
}

enum class End { first, second };

void take_interlayer_share(EltList& totals, ElementFluxes& fluxes, End end, double share) {
  const auto take = [&](EltCoef& total, ElementFlux& flux) {
    if (end == End::first) {
      flux.tot1 = -take_share(total.coef, -flux.tot1, share);
    } else {
      flux.tot2 = take_share(total.coef, flux.tot2, share);
    }
  };
  for (ElementFlux* flux : {&fluxes.h, &fluxes.o}) {
    if (EltCoef* total = find_total(totals, flux->element)) take(*total, *flux);
  }
  const std::size_t former_size = totals.size();
  for (ElementFlux& flux : fluxes.others) {
    EltCoef* total = find_total(totals, flux.element);
    take(total ? *total : totals.emplace_back(EltCoef{flux.element, 0}), flux);
  }
  if (totals.size() > former_size) elt_list_combine(totals);
}

}  // namespace

McdFluxes::McdFluxes(Store& store, const Cells& cells, const McdSpeciesTable& species)
    : store_(store), cells_(cells), species_(species), element_x_(store.db.elements.search("X")) {
  fluxes_.h.element = store.db.elements.search("H");
  fluxes_.o.element = store.db.elements.search("O");
}

const ElementFluxes& McdFluxes::mcd_interface_fluxes(const Interface& interface) {
  fluxes_.h = {fluxes_.h.element};
  fluxes_.o = {fluxes_.o.element};
  fluxes_.others.clear();

  const Column& column = store_.column;
  const CellData& row_i = column.row(interface.first);
  const CellData& row_j = column.row(interface.second);
  const bool interlayer_open =
      column.interlayer_Dflag && std::min(row_i.por_il, row_j.por_il) >= column.interlayer_Dpor_lim;
  const bool pores_open = std::min(row_i.por, row_j.por) >= column.multi_Dpor_lim;
  if (!interlayer_open && !pores_open) return fluxes_;

  Side i = side_of(interface.first, interface);
  Side j = side_of(interface.second, interface);
  if (i.is_boundary) i.layer.viscosity = j.layer.viscosity;
  if (j.is_boundary) j.layer.viscosity = i.layer.viscosity;
  const Conductance conductance = interface_conductance(column, interface, i, j);

  if (interlayer_open) {
    list_interlayer_terms(interface, i, j);
    add_interlayer_fluxes(conductance.interlayer);
    settle_with_exchangers(interface, i, j);
  }
  if (pores_open) {
    list_free_water_terms(interface, i, j);
    add_free_water_fluxes(i, j, conductance.free_water);
  }
  return fluxes_;
}

Side McdFluxes::side_of(int cell, const Interface& interface) {
  const Column& column = store_.column;
  return {.row = &column.row(cell),
          .water = cells_.water(cell),
          .layer = fixed_layer(cell),
          .is_boundary = !interface.stagnant_water && column.is_boundary(cell)};
}

FixedLayer McdFluxes::fixed_layer(int cell) {
  const Surface* surface = store_.entities.surface.bsearch(cell);
  if (!surface || surface->dl_type == DlType::none) return {};
  const SurfaceComp* fixed = nullptr;
  for (const SurfaceComp& comp : surface->comps) {
    if (comp.dw != 0) continue;
    if (!fixed) fixed = &comp;
    if (comp.charge == fixed->charge || std::exchange(warned_of_fixed_surfaces_, true)) continue;
    store_.msg.warning_msg(
        "MCD found more than 1 fixed surface with a DDL,\n"
        "\t uses the 1st in alphabetical order: %s.",
        surface_name_of(fixed->formula));
  }
  if (!fixed) return {};
  const SurfaceCharge& charge = surface->charge.at(fixed->charge);
  return {&charge, surface->ddl_viscosity, surface->only_counter_ions, counter_charge(charge)};
}

void McdFluxes::list_free_water_terms(const Interface& interface, const Side& i, const Side& j) {
  const bool has_layer = i.layer.charge || j.layer.charge;
  const bool only_counter_ions = i.layer.only_counter_ions || j.layer.only_counter_ions;
  const auto add_layer = [&](Term& term, const Side& side, double c, double weight) {
    const double enrichment = layer_enrichment(side, *term.species, only_counter_ions);
    term.c_layer += c / 2 * enrichment;
    term.enrichment += weight * enrichment;
    if (only_counter_ions && is_co_ion(side, term.z)) term.admitted = false;
  };

  terms_.clear();
  for_each_species(species_[interface.first].aqueous, species_[interface.second].aqueous,
                   [&](const McdSpecies* a, const McdSpecies* b) {
                     const McdSpecies& either = a ? *a : *b;
                     Term& term =
                         terms_.emplace_back(Term{.species = either.species,
                                                  .z = either.z,
                                                  .d = mean_dw(a, b),
                                                  .gradient = activity_gradient(a, b),
                                                  .c = (concentration(a) + concentration(b)) / 2});
                     if (has_layer && a) add_layer(term, i, a->c, b ? 0.5 : 1);
                     if (has_layer && b) add_layer(term, j, b->c, a ? 0.5 : 1);
                   });
}

void McdFluxes::add_free_water_fluxes(const Side& i, const Side& j, double conductance) {
  ZeroCurrent free_water;
  ZeroCurrent layer;
  for (const Term& term : terms_) {
    free_water.add(term.z, term.d, term.c, term.gradient);
    layer.add(term.z, term.d, term.c_layer, term.admitted ? term.enrichment * term.gradient : 0);
  }
  if (free_water.conductivity == 0) return;

  const double phi = layer_fraction(i, j);
  const double fluidity = 2 / (i.layer.viscosity + j.layer.viscosity);
  double stray_current = 0;
  for (Term& term : terms_) {
    term.flux = free_water.flux(term.z, term.d, term.c, term.gradient) * (1 - phi);
    if (phi <= 0 || layer.conductivity <= 0 || !term.admitted) continue;
    const double layer_flux =
        phi * fluidity * layer.flux(term.z, term.d, term.c_layer, term.enrichment * term.gradient);
    if ((layer_flux > 0) != (term.flux > 0)) continue;
    term.flux += layer_flux;
    stray_current += term.z * layer_flux;
  }

  // Without the ions that were left out the layers carry a current, which the cells would have to
  // balance by making O2 and H2. It flows back through the free water.
  for (const Term& term : terms_) {
    const double back_flow = free_water.migration(term.z, term.d, term.c, stray_current);
    sum_flux_elements(*term.species, (term.flux - back_flow) * conductance);
  }
}

void McdFluxes::list_interlayer_terms(const Interface& interface, const Side& i, const Side& j) {
  const McdCell& first = species_[interface.first];
  const McdCell& second = species_[interface.second];
  // A boundary solution has no pores, and takes the density of its neighbour.
  const double s_i = i.is_boundary ? site_density(j, second) : site_density(i, first);
  const double s_j = j.is_boundary ? s_i : site_density(j, second);
  const double s = std::max(s_i, s_j);

  terms_.clear();
  for_each_species(first.interlayer, second.interlayer,
                   [&](const McdSpecies* a, const McdSpecies* b) {
                     const McdSpecies& either = a ? *a : *b;
                     const double equivalents = a && b ? s_i * a->c + s_j * b->c : s * either.c;
                     const double step = concentration(b) - concentration(a);
                     terms_.push_back({.species = either.species,
                                       .z = either.z,
                                       .d = mean_dw(a, b),
                                       .gradient = step * s / either.z,
                                       .c = equivalents / (2 * either.z)});
                   });
}

void McdFluxes::add_interlayer_fluxes(double conductance) {
  ZeroCurrent interlayer;
  for (const Term& term : terms_) interlayer.add(term.z, term.d, term.c, term.gradient);
  if (interlayer.conductivity == 0) return;
  for (const Term& term : terms_) {
    sum_flux_elements(*term.species,
                      interlayer.flux(term.z, term.d, term.c, term.gradient) * conductance);
  }
}

void McdFluxes::settle_with_exchangers(const Interface& interface, const Side& i, const Side& j) {
  const double x_i = species_[interface.first].x_total;
  const double x_j = species_[interface.second].x_total;
  const auto settle = [&](int cell, End end, double share) {
    Exchange* exchange = store_.entities.exchange.bsearch(cell);
    if (!exchange) return;
    for (ExchangeComp& comp : exchange->comps) {
      if (!find_total(comp.totals, element_x_)) continue;
      take_interlayer_share(comp.totals, fluxes_, end, share);
    }
  };
  if (!i.is_boundary) settle(interface.first, End::first, exchanger_share(x_i, x_j));
  if (!j.is_boundary) settle(interface.second, End::second, exchanger_share(x_j, x_i));
}

void McdFluxes::sum_flux_elements(const Species& species, double moles) {
  const auto flux_of = [this](Element* element) -> ElementFlux& {
    if (element == fluxes_.h.element) return fluxes_.h;
    if (element == fluxes_.o.element) return fluxes_.o;
    std::vector<ElementFlux>& others = fluxes_.others;
    const auto found = std::ranges::find(others, element, &ElementFlux::element);
    return found != others.end() ? *found : others.emplace_back(ElementFlux{element});
  };
  for (const auto& [element, coef] : species.elts) {
    if (element == element_x_) continue;
    ElementFlux& flux = flux_of(element);
    flux.tot1 += coef * moles;
    flux.tot2 += coef * moles;
  }
}

}  // namespace lumivo
