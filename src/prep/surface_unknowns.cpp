/*
 * Creates the unknowns for the sites and charged planes of the surface in use, and binds them to
 * its records again when an existing model is reused. Creation adds a site first and then those of
 * its planes that do not exist yet, so sites of one surface share their plane unknowns. The
 * refresh depends on that order, because a plane takes its charge record from the unknown just
 * before it.
 */
#include "prep/planes.h"
#include "prep/unknowns.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

void bind_charge(Unknown& unknown, SurfaceCharge& charge, SurfaceComp* comp) {
  unknown.surface_charge = &charge;
  unknown.surface_comp = comp;
  unknown.related_phase_moles = charge.grams;
  unknown.mass_water = charge.mass_water;
}

/// The record of the charge that a site lies under.
SurfaceCharge& charge_of(Messages& msg, Surface& surface, const Unknown& site) {
  const SurfaceComp& comp = *site.surface_comp;
  // An index out of range leaves the name empty, so it fails the same comparison as a record that
  // belongs to another surface.
  const bool exists = comp.charge >= 0 && comp.charge < isize(surface.charge);
  const Name name = exists ? surface.charge[comp.charge].name : Name();
  if (name != surface_name_of(site.description)) {
    msg.fatal_msg(
        "Internal error: Surface charge name %s does not match surface component name %s\nTry "
        "alphabetical order for surfaces in SURFACE",
        name, comp.formula);
  }
  return surface.charge[comp.charge];
}

/// The unknown of one plane of the surface that a site belongs to, created when first needed.
Unknown* plane_unknown(Store& store, Model& model, const Unknown& site, const Plane& plane) {
  const std::string_view surface_name = surface_name_of(site.description);
  Master* psi = store.db.surface_get_psi_master(surface_name, plane.psi_type);
  if (!psi) {
    store.msg.fatal_msg("No potential unknown found for surface species %s%s.", surface_name,
                        plane.suffix);
  }
  // The master of the potential remembers its unknown, so a second site on the same surface gets
  // the plane made for the first. `solve_for` has to set that link, since it is followed straight
  // after the call.
  if (!psi->unknown) {
    const Name description = store.names.string_hsave(sformat("%s%s", surface_name, plane.suffix));
    solve_for(add_unknown(model, plane.unknown_type, description), *psi);
    bind_charge(*psi->unknown, charge_of(store.msg, *store.use.surface.ptr, site),
                site.surface_comp);
  }
  return psi->unknown;
}

void create_site_unknown(Store& store, Model& model, SurfaceComp& comp, const EltCoef& sites) {
  Master& master = *sites.element->master;
  // An element may supply only one unknown. A repeated entry counts as an input error and adds
  // nothing.
  if (master.in_model != MasterIn::not_in) {
    store.msg.input_error_msg("Analytical data entered twice for %s.", master.species->name);
    return;
  }
  // This reference is held, and pointers to plane unknowns are stored, while more unknowns are
  // added. The container must therefore keep its elements in place as it grows.
  Unknown& site = add_unknown(model, UnknownType::surface, sites.element->name);
  solve_for(site, master);
  site.surface_comp = &comp;
  site.moles = sites.coef;
  comp.master = &master;
  // Keeps the first site only; `refresh_surface_unknowns` starts its walk there.
  if (!model.surface_unknown) model.surface_unknown = &site;

  const Surface& surface = *store.use.surface.ptr;
  for (const Plane& plane : planes_of(surface)) {
    site.*plane.link = plane_unknown(store, model, site, plane);
  }
  // Has to follow the loop above, which sets `potential_unknown`.
  if (surface.type == SurfaceType::cd_music) site.potential_unknown->site_unknowns.push_back(&site);
}

/// The sites under one charge must all live on the same phase or reactant.
void check_common_host(Messages& msg, const Model& model, Name SiteComp::*host,
                       std::string_view host_kind) {
  const auto host_name = [&](const SiteComp& comp) -> std::string_view {
    return comp.*host ? (comp.*host).view() : "None";
  };
  for (const Unknown& site : model.x) {
    if (!site.potential_unknown) continue;
    // The potential still refers to the component of the site that first needed it, so the other
    // sites are compared with that one. If three sites live on A, A and B, only the third is
    // reported. A site without a host also differs from a site with one.
    const SurfaceComp& first = *site.potential_unknown->surface_comp;
    const SurfaceComp& comp = *site.surface_comp;
    if (comp.*host == first.*host) continue;
    msg.input_error_msg(
        "All surface sites for a single component must be related to the same %s.\n\tSite: %s is "
        "related to %s, Site: %s is related to %s",
        host_kind, first.master->species->name, host_name(first), comp.master->species->name,
        host_name(comp));
  }
}

void bind_site(Unknown& site, Surface& surface) {
  for (SurfaceComp& comp : surface.comps) {
    for (const EltCoef& entry : comp.totals) {
      if (entry.element->master != site.masters.front()) continue;
      site.surface_comp = &comp;
      site.moles = entry.coef;
      return;
    }
  }
}

}  // namespace

void create_surface_unknowns(Store& store, Model& model) {
  Surface& surface = *store.use.surface.ptr;
  for (SurfaceComp& comp : surface.comps) {
    for (const EltCoef& entry : comp.totals) {
      // Tested first because a site's master is dereferenced when its unknown is created.
      if (!entry.element->master) {
        store.msg.warning_msg("Master species not in data base for %s, skipping element.",
                              entry.element->name);
      } else if (is_site(entry, SpeciesType::surface)) {
        create_site_unknown(store, model, comp, entry);
      }
    }
  }
  // These checks wait until the loop is done, since their message reads the `master` that creation
  // stores in each component.
  if (surface.related_phases) check_common_host(store.msg, model, &SiteComp::phase_name, "phase");
  if (surface.related_rate) {
    check_common_host(store.msg, model, &SiteComp::rate_name, "kinetic reaction");
  }
}

void refresh_surface_unknowns(Messages& msg, Surface& surface, Model& model) {
  if (!model.surface_unknown) return;
  for (int i = model.surface_unknown->number; i < model.count_unknowns(); ++i) {
    Unknown& unknown = model.x[i];
    const Unknown& previous = model.x[i - 1];
    switch (unknown.type) {
      case UnknownType::surface: bind_site(unknown, surface); break;
      case UnknownType::surface_charge:
        // The site before this plane has already been bound in this pass, so its component leads
        // to the charge record of the current surface.
        bind_charge(unknown, charge_of(msg, surface, previous), previous.surface_comp);
        break;
      case UnknownType::surface_charge1:
      case UnknownType::surface_charge2:
        bind_charge(unknown, *previous.surface_charge, previous.surface_comp);
        break;
      // The surface unknowns form one run, and the first unknown of another type ends it.
      default: return;
    }
  }
}

}  // namespace lumivo
