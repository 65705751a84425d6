/*
 * Links the components of exchangers and surfaces to their master species, and sets the sites of
 * those that live on an equilibrium phase or a kinetic reactant from the amount of that host. Both
 * kinds share the linking helpers, and a SorbentKind tells them apart. Separate checks then
 * compare the elements of the sites with what the host holds. For surfaces, tidy_surface_sites
 * must run before tidy_surface_links, which reads the masters it finds and the moles it converts
 * from site densities.
 */
#include <algorithm>

#include "prep/tidy_stages.h"
#include "store/formula.h"
#include "store/reactant_elements.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double AVOGADRO = 6.02252e23;  // 1/mol
constexpr double SQUARE_NM_PER_SQUARE_M = 1e18;

/// What differs between exchangers and surfaces; mostly the words of their messages.
struct SorbentKind {
  // Selects the master species to look for, and also decides whether a host phase that is absent
  // from the database is reported.
  SpeciesType type;
  std::string_view formula_title;
  std::string_view master_phrase;
  std::string_view entity;
  std::string_view component;
  std::string_view kinetics_block;
};

constexpr SorbentKind EXCHANGE{SpeciesType::exchange, "Exchange", "an exchange", "exchange",
                               "exchanger",           "KINETICS"};
constexpr SorbentKind SURFACE{
    SpeciesType::surface, "Surface", "a surface", "surface", "surface", "Kinetics"};

template <class Sorbent>
bool is_new(const Sorbent& sorbent) {
  // A definition with a negative number is passed over, even when it is new.
  return sorbent.new_def && sorbent.n_user >= 0;
}

EltList formula_times(Database& db, std::string_view formula, double amount) {
  EltList elts;
  get_elts_in_species(db, formula, amount, elts);
  elt_list_combine(elts);
  return elts;
}

void report_unknown_element(Messages& msg, const Element& element) {
  msg.input_error_msg("Master species not in data base for %s, skipping element.", element.name);
}

// Returns the first master of the wanted type. Elements without a master are reported on the way,
// but those after the match are not looked at.
Master* find_site_master(Messages& msg, const SiteComp& comp, SpeciesType type) {
  for (const EltCoef& entry : comp.totals) {
    Master* master = entry.element->master;
    if (!master) report_unknown_element(msg, *entry.element);
    if (master && master->type == type) return master;
  }
  return nullptr;
}

bool link_master(Messages& msg, SiteComp& comp, const SorbentKind& kind) {
  // Assigned even when the search fails, so a master from an earlier tidying does not linger.
  comp.master = find_site_master(msg, comp, kind.type);
  if (!comp.master) {
    msg.input_error_msg("%s formula does not contain %s master species, %s", kind.formula_title,
                        kind.master_phrase, comp.formula);
  }
  return comp.master != nullptr;
}

/// Sets the sites of a component from the equilibrium phase that it lives on, and answers that.
const PurePhase* link_to_phase(Store& store, SiteComp& comp, int n_user, const SorbentKind& kind) {
  Messages& msg = store.msg;
  // The master is sought in the totals as they stand, before they are recomputed from the host
  // below.
  if (!link_master(msg, comp, kind)) return nullptr;
  const PpAssemblage* assemblage = store.entities.pp_assemblage.bsearch(n_user);
  if (!assemblage) {
    msg.input_error_msg(
        "Equilibrium_phases %d must be defined to use %s related to mineral phase, %s", n_user,
        kind.entity, comp.formula);
    return nullptr;
  }
  const auto host = std::ranges::find_if(assemblage->pure_phases, [&](const PurePhase& pure) {
    return equal_nocase(pure.name, comp.phase_name);
  });
  if (host == assemblage->pure_phases.end()) {
    msg.input_error_msg("Mineral, %s, related to %s, %s, not found in Equilibrium_Phases %d",
                        comp.phase_name, kind.component, comp.formula, n_user);
    return nullptr;
  }
  // The callers dereference the phase of the host they get back, so a null phase has to end here.
  if (!host->phase) {
    if (kind.type == SpeciesType::surface) {
      msg.input_error_msg("Mineral, %s, related to surface, %s, not found in database.", host->name,
                          comp.formula);
    }
    return nullptr;
  }
  // The search ignored case; from here on the component carries the database's spelling.
  comp.phase_name = host->phase->name;
  // A host of 2 mol with a proportion of 0.1 gives the elements of 0.2 mol of the component's
  // formula.
  comp.totals = formula_times(store.db, comp.formula, host->moles * comp.phase_proportion);
  // Points into the stored assemblage, so it holds only as long as that list is not changed.
  return &*host;
}

/// Sets the sites of a component from the kinetic reactant that it lives on, and answers that.
const KineticsComp* link_to_reactant(Store& store, SiteComp& comp, int n_user,
                                     const SorbentKind& kind) {
  Messages& msg = store.msg;
  if (!link_master(msg, comp, kind)) return nullptr;
  const Kinetics* kinetics = store.entities.kinetics.bsearch(n_user);
  if (!kinetics) {
    msg.input_error_msg("Kinetics %d must be defined to use %s related to kinetic reaction, %s",
                        n_user, kind.entity, comp.formula);
    return nullptr;
  }
  const KineticsComp* host = find_reactant(*kinetics, comp.rate_name);
  if (!host) {
    msg.input_error_msg("Kinetic reaction, %s, related to %s, %s, not found in %s %d",
                        comp.rate_name, kind.component, comp.formula, kind.kinetics_block, n_user);
    return nullptr;
  }
  comp.rate_name = host->rate_name;
  // Moles that the component already holds take precedence; the product with the host's moles
  // serves only when there are none.
  const double moles = comp.moles_held.value_or(host->m * comp.phase_proportion);
  comp.totals = formula_times(store.db, comp.formula, moles);
  return host;
}

/// The kind of the primary master species of an element; none when the database lacks it.
std::optional<SpeciesType> kind_of(const EltCoef& entry) {
  const Master* primary = entry.element->primary;
  return primary ? std::optional(primary->species->type) : std::nullopt;
}

void check_exchange_elements(Messages& msg, const ExchangeComp& comp) {
  // Only the first unknown element is reported.
  const auto unknown = std::ranges::find_if(
      comp.totals, [](const EltCoef& entry) { return !entry.element->primary; });
  if (unknown != comp.totals.end()) report_unknown_element(msg, *unknown->element);
}

void check_exchanger_fits_phase(Database& db, const ExchangeComp& comp, const Phase& phase) {
  EltList rest = phase.elts;
  // Takes the sites from one mole of the phase, so a negative rest means that the exchanger asks
  // for more than the phase has. At 0.1 mol of NaX per mole, a phase with 0.05 Na is left with
  // -0.05 and is refused.
  get_elts_in_species(db, comp.formula, -comp.phase_proportion, rest);
  elt_list_combine(rest);
  // The exchange site itself may go negative. An element without a primary master has no kind, so
  // it differs from an exchanger and counts as a misfit.
  if (std::ranges::any_of(rest, [](const EltCoef& entry) {
        return entry.coef < 0 && kind_of(entry) != SpeciesType::exchange;
      })) {
    db.msg.input_error_msg(
        "Stoichiometry of exchanger, %s * %g mol sites/mol phase,\n\tmust be a subset of the "
        "related phase %s, %s.",
        comp.formula, comp.phase_proportion, phase.name, phase.formula);
  }
}

SurfaceCharge* charge_of(Surface& surface, const SurfaceComp& comp) {
  // The index is tested at both ends, so a component without an entry in the charge list gives
  // null, which the callers check.
  const bool exists = comp.charge >= 0 && comp.charge < isize(surface.charge);
  return exists ? &surface.charge[comp.charge] : nullptr;
}

/// The area of a surface that lives on a phase or a reactant is given per mole of it.
void set_host_moles(Surface& surface, const SurfaceComp& comp, double moles) {
  // Here `grams` holds moles of the host, which sum_site_charges multiplies by the proportion. If
  // several components share a charge, the last one linked sets it.
  if (SurfaceCharge* charge = charge_of(surface, comp)) charge->grams = moles;
}

/// One mole of a phase less the sites of one charge that it carries.
EltList phase_without_sites(Database& db, const Surface& surface, int charge, const Phase& phase) {
  EltList rest = phase.elts;
  for (const SurfaceComp& comp : surface.comps) {
    // All components on the same charge are subtracted together, so that their sum is held against
    // the phase and not each one alone. A component without a master adds nothing.
    if (comp.charge != charge || !comp.master) continue;
    Name formula = comp.formula;
    // CD-MUSIC surfaces are weighed with the component's own formula. The others use the formula
    // of the master species, which must then carry no charge.
    if (surface.type != SurfaceType::cd_music) {
      formula = comp.master->species->name;
      if (comp.master->species->z != 0) {
        db.msg.input_error_msg(
            "Master species of surface, %s, must be uncharged if the number of sites is related to "
            "a phase.",
            formula);
      }
    }
    get_elts_in_species(db, formula, -comp.phase_proportion, rest);
  }
  elt_list_combine(rest);
  return rest;
}

void check_surface_fits_phase(Database& db, const Surface& surface, const SurfaceComp& comp,
                              const Phase& phase) {
  for (const EltCoef& entry : phase_without_sites(db, surface, comp.charge, phase)) {
    const auto kind = kind_of(entry);
    // A shortfall is accepted for the surface site, for hydrogen and for the element of water. Any
    // other negative rest is an error, and the first one found ends the check.
    if (entry.coef >= 0 || kind == SpeciesType::surface || kind == SpeciesType::hydrogen_ion ||
        kind == SpeciesType::water) {
      continue;
    }
    db.msg.input_error_msg(
        "Element %s in sum of surface sites,\n\tincluding %s * %g mol sites/mol phase,\n\texceeds "
        "stoichiometry in the related phase %s, %s.",
        entry.element->name, comp.master->species->name, comp.phase_proportion, phase.name,
        phase.formula);
    return;
  }
}

void check_surface_fits_reactant(Database& db, const Surface& surface,
                                 const KineticsComp& reactant) {
  EltList sites;
  const SurfaceComp* last = nullptr;
  for (const SurfaceComp& comp : surface.comps) {
    if (!comp.rate_name || !equal_nocase(comp.rate_name, reactant.rate_name)) continue;
    get_elts_in_species(db, comp.formula, comp.phase_proportion, sites);
    // Kept to name a component in the message. It stays null only if no component matched, and
    // then `sites` is empty and the loop that reads it does not run.
    last = &comp;
  }
  elt_list_combine(sites);

  EltList available = reactant_elements(db, reactant.list);
  elt_list_combine(available);
  for (const EltCoef& needed : sites) {
    // Relies on the order of the enumeration: kinds above water are skipped. An empty optional
    // compares less than any value, so an element without a primary master is still checked.
    if (kind_of(needed) > SpeciesType::water) continue;
    const auto found = std::ranges::find(available, needed.element, &EltCoef::element);
    // Magnitudes are compared, so the sign of a coefficient does not matter: 0.2 needed passes
    // against -1 in the reactant.
    if (found != available.end() && std::abs(needed.coef) <= std::abs(found->coef)) continue;
    const Name element = needed.element->name;
    db.msg.input_error_msg(
        "Stoichiometry of surface, %s * %g mol sites/mol reactant,\n\tmust be a subset of the "
        "formula defined for the related reactant %s.\n\t%s",
        last->formula, last->phase_proportion, reactant.rate_name,
        found == available.end()
            ? sformat("Element %s is not present in reactant formula.", element)
            : sformat("Coefficient of element %s in surface exceeds amount present in reactant "
                      "formula.",
                      element));
  }
}

void tidy_surface_kinetic_links(Store& store, Surface& surface) {
  for (SurfaceComp& comp : surface.comps) {
    if (!comp.rate_name) continue;
    if (const KineticsComp* host = link_to_reactant(store, comp, surface.n_user, SURFACE)) {
      set_host_moles(surface, comp, host->m);
    }
  }
  const Kinetics* kinetics = store.entities.kinetics.bsearch(surface.n_user);
  // Components are linked above even without a kinetics definition, so that each one reports its
  // absence; the comparison with the reactants needs the definition itself.
  if (!surface.related_rate || !kinetics) return;
  for (const KineticsComp& reactant : kinetics->comps) {
    check_surface_fits_reactant(store.db, surface, reactant);
  }
}

// A definition stays new until it has reacted, so doing the next two again must change nothing.

void convert_site_densities(Database& db, Surface& surface) {
  // Reads the units and marks them absolute in one step. On a second pass the moles would
  // otherwise be multiplied by the area again.
  if (std::exchange(surface.sites_units, SitesUnits::absolute) != SitesUnits::density) return;
  for (SurfaceComp& comp : surface.comps) {
    const SurfaceCharge* charge = charge_of(surface, comp);
    // Related components get their sites from the host, so a density does not apply to them.
    if (!comp.master || !charge || comp.is_related()) continue;
    // Until this line `moles` holds sites per square nanometre. One site per square nanometre on
    // 600 square metres is 6e20 sites, or about 9.96e-4 mol.
    comp.moles *= SQUARE_NM_PER_SQUARE_M * charge->area() / AVOGADRO;
    comp.formula_totals = comp.totals = formula_times(db, comp.formula, comp.moles);
  }
}

/// The sites of a surface bring the charge of their formula into the system: that of their surface
/// with electrostatics, else their own.
void sum_site_charges(Surface& surface) {
  // The loop below accumulates, so a repeated pass must start from zero.
  for (SurfaceCharge& charge : surface.charge) charge.charge_balance = 0;
  for (SurfaceComp& comp : surface.comps) {
    SurfaceCharge* charge = charge_of(surface, comp);
    if (!surface.is_electrostatic()) {
      if (!comp.is_related()) comp.cb = comp.moles * comp.formula_z;
      continue;
    }
    if (!charge) continue;
    // For a related component `grams` is the host's moles: 2 mol at a proportion of 0.1 are 0.2
    // mol of sites, which at a formula charge of -1 add -0.2. Moles already held win, as they do
    // in link_to_reactant.
    const double moles = comp.is_related()
                             ? comp.moles_held.value_or(charge->grams * comp.phase_proportion)
                             : comp.moles;
    charge->charge_balance += moles * comp.formula_z;
  }
}

}  // namespace

void tidy_surface_sites(Store& store) {
  Messages& msg = store.msg;
  // Covers all surfaces, not only new ones, so that the master pointers of older definitions are
  // renewed as well; the conversion of densities is kept to new ones.
  for (Surface& surface : store.entities.surface) {
    for (SurfaceComp& comp : surface.comps) {
      comp.master = find_site_master(msg, comp, SpeciesType::surface);
      if (!comp.master) {
        msg.input_error_msg("No surface master species for surface component %s, ", comp.formula);
      }
    }
    if (surface.new_def) convert_site_densities(store.db, surface);
    if (msg.input_error == 0) std::ranges::stable_sort(surface.comps, site_comp_compare);
  }
}

void tidy_exchangers(Store& store) {
  for (Exchange& exchange : store.entities.exchange) {
    if (!is_new(exchange)) continue;
    for (ExchangeComp& comp : exchange.comps) {
      // The phase is tested first, so a component with both a phase and a rate name is linked to
      // the phase.
      if (comp.phase_name) {
        const PurePhase* host = link_to_phase(store, comp, exchange.n_user, EXCHANGE);
        if (host) check_exchanger_fits_phase(store.db, comp, *host->phase);
      } else if (comp.rate_name) {
        link_to_reactant(store, comp, exchange.n_user, EXCHANGE);
      } else {
        check_exchange_elements(store.msg, comp);
      }
    }
  }
}

void tidy_surface_links(Store& store) {
  for (Surface& surface : store.entities.surface) {
    if (!is_new(surface)) continue;
    for (SurfaceComp& comp : surface.comps) {
      if (!comp.phase_name) continue;
      if (const PurePhase* host = link_to_phase(store, comp, surface.n_user, SURFACE)) {
        set_host_moles(surface, comp, host->moles);
        // Weighs all components on the same charge, including some that this loop has yet to
        // reach, so it depends on the masters found by tidy_surface_sites.
        check_surface_fits_phase(store.db, surface, comp, *host->phase);
      }
    }
    tidy_surface_kinetic_links(store, surface);
    // Comes last because both kinds of link must first have stored the host's moles.
    sum_site_charges(surface);
  }
}

}  // namespace lumivo
