/*
 * Carries the flux across each interface into the totals of the two solutions: the first loses
 * tot1 and the second gains tot2. Hydrogen and oxygen are changed directly, while other elements
 * go through withdraw_element, which spreads a loss over the valence states. Each result is
 * applied before the next interface is asked for, since the returned reference holds only until
 * then.
 */
#include "transport/mcd_run.h"

#include <algorithm>

namespace lumivo {
namespace {

constexpr double NEGLIGIBLE_SHORTFALL = 1e-12;  // mol

// The number of decimals tells the four places of origin apart.
struct ShortfallWarnings {
  const char* depleted;
  const char* absent;
};
constexpr ShortfallWarnings DONOR_WARNINGS = {
    "Negative concentration in MCD: added %.1e moles %s in cell %d.",
    "Negative concentration in MCD: added %.2e moles %s in cell %d"};
constexpr ShortfallWarnings RECEIVER_WARNINGS = {
    "Negative concentration in MCD: added %.3e moles %s in cell %d",
    "Negative concentration in MCD: added %.4e moles %s in cell %d"};

// Entries that share a primary master are valence states of one element and count together; an
// element without a primary matches only itself.
bool is_of_element(const Conc& conc, const Element& element) {
  if (conc.element == &element) return true;
  return conc.element && element.primary && conc.element->primary == element.primary;
}

void apply_fluxes(Store& store, Solution& solution, const ElementFluxes& fluxes, Role role) {
  // Both roles are put as a loss, so a gain is negative: a tot2 of 1e-3 mol makes the receiver
  // withdraw -1e-3.
  const auto loss = [role](const ElementFlux& flux) {
    return role == Role::donor ? flux.tot1 : -flux.tot2;
  };
  solution.total_h -= loss(fluxes.h);
  solution.total_o -= loss(fluxes.o);
  for (const ElementFlux& flux : fluxes.others) {
    withdraw_element(store, solution, *flux.element, loss(flux), role);
  }
}

}  // namespace

void withdraw_element(Store& store, Solution& solution, Element& element, double moles, Role role) {
  bool listed = false;
  double available = 0;
  for (Conc& conc : solution.totals) {
    if (!is_of_element(conc, element)) continue;
    listed = true;
    available += conc.moles;
    // `available` is the running sum, so what earlier states gave is counted. Taking 4 from totals
    // of 2 and 3 leaves 0, then 5 - 4 = 1. A negative amount goes wholly to the first matching
    // state, and the loop ends there.
    conc.moles = std::max(available - moles, 0.0);
    if (available >= moles) return;
  }
  // An element new to the solution starts with what it gains, or with 0 if it should have lost
  // some; only the loss can lead on to a warning.
  if (!listed) {
    solution.totals.push_back({.description = element.name,
                               .element = &element,
                               .moles = std::max(-moles, 0.0),
                               .units = store.db.moles_per_kilogram_string,
                               .n_pe = 0});
  }

  const double shortfall = moles - available;
  // The other solution still gets its full share, so a shortfall is matter added to the system.
  // Nothing is reported for rounding-sized amounts, or when the element is listed but all its
  // totals were empty.
  if (shortfall <= NEGLIGIBLE_SHORTFALL || (listed && available == 0)) return;
  const ShortfallWarnings& texts = role == Role::donor ? DONOR_WARNINGS : RECEIVER_WARNINGS;
  store.msg.warning_msg(RuntimeFormat{listed ? texts.depleted : texts.absent}, shortfall,
                        element.name, solution.n_user);
}

void mcd_mix_run(Store& store, const Cells& cells, McdFluxes& fluxes, double t_mix) {
  const Column& column = store.column;
  for_each_open_interface(column, [&](int i) {
    const ElementFluxes& moved =
        fluxes.mcd_interface_fluxes({.first = i, .second = i + 1, .time = t_mix});
    if (!column.is_boundary(i)) apply_fluxes(store, cells.solution(i), moved, Role::donor);
    if (!column.is_boundary(i + 1)) {
      apply_fluxes(store, cells.solution(i + 1), moved, Role::receiver);
    }
  });
}

void mcd_stagnant_run(Store& store, const Cells& cells, McdFluxes& fluxes, int mobile_cell,
                      int nmix) {
  for_each_stagnant_pair(store, cells, mobile_cell, nmix, [&](int cell, int partner, double water) {
    // The time stays at its default, because the conductance of a stagnant pair is taken from the
    // water alone.
    const ElementFluxes& moved =
        fluxes.mcd_interface_fluxes({.first = cell, .second = partner, .stagnant_water = water});
    apply_fluxes(store, cells.solution(cell), moved, Role::donor);
    apply_fluxes(store, cells.solution(partner), moved, Role::receiver);
  });
}

}  // namespace lumivo
