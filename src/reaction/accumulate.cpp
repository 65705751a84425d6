/*
 * Sums the parts of a step's system into the primary masters' totals and the model's running
 * values, so that a solve starts from one set of element amounts. `xsolution_zero` has to come
 * first, because the amounts are added to whatever is already there. The functions that dissolve
 * phases read the totals gathered so far to find absent elements, so they belong after the other
 * sources. Masters go through `work_with` before they are written, and it is the working masters
 * that the next `xsolution_zero` clears.
 */
#include "reaction/accumulate.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "prep/gamma_species.h"
#include "store/constants.h"
#include "store/reactant_elements.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// Moles of an absent element that a phase is made to supply.
constexpr double TRACE_MOLES = 1e-10;
/// First guess of a new exchanger's master activity, as a share of its sites.
constexpr double FREE_SITE_GUESS = 0.1;

/// Hydrogen and oxygen have totals of their own; every other element goes to its primary master.
void add_elements(System& sys, const EltList& elements, double moles) {
  for (const auto& [element, coef] : elements) {
    Master* primary = element->primary;
    // An element without a primary is passed over in silence; callers that must not lose its mass
    // check the list beforehand.
    if (!primary) continue;
    if (primary->species == sys.db.s_hplus) {
      sys.model.total_h_x += coef * moles;
    } else if (primary->species == sys.db.s_h2o) {
      sys.model.total_o_x += coef * moles;
    } else {
      // The master must be a working one before its total changes, or the amount would survive the
      // next zeroing.
      sys.db.work_with(*primary);
      primary->total += coef * moles;
    }
  }
}

/// `message` takes the name of the first element that the database lacks, and is fatal.
void require_known_elements(Messages& msg, const EltList& elements, Format<Name> message) {
  // Runs ahead of `add_elements`, which would otherwise skip the element and drop its moles
  // unnoticed.
  for (const EltCoef& entry : elements) {
    if (entry.element->primary) continue;
    ++msg.input_error;
    msg.fatal_msg(message, entry.element->name);
  }
}

/// Dissolves as much of the `available` moles as brings every absent element to a trace, and
/// answers that amount.
double dissolve_trace(System& sys, const EltList& elements, double available) {
  // One amount of the phase supplies all its elements together, so the neediest absent element
  // decides. With totals of 0, a coefficient of 2 asks for 5e-11 mol and a coefficient of 1 for
  // 1e-10, so 1e-10 dissolves.
  double amount = 0;
  for (const auto& [element, coef] : elements) {
    // A zero coefficient would divide by zero and a negative one would take the element away.
    // `is_absent` is true only for an element with a primary, so the pointer can be followed
    // below.
    if (coef > 0 && is_absent(sys.db, *element)) {
      amount = std::max(amount, (TRACE_MOLES - element->primary->total) / coef);
    }
  }
  // The phase cannot give more than it holds; with nothing available the totals stay untouched and
  // the answer is 0.
  amount = std::min(amount, available);
  if (amount <= 0) return 0;
  add_elements(sys, elements, amount);
  return amount;
}

Master* primary_master_of(const Database& db, const Conc& conc) {
  if (conc.element && conc.element->primary) return conc.element->primary;
  return db.master_bsearch_primary(conc.description);
}

/// The record's own note of its master serves unless the record has been renamed since.
Master* psi_master_of(const Database& db, const SurfaceCharge& charge) {
  if (charge.psi_master && charge.name == surface_name_of(charge.psi_master->element->name)) {
    return charge.psi_master;
  }
  return db.surface_get_psi_master(charge.name, SpeciesType::surface_psi);
}

// With `new_def` set, the record gives its charge balance and no more. Otherwise its stored log
// activity replaces that of the potential's master, and the diffuse layer's totals, already in
// moles, join the system.
void add_surface_charge(System& sys, const Surface& surface, const SurfaceCharge& charge) {
  sys.model.cb_x += charge.charge_balance;
  if (surface.new_def) return;
  if (Master* psi = psi_master_of(sys.db, charge)) {
    sys.db.work_with(*psi);
    psi->species->la = charge.la_psi;
  }
  if (surface.dl_type != DlType::none) add_elements(sys, charge.diffuse_layer_totals, 1);
}

// Goes through the whole list before answering, so one run reports each unknown element and not
// just the first.
bool reaction_element_list(Database& db, Irrev& irrev) {
  EltList& elements = irrev.elts.emplace(reactant_elements(db, irrev.list));
  bool all_known = true;
  for (const EltCoef& entry : elements) {
    if (entry.element->master) continue;
    db.msg.input_error_msg("Element or phase not defined in database, %s.", entry.element->name);
    all_known = false;
  }
  elt_list_combine(elements);
  return all_known;
}

// Steps count from 1. Without divisions each step has a value of its own, and the last value holds
// for later steps. With divisions the steps are spaced evenly between the first two values: 10 and
// 30 in 5 divisions give 10 + 20 * 2 / 4 = 20 at step 3.
double step_temperature(const StepList& t, int step) {
  if (t.values.empty()) return DEFAULT_CELSIUS;
  if (t.divisions <= 0) return t.values[std::clamp(step, 1, isize(t.values)) - 1];
  const double first = t.values.front();
  // A single value serves as both ends, which keeps the temperature constant.
  const double last = t.values[std::min(1, isize(t.values) - 1)];
  if (step > t.divisions) return last;
  // The lower bound of 1 avoids a division by zero when there is one division; step 1 then gets
  // the first value.
  return first + (last - first) * (step - 1) / std::max(t.divisions - 1, 1);
}

}  // namespace

// Hydrogen and oxygen are ruled out because their amounts are kept in `total_h_x` and `total_o_x`,
// which leaves their masters' totals saying nothing. An element without a primary does not count
// as absent either.
bool is_absent(const Database& db, const Element& element) {
  const Master* primary = element.primary;
  return primary && primary->total <= MIN_TOTAL && !is_element_of_water(db, *primary);
}

bool any_absent(const Database& db, const EltList& elements) {
  return std::ranges::any_of(elements,
                             [&](const EltCoef& entry) { return is_absent(db, *entry.element); });
}

void xsolution_zero(System& sys) {
  Model& model = sys.model;
  model.tc_x = model.ph_x = model.solution_pe_x = model.mu_x = model.ah2o_x = model.density_x = 0;
  model.total_h_x = model.total_o_x = model.cb_x = model.mass_water_aq_x = 0;
  assert(sys.db.idle_masters_are_clear());
  // Clearing the working masters is enough as long as the idle ones hold nothing, which the
  // assertion checks in debug builds. Log activities are cleared too, since `add_solution` sums
  // weighted shares into them.
  for (Master* master : sys.db.working_masters()) {
    master->total = 0;
    master->element_total = 0;
    master->species->la = 0;
  }
  if (sys.db.brine.active()) clear_gammas(sys.db, sys.model);
}

void add_solution(System& sys, const Solution& solution, double extensive, double intensive) {
  Model& model = sys.model;
  model.tc_x += solution.tc * intensive;
  model.ph_x += solution.ph * intensive;
  model.solution_pe_x += solution.solution_pe * intensive;
  model.mu_x += solution.mu * intensive;
  model.ah2o_x += solution.ah2o * intensive;
  model.density_x += solution.density * intensive;

  model.total_h_x += solution.total_h * extensive;
  model.total_o_x += solution.total_o * extensive;
  model.cb_x += solution.cb * extensive;
  model.mass_water_aq_x += solution.mass_water * extensive;

  for (const Conc& conc : solution.totals) {
    // Whatever valence state a line names, its moles go to the primary master, so the states of an
    // element end up in one total.
    if (Master* primary = primary_master_of(sys.db, conc)) {
      sys.db.work_with(*primary);
      primary->total += conc.moles * extensive;
    }
  }
  for (const auto& [element, la] : solution.master_activity) {
    if (!element || !element->master) continue;
    sys.db.work_with(*element->master);
    // The weighted sum is a mean of logarithms: -4 and -8 with weights 0.25 and 0.75 give -7.
    element->master->species->la += la * intensive;
  }
  if (sys.db.brine.active()) {
    for (const auto& [species, lg] : solution.species_gamma) {
      species->lg += lg * intensive;
      list_gamma(sys.db, sys.model, *species);
    }
  }
}

// Amounts are scaled by the fractions as given, intensive values by each positive fraction's share
// of the positive sum. Fractions of 0.6 and 0.6 therefore add 1.2 parts of water but weigh each pH
// by 0.5. A negative fraction takes amounts away and has no say in the intensive values.
void add_mix(System& sys, const Mix& mix) {
  double positive_sum = 0;
  for (const MixComp& comp : mix.comps) positive_sum += std::max(comp.fraction, 0.0);

  // Heat comes with the water of each member: the temperature is a mean over that water.
  const double tc = sys.model.tc_x;
  double heat = 0;   // C kg
  double water = 0;  // kg
  for (const auto& [n_solution, fraction] : mix.comps) {
    if (const Solution* solution = sys.entities.solution.search(n_solution)) {
      add_solution(sys, *solution, fraction, fraction > 0 ? fraction / positive_sum : 0);
      if (fraction <= 0) continue;
      heat += fraction * solution->mass_water * solution->tc;
      water += fraction * solution->mass_water;
    } else {
      ++sys.msg.input_error;
    }
  }
  // Replaces the fraction-weighted temperature that `add_solution` has just summed. Equal
  // fractions of 0.5 from 1 kg at 10 C and 3 kg at 30 C give 50 / 2 = 25 C, not 20. Without water
  // the fraction-weighted value stands.
  if (water > 0) sys.model.tc_x = tc + heat / water;
}

void add_exchange(System& sys, const Exchange& exchange) {
  for (const ExchangeComp& comp : exchange.comps) add_elements(sys, comp.totals, 1);

  // The guess needs the site totals, so it follows the loop above: 0.01 mol of sites gives
  // log10(0.001) = -3. The test for a positive total keeps the logarithm finite.
  if (exchange.new_def) {
    for (Master* master : sys.db.working_masters()) {
      if (master->type == SpeciesType::exchange && master->total > 0) {
        master->species->la = std::log10(FREE_SITE_GUESS * master->total);
      }
    }
    return;
  }
  for (const ExchangeComp& comp : exchange.comps) {
    if (comp.master) {
      sys.db.work_with(*comp.master);
      comp.master->species->la = comp.la;
    }
    sys.model.cb_x += comp.charge_balance;
  }
}

void add_surface(System& sys, const Surface& surface) {
  sys.model.dl_type_x = surface.dl_type;
  for (const SurfaceComp& comp : surface.comps) {
    // Without a double layer the charge is taken from the components; electrostatic surfaces bring
    // theirs in from the charge records at the end.
    if (surface.type == SurfaceType::no_edl) sys.model.cb_x += comp.cb;
    if (!surface.new_def && comp.master) {
      sys.db.work_with(*comp.master);
      comp.master->species->la = comp.la;
    }
    require_known_elements(sys.msg, comp.totals, "Element not defined in database, %s.");
    add_elements(sys, comp.totals, 1);
  }
  if (!surface.is_electrostatic()) return;
  for (const SurfaceCharge& charge : surface.charge) add_surface_charge(sys, surface, charge);
}

void add_gas_phase(System& sys, const GasPhase& gas_phase) {
  for (const GasComp& comp : gas_phase.comps) add_elements(sys, comp.phase->elts, comp.moles);
}

void add_kinetics(System& sys, const Kinetics& kinetics) {
  require_known_elements(sys.msg, kinetics.totals,
                         "Element %s in kinetic reaction not found in database.");
  add_elements(sys, kinetics.totals, 1);
}

// Overwrites the temperature instead of adding to it, so it has to follow the solution or mix,
// whose share would otherwise be added on top.
void add_temperature(System& sys, const Temperature& temperature, int step) {
  sys.model.tc_x = step_temperature(temperature.t, step);
}

bool add_reaction(System& sys, Irrev& irrev, int step, double step_fraction) {
  // The element list is built when the record has none yet, and is kept there for later steps.
  if (!irrev.elts && !reaction_element_list(sys.db, irrev)) return false;
  // `step_x` keeps the amount of the full step, while the totals get just the fraction asked for:
  // 0.01 mol with a fraction of 0.25 adds 0.0025 mol.
  sys.progress.step_x =
      irrev.steps.amount(step, sys.incremental_reactions) * moles_per_unit(irrev.units);
  add_elements(sys, *irrev.elts, sys.progress.step_x * step_fraction);
  return true;
}

void add_pp_assemblage(System& sys, PpAssemblage& assemblage) {
  if (!any_absent(sys.db, assemblage.elements)) return;
  for (PurePhase& pure_phase : assemblage.pure_phases) {
    if (pure_phase.precipitate_only) continue;
    // Phases are served in order, and each sees the totals as raised by those before it, so an
    // element that one phase has supplied may no longer be absent for the next.
    pure_phase.delta = dissolve_trace(sys, reacting_elements(sys.db, pure_phase), pure_phase.moles);
    // What went into the totals leaves the phase, so the mass of the whole system is unchanged;
    // `delta` records the transfer.
    pure_phase.moles -= pure_phase.delta;
  }
}

// Works like the equilibrium phases, component by component, with the formula of each component's
// phase as the list of elements.
void add_s_s_assemblage(System& sys, SSAssemblage& assemblage) {
  for (SS& s_s : assemblage.s_s) {
    for (SSComp& comp : s_s.comps) {
      comp.delta = dissolve_trace(sys, comp.phase->elts, comp.moles);
      comp.moles -= comp.delta;
    }
  }
}

}  // namespace lumivo
