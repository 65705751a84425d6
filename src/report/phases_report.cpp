// Gases, equilibrium phases, solid solutions and saturation indices.

#include <cmath>

#include "prep/log_k.h"
#include "report/blocks.h"
#include "report/report.h"
#include "report/reported.h"
#include "store/headings.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// Fewer moles than this are no bubble.
constexpr double MIN_REPORTED_GAS = 1e-12;
// Stands in the log P column for a gas whose phase is not in the model, where there is no index to
// compute. It fits the two decimals of that column.
constexpr double ABSENT_LOG_PRESSURE = -99.99;

// A gas outside the model is printed with zero pressure and zero final moles, so with 0.5 moles at
// the start its delta is -0.5. The starting amount comes from `initial_moles` in a transport cell
// and from `moles` elsewhere. Final and delta are cut to a plain 0 at MIN_TOTAL, the delta by its
// magnitude, so that rounding noise does not look like a change.
void print_gas(Store& store, const GasComp& comp) {
  const Phase& gas = *comp.phase;
  const double log_p = gas.in_model ? model_saturation_index(gas) : ABSENT_LOG_PRESSURE;
  const double p = gas.in_model ? gas.partial_pressure : 0;
  const double moles = gas.in_model ? gas.gas_moles : 0;
  const double initial = store.progress.in_transport_cell() ? comp.initial_moles : comp.moles;
  const double change = moles - initial;
  store.msg.report("%-18s%12.2f%12.3e%12.3e%12.3e%12.3e\n", gas.name, log_p, p, initial,
                   moles <= MIN_TOTAL ? 0 : moles, std::abs(change) <= MIN_TOTAL ? 0 : change);
}

// Writes 7 + 8 + 8 = 23 characters and no line end, so the caller can go on with the same line. A
// log IAP of -8.20 against a log K of -8.48 prints an index of 0.28.
void print_saturation(System& sys, const Phase& phase, double la_electron) {
  const Saturation saturation = saturation_of(sys, phase, la_electron);
  sys.msg.report("%7.2f%8.2f%8.2f", saturation.index(), saturation.log_iap, saturation.log_k);
}

// Needs an unknown whose `phase` and `pure_phase` are both set, since it reads through them
// untested; `print_pp_assemblage` passes those of type `pure_phase`.
void print_pure_phase(System& sys, const Unknown& unknown) {
  Messages& msg = sys.msg;
  const Phase& phase = *unknown.phase;
  msg.report("%-18s", phase.name);
  if (phase.in_model && !phase.rxn_model.empty()) {
    print_saturation(sys, phase, sys.db.s_eminus->la);
  } else {
    // Takes the same 23 characters as the three numbers of `print_saturation`, which keeps the
    // amounts in their columns.
    msg.report("%23s", "Element not present.");
  }

  const PurePhase& pure_phase = *unknown.pure_phase;
  const double initial = moles_at_start(sys.progress, pure_phase);
  // A phase that is used up shows a blank instead of a zero. The delta is still printed, so the
  // loss remains visible.
  const std::string final = unknown.moles > 0 ? sformat("%14.6e", unknown.moles) : "";
  const std::string amounts =
      sformat(" %14.6e %14s %14.6e", initial, final, moles_precipitated(sys.progress, unknown));
  // With an `add_formula` the amounts move to a second line, next to the formula that reacts.
  if (pure_phase.add_formula) {
    msg.report("\n\t %-18s%-15s%36s\n", pure_phase.add_formula, " is reactant", amounts);
  } else {
    msg.report("%37s\n", amounts);
  }
}

/// Inside its gap a binary solid solution is two solids, in the amounts of the lever rule.
void print_miscibility_gap(Messages& msg, const SS& s_s) {
  // The formulas below hold for two end members; a third would be ignored here.
  if (!s_s.miscibility || s_s.comps.size() < 2) return;
  const double first = s_s.comps[0].moles;
  const double second = s_s.comps[1].moles;
  const double x = second / (first + second);
  // Written as a negation so that an x that is not a number, from 0/0 when both amounts are zero,
  // returns as well. A composition exactly on an edge of the gap counts as outside it.
  if (!(x > s_s.xb1 && x < s_s.xb2)) return;

  // With 0.6 and 0.4 moles and a gap from 0.2 to 0.7, x is 0.4 and `rich` is 1 * 0.2 / 0.5 = 0.4,
  // which leaves 0.6 for the poorer solid. The test above makes the divisor positive.
  const double rich = (first + second) * (x - s_s.xb1) / (s_s.xb2 - s_s.xb1);
  msg.report("\n%14s  Solid solution is in miscibility gap\n", " ");
  msg.report("%14s  End members in pct of %s\n\n", " ", s_s.comps[1].name);
  msg.report("%22s  %11g pct  %11.2e\n", " ", 100 * s_s.xb1, first + second - rich);
  msg.report("%22s  %11g pct  %11.2e\n", " ", 100 * s_s.xb2, rich);
}

// `init_moles` and `initial_moles` are different fields: the first is the start in a transport
// cell, the second, plus `delta`, the start elsewhere. When `ss_in` is false the total, the moles
// and the fraction print as 0, which also avoids the division by `total_moles`, while the delta is
// still taken from the stored moles.
void print_solid_solution(Store& store, const SS& s_s) {
  Messages& msg = store.msg;
  msg.report("%-15s  %22s  %11.2e\n", s_s.name, "  ", s_s.ss_in ? s_s.total_moles : 0);
  for (const SSComp& comp : s_s.comps) {
    const double initial =
        store.progress.in_transport_cell() ? comp.init_moles : comp.initial_moles + comp.delta;
    msg.report("%15s  %22s  %11.2e  %11.2e  %11.2e\n", " ", comp.name, s_s.ss_in ? comp.moles : 0,
               comp.moles - initial, s_s.ss_in ? comp.moles / s_s.total_moles : 0);
  }
  if (s_s.ss_in) print_miscibility_gap(msg, s_s);
}

/// An analysis may take its pe from a redox couple instead of from the electron.
double default_electron_activity(const System& sys) {
  // The couple counts just for an initial solution and while `default_pe_x` is a valid index into
  // `pe_x`; otherwise the electron's own activity is the answer.
  const Model& model = sys.model;
  if (sys.progress.state != State::initial_solution || model.default_pe_x >= isize(model.pe_x)) {
    return sys.db.s_eminus->la;
  }
  const Rxn& rxn = model.pe_x[model.default_pe_x].rxn;
  // The log activity is log k plus each term's coefficient times its log activity: a log k of 10
  // and one term of 2 * -3 give 4.
  double la = k_calc(rxn.logk, model.tk_x);
  for (const RxnToken& term : rxn.terms()) la += term.coef * term.species->la;
  return la;
}

}  // namespace

void print_gas_phase(System& sys) {
  const GasPhase* gas_phase = sys.use.gas_phase.ptr;
  if (!sys.pr.all || !sys.pr.gas_phase || !gas_phase) return;
  const Unknown* unknown = sys.model.gas_unknown;
  // At fixed pressure the gas may not exist at all, so a missing unknown or too few moles drops
  // the whole block. Other types of gas phase are printed without this test.
  if (gas_phase->type == GasPhaseType::fixed_pressure &&
      (!unknown || unknown->moles < MIN_REPORTED_GAS)) {
    return;
  }
  Messages& msg = sys.msg;
  print_centered(msg, "Gas phase");
  msg.report("\n");
  msg.report("Total pressure: %8.4f   atmospheres\n", gas_phase->total_p);
  msg.report("    Gas volume: %10.2e liters\n", gas_phase->volume);
  msg.report("\n%68s\n%78s\n", "Moles in gas", "----------------------------------");
  msg.report("%-18s%12s%12s%12s%12s%12s\n\n", "Component", "log P", "P", "Initial", "Final",
             "Delta");
  for (const GasComp& comp : gas_phase->comps) print_gas(sys, comp);
  msg.report("\n");
}

void print_pp_assemblage(System& sys) {
  if (!sys.pr.equilibrium_phases || !sys.model.pure_phase_unknown) return;
  Messages& msg = sys.msg;
  print_centered(msg, "Phase assemblage");
  msg.report("%73s\n", "Moles in assemblage");
  msg.report("%-18s%7s%8s%8s", "Phase", "SI", "log IAP", "log KT");
  msg.report(" %12s%12s%12s\n\n", " Initial", " Final", " Delta");
  // The rows follow the order of the unknowns in the model, not that of the assemblage's
  // definition.
  for (const Unknown& unknown : sys.model.x) {
    if (unknown.type == UnknownType::pure_phase) print_pure_phase(sys, unknown);
  }
  msg.report("\n");
}

void print_s_s_assemblage(Store& store) {
  const SSAssemblage* assemblage = store.use.s_s_assemblage.ptr;
  if (!store.pr.solid_solutions || !assemblage) return;
  Messages& msg = store.msg;
  print_centered(msg, "Solid solutions");
  msg.report("\n");
  msg.report("%-15s  %22s  %11s  %11s  %11s\n\n", "Solid solution", "Component", "Moles",
             "Delta moles", "Mole fract");
  for (const SS& s_s : assemblage->s_s) print_solid_solution(store, s_s);
  msg.report("\n");
}

void print_saturation_indices(System& sys) {
  if (!sys.pr.saturation_indices) return;
  Messages& msg = sys.msg;
  // Worked out once and used for every row. `print_pure_phase` takes the electron's own activity
  // instead.
  const double la_electron = default_electron_activity(sys);
  print_centered(msg, "Saturation indices");
  msg.report("\t%-15s%7s%8s%8s\n\n", "Phase", "SI", "log IAP", "log KT");
  for (const Phase* phase : sys.db.phases) {
    if (!has_saturation_index(*phase)) continue;
    msg.report("\t%-15s", phase->name);
    print_saturation(sys, *phase, la_electron);
    msg.report("  %s\n", phase->formula);
  }
  msg.report("\n");
}

}  // namespace lumivo
