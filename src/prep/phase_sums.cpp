/*
 * Compiles the equations of phase boundaries, pure phases, gases and solid solutions into the sums
 * of a model. Little is calculated here: the helpers record addresses of values such as `lk` and
 * `la` with their coefficients, and the solver's sums read through them later, so those values
 * must stay where they are. Each of the four builders goes through its unknowns or gas components,
 * adds an equilibrium or pressure equation and its derivatives and, except for phase boundaries,
 * ties the phase to the element balances. Formulas pass through `balance_elements`, which works in
 * one shared scratch list.
 */
#include <algorithm>

#include "prep/redox.h"
#include "prep/sums.h"
#include "prep/unknowns.h"
#include "store/formula.h"
#include "store/reactant_elements.h"

namespace lumivo {
namespace {

/// The balance of hydrogen or of oxygen; null for any other element.
Unknown* water_balance(const Model& model, const Element& element) {
  if (element.name == "H") return model.mass_hydrogen_unknown;
  if (element.name == "O") return model.mass_oxygen_unknown;
  return nullptr;
}

Unknown* solid_element_balance(Store& store, Model& model, const Phase& phase,
                               const Element& element) {
  // A null here means either another element or a model without that water balance; both go on to
  // the element's master.
  if (Unknown* balance = water_balance(model, element)) return balance;
  Master* master = balance_master(element);
  if (master && master->in_model != MasterIn::not_in) return master->unknown;
  if (!store.progress.in_cell()) {
    store.msg.warning_msg("Element in phase, %s, is not in model.", phase.name);
  }
  if (master) {
    store.db.work_with(*master);
    // The phase's log IAP still reads this activity through its address, so it must hold the value
    // for an absent species. The species is also noted in the book, as part of what this model set
    // in the database.
    master->species->la = LA_ABSENT;
    model.book.absent.push_back(master->species);
  }
  return nullptr;
}

void add_solid_transfers(Store& store, Model& model, const Unknown& solid, const EltList& formula) {
  // The loop runs over `scratch.elts` itself, so nothing called inside it may call
  // `balance_elements`.
  for (const EltCoef& entry : balance_elements(store.db, model, formula)) {
    if (Unknown* balance = solid_element_balance(store, model, *solid.phase, *entry.element)) {
      add_dissolution(model, solid, *balance, entry.coef);
    }
  }
}

/// Subtracts the log ion activity product of an unknown's phase from its sum.
void subtract_log_iap(Model& model, Unknown& unknown) {
  for (const RxnToken& term : unknown.phase->rxn_model.terms()) {
    store_mb(model, &term.species->la, unknown, -term.coef);
  }
}

/// The sum is log K + SI - log IAP.
void add_saturation_sum(Model& model, Unknown& unknown) {
  // The sum is zero at the target saturation. With log K -8.48, SI 0 and two terms of coefficient
  // 1 at log activities -4 and -4.48, it is -8.48 + 0 + 4 + 4.48 = 0.
  store_mb(model, &unknown.phase->lk, unknown, 1);
  store_mb(model, &unknown.si, unknown, 1);
  subtract_log_iap(model, unknown);
}

void add_iap_derivatives(Model& model, const Unknown& unknown) {
  for (const RxnToken& term : unknown.phase->rxn_model.terms()) {
    const Master* master = model_master(*term.species);
    if (master && master->unknown) {
      // The sum holds `-coef * la`, but the entry is `+coef`: the matrix takes the derivative of
      // the sum with its sign turned. The -1 factors in `add_composition_derivatives` follow the
      // same convention.
      add_jacobian_constant(model, unknown, *master->unknown, term.coef);
    }
  }
}

void add_composition_derivatives(Store& store, Model& model, const Unknown& member) {
  JacobianRow row(store, model, member);
  if (!member.s_s->is_ideal()) {
    // A solid solution that is not ideal is treated as a pair in neighbouring rows. Members
    // numbered 7 and 8 both get `first` = 7, and so fill columns 7 and 8.
    const int first = member.s_s_comp_index == 0 ? member.number : member.number - 1;
    row.add_jacobian_term(&member.ss_deriv2, model.x[first], -1);
    row.add_jacobian_term(&member.ss_deriv1, model.x[first + 1], -1);
    return;
  }
  // The members must stand in `x` one after another, in the order of `comps`. Member 9 with
  // component index 2 gives `first` = 7; of three components, columns 7 and 8 take `ss_deriv0` and
  // its own column 9 takes `ss_deriv1`.
  const int first = member.number - member.s_s_comp_index;
  for (int k = 0; k < isize(member.s_s->comps); ++k) {
    row.add_jacobian_term(k == member.s_s_comp_index ? &member.ss_deriv1 : &member.ss_deriv0,
                          model.x[first + k], -1);
  }
}

Unknown* gas_element_balance(const Model& model, const Element& element) {
  if (Unknown* balance = water_balance(model, element)) return balance;
  const Master* master = balance_master(element);
  return master ? master->unknown : nullptr;
}

/// The derivatives of an amount that is proportional to the partial pressure of a gas.
void add_pressure_derivatives(Messages& msg, JacobianRow& row, const Phase& gas,
                              const double* amount, double coef) {
  for (const RxnToken& term : gas.rxn_model.terms()) {
    const Master* master = model_master(*term.species);
    // The address tells which equation is being built: a missing master is reported for the
    // element balances, and not again for the partial pressure row.
    if (!master && amount == &gas.gas_moles) {
      msg.input_error_msg("Element needed for gas component, %s, is not in model.", gas.name);
    }
    if (!master || !master->unknown) continue;
    if (master->in_model == MasterIn::not_in) {
      msg.input_error_msg("Element, %s, in phase, %s, is not in model.", master->element->name,
                          gas.name);
    }
    row.add_jacobian_term(amount, *master->unknown, coef * term.coef, term.name);
  }
}

void build_gas_equations(Store& store, Model& model, const Phase& gas) {
  Messages& msg = store.msg;
  Unknown& gas_moles = *model.gas_unknown;
  const bool debug = store.knobs.debug_prep;
  const bool fixed_pressure = gas_moles.gas_phase->type == GasPhaseType::fixed_pressure;
  // This refers to the shared scratch list and is read by both loops below, so it must not be
  // refilled between them.
  const EltList& elts = balance_elements(store.db, model, gas.elts);

  if (debug) msg.report("\n\tMass balance summations %s.\n\n", gas.name);
  for (const EltCoef& entry : elts) {
    Unknown* balance = gas_element_balance(model, *entry.element);
    if (!balance) continue;
    store_mb(model, &gas.gas_moles, *balance, entry.coef);
    if (debug) msg.report("\t\t%-24s%10.3f\n", balance->description, entry.coef);
  }

  if (debug) msg.report("\n\tJacobian summations %s.\n\n", gas.name);
  for (const EltCoef& entry : elts) {
    const Unknown* balance = gas_element_balance(model, *entry.element);
    if (!balance) continue;
    if (debug) msg.report("\n\t%s.\n", balance->description);
    JacobianRow row(store, model, *balance);
    add_pressure_derivatives(msg, row, gas, &gas.gas_moles, entry.coef);
    // At fixed pressure the total moles of gas are an unknown too, so each balance also depends on
    // them, in proportion to this gas's mole fraction.
    if (fixed_pressure) {
      row.add_jacobian_term(&gas.mole_fraction, gas_moles, entry.coef, "gas moles");
    }
  }

  if (!fixed_pressure) return;
  if (debug) msg.report("\n\tPartial pressure eqn %s.\n\n", gas.name);
  // Each component adds its pressure to the same unknown, so the sum ends up as the total over the
  // gases in the model.
  store_mb(model, &gas.partial_pressure, gas_moles, 1);
  JacobianRow row(store, model, gas_moles);
  add_pressure_derivatives(msg, row, gas, &gas.partial_pressure, 1);
}

/// Combines a list and counts its hydrogen as the unknown "Hydrogen" does: H less twice O.
void adjust_hydrogen_for_oxygen(Database& db, EltList& elts) {
  elt_list_combine(elts);
  const auto oxygen =
      std::ranges::find_if(elts, [](const EltCoef& entry) { return entry.element->name == "O"; });
  if (oxygen == elts.end()) return;
  // The amount is taken before `push_back`, which may invalidate the iterator. A formula with 4 H
  // and 6 O gets -12 H, which the second combine merges to -8; water itself comes to 0.
  const double hydrogen_in_water = 2 * oxygen->coef;
  elts.push_back({&db.element_store("H"), -hydrogen_in_water});
  elt_list_combine(elts);
}

}  // namespace

const EltList& balance_elements(Database& db, Model& model, const EltList& formula) {
  // Works on a copy, so the caller's formula keeps its true hydrogen count. The result is valid
  // until the next call overwrites it.
  model.scratch.elts = formula;
  adjust_hydrogen_for_oxygen(db, model.scratch.elts);
  return model.scratch.elts;
}

Master* balance_master(const Element& element) {
  Master* master = element.primary;
  // When the primary master is not in the model, its species' secondary master stands in. That one
  // may be out of the model as well, so callers that need a balance still have to check.
  return !master || master->in_model != MasterIn::not_in ? master : master->species->secondary;
}

void build_phase_boundary_equations(Store& store, Model& model) {
  if (!model.solution_phase_boundary_unknown) return;
  for (Unknown& boundary : model.x) {
    if (boundary.type != UnknownType::phase_boundary) continue;
    // A boundary phase that is not in the model is an input error and ends the build of these
    // equations, whereas the other builders just pass over such a phase.
    if (!boundary.phase->in_model) {
      store.msg.input_error_msg(
          "Solution does not contain all elements for phase-boundary mineral, %s.",
          boundary.phase->name);
      return;
    }
    add_saturation_sum(model, boundary);
    add_iap_derivatives(model, boundary);
  }
}

void build_pure_phase_equations(Store& store, Model& model) {
  for (Unknown& unknown : model.x) {
    if (unknown.type != UnknownType::pure_phase || !unknown.phase->in_model) continue;
    add_saturation_sum(model, unknown);
    add_iap_derivatives(model, unknown);
    add_solid_transfers(store, model, unknown, reacting_elements(store.db, *unknown.pure_phase));
  }
}

void build_gas_phase_equations(Store& store, Model& model) {
  if (!model.gas_unknown) return;
  for (const GasComp& comp : model.gas_unknown->gas_phase->comps) {
    if (comp.phase->in_model) build_gas_equations(store, model, *comp.phase);
  }
}

void build_solid_solution_equations(Store& store, Model& model) {
  for (Unknown& member : model.x) {
    if (member.type != UnknownType::solid_solution || !member.phase->in_model) continue;
    // The sum is log K - log IAP + log10 fraction + log10 gamma. With log K -8, log IAP -9,
    // fraction 0.1 and gamma 1 it is -8 + 9 - 1 + 0 = 0. No saturation index enters, unlike for a
    // pure phase.
    store_mb(model, &member.phase->lk, member, 1);
    subtract_log_iap(model, member);
    store_mb(model, &member.ss_log10_fraction, member, 1);
    store_mb(model, &member.ss_log10_gamma, member, 1);
    add_iap_derivatives(model, member);
    add_composition_derivatives(store, model, member);
    add_solid_transfers(store, model, member, member.phase->elts);
  }
}

}  // namespace lumivo
