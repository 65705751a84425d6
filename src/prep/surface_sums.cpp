/*
 * Adds the electrostatic terms of the surface in use to its species. The mass action gains a
 * potential species for each plane, and the element list gains the matching potential elements.
 * Both entry points do nothing without an electrostatic surface. They find the site first and
 * reach the master of each plane through the unknown of that site, so the surface unknowns must be
 * created and linked before either is called.
 */
#include <algorithm>

#include "prep/planes.h"
#include "prep/sums.h"
#include "prep/unknowns.h"

namespace lumivo {
namespace {

/// The master of the potential of one plane of the surface that a site belongs to.
Master& potential_master(Messages& msg, const Master& site, const Plane& plane) {
  const Unknown* potential = site.unknown ? site.unknown->*plane.link : nullptr;
  if (!potential) {
    msg.fatal_msg("No potential unknown found for surface species %s%s.",
                  surface_name_of(site.element->name), plane.suffix);
  }
  return *potential->masters.front();
}

// With no break in the loop, the last surface term decides if a reaction has several. Null means
// that the error has been reported, and the caller then adds no terms.
const Master* find_site_master(Messages& msg, const Rxn& rxn) {
  const Master* site = nullptr;
  for (const RxnToken& term : rxn.terms()) {
    if (term.species->type == SpeciesType::surface) site = term.species->primary;
  }
  if (site) return site;
  msg.input_error_msg("Did not find a surface species in equation defining %s",
                      rxn.token.front().name);
  msg.error_msg("One of the following must be defined with SURFACE_SPECIES:");
  for (const RxnToken& term : rxn.terms()) msg.error_msg("     %s", term.name);
  return nullptr;
}

/// The charge that a reaction takes from the solution to the surface.
double charge_sorbed(const Rxn& rxn) {
  // A solute of charge 1 with coefficient 1 gives 1, so the double layer's factor becomes -2.
  // Taking up charge 2 while releasing two of charge 1 gives 2 - 2 = 0, and the potential drops
  // out.
  double charge = 0;
  for (const RxnToken& term : rxn.terms()) {
    if (term.species->is_solute() || term.species->type == SpeciesType::electron) {
      charge += term.species->z * term.coef;
    }
  }
  return charge;
}

}  // namespace

void add_potential_factors(Store& store, Rxn& rxn) {
  const Surface* surface = store.use.surface.ptr;
  if (!surface || !surface->is_electrostatic()) return;
  const Master* site = find_site_master(store.msg, rxn);
  if (!site) return;

  // The activity of a double layer's potential master is exp(F psi / 2RT).
  const std::array<double, 3> coefs =
      surface->type == SurfaceType::ddl ? std::array<double, 3>{-2 * charge_sorbed(rxn)} : rxn.dz;
  std::size_t k = 0;
  for (const Plane& plane : planes_of(*surface)) {
    Species* psi = potential_master(store.msg, *site, plane).species;
    rxn.token.push_back({psi, coefs[k++], psi->name});
  }
}

void add_charge_to_elements(Store& store, const Species& species, EltList& elts) {
  const Surface* surface = store.use.surface.ptr;
  if (!surface || !surface->is_electrostatic()) return;
  const auto sites = std::ranges::find_if(
      elts, [](const EltCoef& entry) { return is_site(entry, SpeciesType::surface); });
  if (sites == elts.end()) {
    store.msg.fatal_msg("No surface master species found for surface species.");
  }

  // Bound before the loop, because appending to `elts` can invalidate the iterator `sites`.
  const Master& site = *sites->element->master;
  std::size_t k = 0;
  for (const Plane& plane : planes_of(*surface)) {
    const double coef = surface->type == SurfaceType::ddl ? 1 : species.dz[k++];
    elts.push_back({potential_master(store.msg, site, plane).element, coef});
  }
}

}  // namespace lumivo
