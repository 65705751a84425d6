#include "prep/sums.h"
#include "prep/unknowns.h"

// Exchangers and surfaces whose sites live on an equilibrium phase.
namespace lumivo {
namespace {

/// What differs between exchangers and surfaces.
struct SiteKind {
  SpeciesType species_type;
  std::string_view title;
  std::string_view master_word;
  std::string_view holder_word;
};

constexpr SiteKind EXCHANGE_SITES{SpeciesType::exchange, "Exchange", "exchange", "exchanger"};
constexpr SiteKind SURFACE_SITES{SpeciesType::surface, "Surface", "surface", "surface"};

/// The sites of one component and the phase that they live on.
struct Link {
  const SiteKind& kind;
  const SiteComp& comp;
  const EltList& formula;  // of what goes with the phase
  Unknown& sites;
  Unknown& host;
};

const EltList& site_formula(const Exchange& /*exchange*/, const SiteComp& comp) {
  return comp.formula_totals;
}

const EltList& site_formula(const Surface& surface, const SiteComp& comp) {
  return surface.type == SurfaceType::cd_music ? comp.formula_totals : comp.master->species->elts;
}

template <class Sorbent, class Action>
void for_each_link_of(Messages& msg, Model& model, const Sorbent* sorbent, const SiteKind& kind,
                      Action& action) {
  if (!sorbent || !sorbent->related_phases) return;
  for (const SiteComp& comp : sorbent->comps) {
    if (!comp.phase_name) continue;
    if (!comp.master || !comp.master->unknown) {
      msg.input_error_msg("Did not find unknown for master %s species %s", kind.master_word,
                          comp.master ? comp.master->species->name : comp.formula);
    } else if (Unknown* host = find_pure_phase_unknown(model, comp.phase_name)) {
      action(Link{kind, comp, site_formula(*sorbent, comp), *comp.master->unknown, *host});
    }
  }
}

template <class Action>
void for_each_link(Store& store, Model& model, Action action) {
  for_each_link_of(store.msg, model, store.use.exchange.ptr, EXCHANGE_SITES, action);
  for_each_link_of(store.msg, model, store.use.surface.ptr, SURFACE_SITES, action);
}

/// The unknown of the charge that a site was the first to bring into the model, or null.
Unknown* own_charge(const Unknown& sites) {
  Unknown* charge = sites.potential_unknown;
  return charge && charge->number == sites.number + 1 ? charge : nullptr;
}

/// The solver lets the sites and the area of a surface follow their phase by itself.
void tie_surface_to_phase(const Link& link) {
  link.sites.related_phase_unknown = &link.host;
  link.sites.moles = link.host.moles * link.comp.phase_proportion;
  if (Unknown* charge = own_charge(link.sites)) {
    charge->related_phase_unknown = &link.host;
    charge->related_phase_moles = link.sites.moles;
  }
}

void reset_inconsistent_sites(Store& store, const Link& link) {
  constexpr double TOLERANCES_ALLOWED = 5;
  const double tolerance = TOLERANCES_ALLOWED * store.knobs.convergence_tolerance;
  Unknown& sites = link.sites;
  for (const EltCoef& entry : link.formula) {
    if (!is_site(entry, link.kind.species_type)) continue;
    const double per_mole = link.comp.phase_proportion * entry.coef;
    const double expected = link.host.moles * per_mole;
    // Without the phase, not even the placeholder of a saved exchanger may ask to be filled.
    if (expected > 0 && equal(sites.moles, expected, tolerance)) continue;
    // The trace that has been dissolved ahead of the calculation is no cause for a warning.
    if (!equal(sites.moles, expected + link.host.pure_phase->delta * per_mole, tolerance)) {
      store.msg.warning_msg(
          "Resetting number of sites in %s %s (=%e) to be consistent with moles of phase %s "
          "(=%e).\n\tHas equilibrium_phase assemblage been redefined?\n",
          link.kind.holder_word, sites.master_species().name, sites.moles, link.host.phase->name,
          expected);
    }
    sites.moles = expected;
  }
}

/// The sites go with the phase that dissolves, and take their own elements and charge along.
void add_site_transfers(Database& db, Model& model, const Link& link) {
  if (!link.host.phase->in_model) return;  // one of its elements has been flushed out
  const double proportion = link.comp.phase_proportion;
  if (Unknown* charge = own_charge(link.sites)) {
    add_transfer(model, link.host, &charge->related_phase_moles, -1);
  }
  add_dissolution(model, link.host, *model.charge_balance_unknown,
                  -link.comp.formula_z * proportion);
  for (const EltCoef& entry : balance_elements(db, model, link.formula)) {
    const Master* master = balance_master(*entry.element);
    if (!master) {
      db.msg.fatal_msg("Did not find unknown for %s related to mineral %s", link.kind.master_word,
                       link.comp.phase_name);
    }
    Unknown* balance = master->species == db.s_hplus ? model.mass_hydrogen_unknown
                       : master->species == db.s_h2o ? model.mass_oxygen_unknown
                                                     : master->unknown;
    if (balance) add_dissolution(model, link.host, *balance, -proportion * entry.coef);
  }
}

template <class Sorbent>
void check_stored(Messages& msg, EntityStore<Sorbent>& stored, const Sorbent* sorbent,
                  const SiteKind& kind) {
  if (sorbent && !stored.bsearch(sorbent->n_user)) {
    msg.input_error_msg("%s %d not found.", kind.title, sorbent->n_user);
  }
}

}  // namespace

void match_sites_to_phases(Store& store, Model& model) {
  for_each_link(store, model, [&](const Link& link) {
    if (link.kind.species_type == SpeciesType::surface) tie_surface_to_phase(link);
    reset_inconsistent_sites(store, link);
  });
}

void build_related_site_equations(Store& store, Model& model) {
  check_stored(store.msg, store.entities.exchange, store.use.exchange.ptr, EXCHANGE_SITES);
  check_stored(store.msg, store.entities.surface, store.use.surface.ptr, SURFACE_SITES);
  for_each_link(store, model, [&](const Link& link) { add_site_transfers(store.db, model, link); });
}

}  // namespace lumivo
