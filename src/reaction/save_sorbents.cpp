#include <algorithm>
#include <utility>

#include "reaction/save.h"
#include "reaction/saved_record.h"
#include "solver/solver.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// A smaller surface has under 1e-12 mol of sites, too few for the solver to find their potential.
/// Every reactant that grows from nothing passes through such sizes.
constexpr double MIN_CHARGED_AREA = 1e-7;  // m2

/// Keeps an exchanger whose phase has dissolved in the model, for when the phase returns.
constexpr double PLACEHOLDER_SITES = 1e-20;

/// Makes `records` hold a copy of the record of each unknown of a type, which `complete` brings up
/// to date before the unknown is pointed at it. The unknowns may point into `records` already.
template <class T, class Complete>
void save_unknowns_records(Model& model, UnknownType type, T* Unknown::*record_of,
                           std::vector<T>& records, Complete complete) {
  int count = 0;
  bool in_place = true;
  for (const Unknown& unknown : model.x) {
    if (unknown.type != type) continue;
    const int position = position_in(records, unknown.*record_of);
    if (position >= 0 && position != count) in_place = false;
    ++count;
  }
  std::vector<T> displaced;
  if (!in_place || count != isize(records)) {
    displaced = std::exchange(records, std::vector<T>(count));
  }

  T* record = records.data();
  for (Unknown& unknown : model.x) {
    if (unknown.type != type) continue;
    if (unknown.*record_of != record) *record = *(unknown.*record_of);
    complete(unknown, *record);
    unknown.*record_of = record++;
  }
}

/// Fills a component from the species on the unknown's sites, and answers their charge, eq.
double save_sites(const Model& model, const Unknown& unknown, SiteComp& comp) {
  const Species& master_species = unknown.master_species();
  comp.master = unknown.masters.front();
  comp.la = master_species.la;
  // What the sites were read with; from now on they hold what they are saved with.
  comp.moles_held.reset();
  comp.totals.clear();
  double charge = 0;
  for (const SpeciesListEntry& entry : model.species_list) {
    if (entry.master_species != &master_species) continue;
    add_elt_list_merged(comp.totals, entry.species->elts, entry.species->moles);
    charge += entry.species->moles * entry.species->z;
  }
  elt_list_combine(comp.totals);
  return charge;
}

/// The position of a site's surface among the charge unknowns; -1 without electrostatics.
int charge_position(const Model& model, const Unknown& site) {
  if (!site.potential_unknown) return -1;
  return static_cast<int>(
      std::count_if(model.x.begin(), model.x.begin() + site.potential_unknown->number,
                    [](const Unknown& x) { return x.type == UnknownType::surface_charge; }));
}

void save_charge(const System& sys, SurfaceType type, const Unknown& unknown,
                 SurfaceCharge& charge) {
  const bool has_layer = sys.model.dl_type_x != DlType::none;
  charge.psi_master = unknown.masters.front();
  charge.la_psi = unknown.master_species().la;
  if (type == SurfaceType::cd_music) {
    const double sigma =
        charge.sigma0 + charge.sigma1 + charge.sigma2 + (has_layer ? charge.sigmaddl : 0);
    charge.charge_balance = sigma * charge.area() / F_COULOMB;
  } else {
    charge.charge_balance = unknown.calculated;
  }
  charge.diffuse_layer_totals.clear();
  if (has_layer) sum_diffuse_layer(sys, *unknown.surface_charge, charge.diffuse_layer_totals);
}

/// The unknowns of a surface's planes follow its first site, and share their records.
void relink_planes(Model& model) {
  for (int i = 1; i < model.count_unknowns(); ++i) {
    Unknown& unknown = model.x[i];
    if (unknown.type < UnknownType::surface_charge || unknown.type > UnknownType::surface_charge2) {
      continue;
    }
    const Unknown& before = model.x[i - 1];
    unknown.surface_comp = before.surface_comp;
    if (unknown.type != UnknownType::surface_charge) unknown.surface_charge = before.surface_charge;
  }
}

void copy_surface_settings(const Surface& source, Surface& target) {
  target.only_counter_ions = source.only_counter_ions;
  target.type = source.type;
  target.sites_units = source.sites_units;
  target.thickness = source.thickness;
  target.debye_lengths = source.debye_lengths;
  target.ddl_viscosity = source.ddl_viscosity;
  target.ddl_limit = source.ddl_limit;
  target.related_phases = source.related_phases;
  target.related_rate = source.related_rate;
  target.transport = source.transport;
}

/// The master of an entry that stands for sites of that type, or null.
const Master* site_master(const EltCoef& entry, SpeciesType type) {
  const Master* master = entry.element->master;
  return master && master->species->type == type ? master : nullptr;
}

bool lists_element(const SiteComp& comp, const Element* element) {
  return std::ranges::find(comp.totals, element, &EltCoef::element) != comp.totals.end();
}

/// A surface that lives on a kinetic reactant has as much area as is left of the reactant.
void follow_kinetic_reactants(Surface& surface, const Kinetics& kinetics) {
  for (const SurfaceComp& comp : surface.comps) {
    if (!comp.rate_name || comp.charge < 0 || comp.charge >= isize(surface.charge)) continue;
    const KineticsComp* reactant = find_reactant(kinetics, comp.rate_name);
    if (!reactant) continue;
    SurfaceCharge& charge = surface.charge[comp.charge];
    charge.grams = reactant->m;
    if (charge.area() > 0 && charge.area() < MIN_CHARGED_AREA) charge.grams = 0;
  }
}

}  // namespace

void xexchange_save(System& sys, int n_user) {
  const Exchange* used = std::exchange(sys.use.exchange.ptr, nullptr);
  if (!used) return;
  Exchange& saved = sys.entities.exchange.slot(n_user);
  mark_saved(sys, saved, n_user, "Exchange assemblage after simulation %d.");
  saved.equilibrate = false;
  saved.n_solution = NO_SOLUTION_OF_EXCHANGE;
  saved.related_phases = used->related_phases;
  saved.related_rate = used->related_rate;
  saved.pitzer_exchange_gammas = used->pitzer_exchange_gammas;

  save_unknowns_records(sys.model, UnknownType::exchanger, &Unknown::exchange_comp, saved.comps,
                        [&](const Unknown& unknown, ExchangeComp& comp) {
                          comp.charge_balance = save_sites(sys.model, unknown, comp);
                          if (comp.totals.empty() && comp.phase_name) {
                            add_elt_list(comp.totals, comp.master->species->elts,
                                         PLACEHOLDER_SITES);
                          }
                        });
}

void xsurface_save(System& sys, int n_user) {
  const Surface* used = std::exchange(sys.use.surface.ptr, nullptr);
  if (!used) return;
  Model& model = sys.model;
  Surface& saved = sys.entities.surface.slot(n_user);
  copy_surface_settings(*used, saved);
  mark_saved(sys, saved, n_user, "Surface assemblage after simulation %d.");
  saved.dl_type = model.dl_type_x;
  saved.equilibrate = false;
  saved.n_solution = NO_SOLUTION_OF_SURFACE;

  save_unknowns_records(model, UnknownType::surface_charge, &Unknown::surface_charge, saved.charge,
                        [&](const Unknown& unknown, SurfaceCharge& charge) {
                          save_charge(sys, saved.type, unknown, charge);
                        });
  save_unknowns_records(model, UnknownType::surface, &Unknown::surface_comp, saved.comps,
                        [&](const Unknown& unknown, SurfaceComp& comp) {
                          comp.cb = save_sites(model, unknown, comp);
                          comp.moles = 0;
                          comp.charge = charge_position(model, unknown);
                        });
  relink_planes(model);
  relink_diffuse_layers(model);
}

void relink_diffuse_layers(Model& model) {
  if (model.dl_type_x == DlType::none) return;
  std::size_t layer = 0;
  for (const Unknown& unknown : model.x) {
    if (unknown.type != UnknownType::surface_charge) continue;
    for (Species* species : model.s_x) {
      if (layer < species->diff_layer.size()) {
        species->diff_layer[layer].charge = unknown.surface_charge;
      }
    }
    ++layer;
  }
}

void step_save_exch(Store& store, int n_user) {
  if (!store.use.exchange.ptr) return;
  std::vector<ExchangeComp>& comps =
      store.entities.exchange.ptr_to_user(store.use.exchange.ptr, n_user)->comps;
  for (auto comp = comps.begin(); comp != comps.end(); ++comp) {
    for (EltCoef& entry : comp->totals) {
      const Master* master = site_master(entry, SpeciesType::exchange);
      if (!master) continue;
      // Components may share an exchanger; the first of them takes all its sites.
      const bool is_taken = std::any_of(comps.begin(), comp, [&](const ExchangeComp& earlier) {
        return lists_element(earlier, entry.element);
      });
      entry.coef = is_taken ? 0 : std::max(master->total, MIN_TOTAL);
    }
  }
}

void step_save_surf(Store& store, int n_user) {
  if (!store.use.surface.ptr) return;
  Surface& surface = *store.entities.surface.ptr_to_user(store.use.surface.ptr, n_user);
  for (SurfaceComp& comp : surface.comps) {
    for (EltCoef& entry : comp.totals) {
      if (const Master* master = site_master(entry, SpeciesType::surface)) {
        entry.coef = std::max(master->total, MIN_TOTAL);
      }
    }
  }
  if (surface.is_electrostatic() && surface.related_rate && store.use.kinetics.ptr) {
    follow_kinetic_reactants(surface, *store.use.kinetics.ptr);
  }
}

}  // namespace lumivo
