/*
 * Records the present moles of a cell's phases, gases, kinetic reactants and solid solution
 * components as their initial moles. In transport with interlayer diffusion, a cell without an
 * exchanger also gets a trace one, equilibrated with the cell's own solution.
 */
#include <algorithm>

#include "reaction/cell.h"
#include "reaction/initial.h"
#include "store/formula.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

constexpr double TRACE_EXCHANGER_MOLES = 2e-10;

/// Interlayer diffusion moves exchange species, so every cell needs some sites.
void add_trace_exchanger(Reactor& reactor, int cell) {
  const Name description = reactor.names.string_hsave("Interlayer diffusion: added 2e-10 moles X-");
  Exchange& exchange = reactor.entities.exchange.init(cell, cell, Description(description));
  exchange.equilibrate = true;
  // The solution with the cell's number must exist, or calculate_exchanger ends the stage.
  exchange.n_solution = cell;

  ExchangeComp& comp = exchange.comps.emplace_back();
  comp.formula = reactor.names.string_hsave("X");
  comp.moles = TRACE_EXCHANGER_MOLES;
  add_elt_list(comp.totals, formula_elements(reactor.db, comp.formula), comp.moles);
  comp.formula_totals = comp.totals;

  reactor.use.exchange.in = true;
  reactor.use.exchange.n_user = cell;
  // initial_exchanger switches the state to initial_exchange; this puts the transport state back
  // on return.
  const ScopedValue state(reactor.progress.state);
  initial_exchanger(reactor, exchange, Headings::print);
}

}  // namespace

void set_initial_moles(Reactor& reactor, int cell) {
  Entities& entities = reactor.entities;
  if (PpAssemblage* assemblage = entities.pp_assemblage.bsearch(cell)) {
    for (PurePhase& phase : assemblage->pure_phases) {
      // Negative moles count as none: -1 is recorded as 0, 2.5 as 2.5.
      phase.initial_moles = std::max(phase.moles, 0.0);
    }
  }
  if (GasPhase* gas_phase = entities.gas_phase.bsearch(cell)) {
    for (GasComp& comp : gas_phase->comps) comp.initial_moles = comp.moles;
  }
  if (Kinetics* kinetics = entities.kinetics.bsearch(cell)) {
    for (KineticsComp& comp : kinetics->comps) comp.initial_moles = comp.m;
  }
  if (SSAssemblage* assemblage = entities.s_s_assemblage.bsearch(cell)) {
    for (SS& s_s : assemblage->s_s) {
      for (SSComp& comp : s_s.comps) comp.init_moles = comp.moles;
    }
  }
  // An exchanger that the cell already has is left as it is, so a second call adds nothing.
  if (reactor.progress.state == State::transport && reactor.column.interlayer_Dflag &&
      !entities.exchange.bsearch(cell)) {
    add_trace_exchanger(reactor, cell);
  }
}

}  // namespace lumivo
