/*
 * Links gas phases, equilibrium phases and solid solutions to the phases of the database and
 * derives their starting values. Each entry point passes a callback to `complete_and_copy`, whose
 * result tells whether the entity is ready to be copied over its number range. Phases are found by
 * binary search, so the database must have been sorted before. A missing phase is reported, and
 * the work goes on to find further errors.
 */
#include "prep/solid_solution.h"
#include "prep/tidy_stages.h"
#include "store/formula.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

void tidy_gas(Database& db, const GasPhase& gas_phase, GasComp& gas) {
  gas.phase = db.phase_bsearch(gas.name);
  if (!gas.phase) {
    db.msg.input_error_msg("Gas not found in PHASES data base, %s.", gas.name);
    return;
  }
  if (gas_phase.equilibrate) {
    // The moles are left alone here, because the initial calculation that equilibrates the gas
    // supplies them.
    if (gas_phase.type == GasPhaseType::fixed_volume) return;
    db.msg.input_error_msg(
        "Gas phase %d: can not use '-equilibrium' option with fixed pressure gas phase.",
        gas_phase.n_user);
  }
  // The ideal gas law, n = PV / RT: 1 atm in 1 litre at 298.15 K gives about 0.041 mol. A gas
  // without a pressure gets 0 mol.
  gas.moles = gas.p_read.value_or(0) * gas_phase.volume / (R_LITER_ATM * gas_phase.temperature);
}

void add_alternative_elements(Database& db, PurePhase& pure_phase, EltList& elements) {
  if (const Phase* other = db.phase_bsearch(pure_phase.add_formula)) {
    // The field may hold a phase name or a formula. A name is replaced by its formula for good, so
    // later readers can parse the field directly.
    pure_phase.add_formula = other->formula;
  }
  EltList formula;
  get_elts_in_species(db, pure_phase.add_formula, 1, formula);
  for (const EltCoef& entry : formula) {
    if (entry.element->master) continue;
    db.msg.input_error_msg(
        "Element \"%s\" in alternative phase for \"%s\" in EQUILIBRIUM_PHASES not found in "
        "database.",
        entry.element->name, pure_phase.name);
  }
  add_elt_list(elements, formula, 1);
}

void tidy_pure_phase(Database& db, PurePhase& pure_phase, EltList& elements) {
  pure_phase.phase = db.phase_bsearch(pure_phase.name);
  if (pure_phase.phase) {
    add_elt_list(elements, pure_phase.phase->elts, 1);
  } else {
    db.msg.input_error_msg("Phase not found in data base, %s.", pure_phase.name);
  }
  if (pure_phase.add_formula) add_alternative_elements(db, pure_phase, elements);
}

void link_end_member(Database& db, SSComp& comp, int n_user) {
  comp.phase = db.phase_bsearch(comp.name);
  if (comp.phase) {
    comp.phase->gas_moles = comp.phase->mole_fraction = 0;
  } else {
    db.msg.input_error_msg("Phase not found in data base, %s, assemblage %d.", comp.name, n_user);
  }
}

// The floor keeps the divisions by moles and the logarithms of fractions finite for an absent
// component.
double positive_moles(const SSComp& comp) { return comp.moles > 0 ? comp.moles : MIN_TOTAL; }

void set_ideal_terms(SS& s_s, double total) {
  for (SSComp& comp : s_s.comps) {
    const double moles = positive_moles(comp);
    comp.log10_lambda = 0;
    comp.dn = 1 / total;
    // Equals 1/moles - 1/total, the derivative of ln(moles/total) by the component's own moles.
    // For 1 mol in a total of 4, `dn` is 0.25 and `dnc` is 3/4 = 0.75.
    comp.dnc = (total - moles) / (total * moles);
  }
}

/// The activity coefficients, and the first values of the derivatives by the moles of component 1
/// (`dnb`) and of component 2 (`dnc`).
void set_binary_terms(SS& s_s, double total) {
  // Exactly the first two components are read, so a non-ideal solution must have both. With `a0`
  // and `a1` zero only the leading terms remain: 1 and 3 mol give a `dnb` of -0.75 for the first
  // component and 0.25 for the second.
  SSComp& first = s_s.comps[0];
  SSComp& second = s_s.comps[1];
  const double a0 = s_s.a0;
  const double a1 = s_s.a1;
  const double m1 = first.moles == 0 ? MIN_TOTAL : first.moles;
  const double m2 = second.moles == 0 ? MIN_TOTAL : second.moles;
  const double x1 = m1 / total;
  const double x2 = m2 / total;
  const double s = x1 + x2;

  first.log10_lambda = Guggenheim{a0, a1}.ln_gamma1(x2) / LOG_10;
  second.log10_lambda = Guggenheim{a0, a1}.ln_gamma2(x2) / LOG_10;
  first.dn = second.dn = 1 / total;
  first.dnb = -x2 / m1 + x2 * x2 * (2 * a0 * s + a1 * (8 * x2 * s - 2 * x2 - 6 * x1)) / total;
  first.dnc = (1 - x1 * x2 * s * (2 * a0 - a1 * (6 - 8 * x2 - 4 * x2 * s))) / total;
  second.dnb = (1 - x1 * x2 * (2 * a0 * s + a1 * (8 * x2 * s - 2 * x2 - 6 * x1))) / total;
  second.dnc = -x1 / m2 + x1 * x1 * (2 * a0 * s + a1 * (8 * x2 * s - 2 * x2 - 6 * x1)) / total;
}

void complete_solid_solution(Store& store, SS& s_s) {
  if (!solid_solution_guggenheim_params(store.msg, s_s)) return;
  double total = 0;
  for (SSComp& comp : s_s.comps) {
    // `moles` itself stays as entered; only the initial amount and the sums below use the floor.
    if (comp.moles <= 0) comp.initial_moles = MIN_TOTAL;
    total += positive_moles(comp);
  }
  for (SSComp& comp : s_s.comps) {
    // The fractions use the same floored moles as the total, so they add up to 1: 1 and 3 mol give
    // 0.25 and 0.75.
    comp.fraction_x = positive_moles(comp) / total;
    comp.log10_fraction_x = std::log10(comp.fraction_x);
  }
  s_s.dn = 1 / total;
  if (s_s.is_ideal()) {
    set_ideal_terms(s_s, total);
  } else {
    set_binary_terms(s_s, total);
    s_s_prep_and_describe(store, s_s);
  }
}

}  // namespace

void tidy_gas_phases(Store& store) {
  complete_and_copy(store.entities.gas_phase, [&](GasPhase& gas_phase) {
    // A gas phase that was completed earlier is left as it is and not copied again.
    if (!gas_phase.new_def) return false;
    for (GasComp& gas : gas_phase.comps) tidy_gas(store.db, gas_phase, gas);
    // One that is to be equilibrated is completed and copied by its initial calculation.
    gas_phase.new_def = gas_phase.equilibrate;
    return !gas_phase.equilibrate;
  });
}

void tidy_pp_assemblages(Store& store) {
  complete_and_copy(store.entities.pp_assemblage, [&](PpAssemblage& assemblage) {
    assemblage.new_def = false;
    // The list is rebuilt on each pass, since a database change tidies old assemblages again and
    // would otherwise count their elements twice.
    assemblage.elements.clear();
    for (PurePhase& pure_phase : assemblage.pure_phases) {
      tidy_pure_phase(store.db, pure_phase, assemblage.elements);
    }
    elt_list_combine(assemblage.elements);
    return true;
  });
}

void tidy_s_s_assemblages(Store& store) {
  complete_and_copy(store.entities.s_s_assemblage, [&](SSAssemblage& assemblage) {
    for (SS& s_s : assemblage.s_s) {
      // The links are renewed even for old assemblages, because a database change can bring them
      // here again. The derived terms below are computed only for new definitions.
      for (SSComp& comp : s_s.comps) link_end_member(store.db, comp, assemblage.n_user);
      if (assemblage.new_def) complete_solid_solution(store, s_s);
    }
    assemblage.new_def = false;
    return true;
  });
}

}  // namespace lumivo
