/*
 * Writes stored entities back as keyword blocks, with numbers printed so that they read back as
 * the same double. A function that takes a number looks the entity up and returns before it opens
 * a stream if there is none; then it writes the block's header and hands the lines to the helpers
 * above. Sorbents take the most work: each component is written in a form that depends on what its
 * sites hang on, and solution_for decides whether a closing -equil line must restore the
 * composition.
 */
#include "input/dump.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "input/dump_isotopes.h"
#include "input/dump_stream.h"
#include "store/formula.h"

namespace lumivo {
namespace {

/// Sites that live on a reactant keep the formula that comes and goes with it, and a diffuse layer
/// holds water of its own: what these hold is not written as a formula.
bool holds_more_than_formulas(const Exchange& exchange) {
  return exchange.related_phases || exchange.related_rate;
}

bool holds_more_than_formulas(const Surface& surface) {
  return surface.related_phases || surface.related_rate || surface.dl_type != DlType::none;
}

/// The number of the solution whose composition a sorbent is to take on. One that holds more than
/// its formulas can say takes its composition back from the water of its cell, with which it was
/// last in equilibrium. A sorbent of a batch reaction may have no water of its own number, and
/// makes do with the water in use.
template <class Sorbent>
std::optional<int> solution_for(Store& store, const Sorbent& sorbent) {
  // A definition that asks for equilibration keeps the solution number it was given; whether that
  // solution exists is not checked here.
  if (sorbent.equilibrate) return sorbent.n_solution;
  if (sorbent.new_def || !holds_more_than_formulas(sorbent)) return std::nullopt;
  // The water with the sorbent's own number comes before anything that is in use.
  if (store.entities.solution.bsearch(sorbent.n_user)) return sorbent.n_user;

  const UseRecord& use = store.use;
  // Surface 5 without a solution 5 takes solution 3 if the mix in use starts with solution 3. With
  // no such mix it takes the solution in use, say 7. With neither, its own number 5 is returned
  // all the same.
  const Mix* mix = use.mix.in ? store.entities.mix.bsearch(use.mix.n_user) : nullptr;
  if (mix && !mix->comps.empty()) return mix->comps.front().n_solution;
  return use.solution.in ? use.solution.n_user : sorbent.n_user;
}

void dump_equilibrate(DumpStream& out, std::optional<int> n_solution) {
  if (n_solution) out.write("\t-equil  %d\n", *n_solution);
}

/// A coefficient inside a formula, which has no exponents. Below this it is taken for none.
constexpr double LEAST_COEFFICIENT = 1e-200;

// Plain digits are forced because an "e" would be read as part of the formula: 1.2e-7 becomes
// 0.00000012. A finite double needs at most about 330 characters this way, which fits the 400 of
// DumpStream::exact.
std::string formula_coefficient(double value) {
  return DumpStream::exact(value, std::chars_format::fixed);
}

/// The formula of one mole of sites with all that they hold, charge (eq) included. Read as the
/// formula of a component with `sites.coef` moles, it gives the component back as it is.
std::string holding_formula(const EltCoef& sites, const EltList& held, double charge) {
  // With 2 mol of sites X holding 3 mol H and 2 mol O at a charge of 1 eq, the result is
  // "XH1.5O+0.5", to be written with 2 moles. The division needs sites.coef above 0, which
  // sites_of ensures for the callers here.
  std::string formula = sites.element->name.str();
  for (const EltCoef& entry : held) {
    const double per_site = entry.coef / sites.coef;
    // The negated comparison also drops negative amounts and NaN. The sites themselves are
    // skipped, as their name already opens the formula.
    if (entry.element == sites.element || !(per_site > LEAST_COEFFICIENT)) continue;
    formula += entry.element->name.view();
    if (per_site != 1) formula += formula_coefficient(per_site);
  }
  const double z = charge / sites.coef;
  // The sign is written by hand because to_chars puts none before a positive number; the magnitude
  // then follows without one.
  if (std::abs(z) > LEAST_COEFFICIENT)
    formula += (z > 0 ? "+" : "-") + formula_coefficient(std::abs(z));
  return formula;
}

// Returns the first site of the given kind with a positive amount, as a pointer into `totals` that
// lasts no longer than that list. Null tells the callers to use another form or to write nothing.
const EltCoef* sites_of(const EltList& totals, SpeciesType kind) {
  const auto found = std::ranges::find_if(
      totals, [kind](const EltCoef& entry) { return is_site(entry, kind) && entry.coef > 0; });
  return found == totals.end() ? nullptr : &*found;
}

/// Sites on a reactant are written with the moles of their formula that they hold, which the
/// solver left to its tolerance and the proportion to the reactant would not give back exactly.
void dump_moles_held(DumpStream& out, Database& db, const SiteComp& comp, SpeciesType kind) {
  // dump_site calls this for every component it writes, so the test for a rate stands here;
  // components on a phase or on nothing add no words.
  const EltCoef* sites = comp.rate_name ? sites_of(comp.totals, kind) : nullptr;
  if (!sites) return;
  for (const EltCoef& entry : formula_elements(db, comp.formula)) {
    if (entry.element == sites->element && entry.coef > 0) {
      // The total counts sites, while the input wants moles of formula. If the formula has 2 sites
      // and 0.06 mol of sites are held, 0.03 is written.
      out.write("  sites %s", out.exact(sites->coef / entry.coef));
      return;
    }
  }
}

// The first form that fits is taken: sites on a phase, sites on a rate, sites of their own, and
// last a bare list of totals. Related sites keep their formula and the proportion to the reactant;
// independent ones put all that they hold into the formula, with the moles of sites as the amount.
void dump_exchange_comp(DumpStream& out, Database& db, const ExchangeComp& comp) {
  if (comp.phase_name) {
    out.write("\t%-15s\t%-15s%s\n", comp.formula, comp.phase_name,
              out.amount(comp.phase_proportion));
  } else if (comp.rate_name) {
    out.write("\t%-15s\t%-15s  kine%s", comp.formula, comp.rate_name,
              out.amount(comp.phase_proportion));
    dump_moles_held(out, db, comp, SpeciesType::exchange);
    out.write("\n");
  } else if (const EltCoef* sites = sites_of(comp.totals, SpeciesType::exchange)) {
    out.write("\t%-15s%s\n", holding_formula(*sites, comp.totals, 0), out.amount(sites->coef));
  } else {
    for (const EltCoef& total : comp.totals) {
      out.write("\t%-15s%s\n", total.element->name, out.amount(total.coef));
    }
  }
}

/// The charge that a component brings into the system, eq: that of its sites without
/// electrostatics, else that of its surface, which the first of the surface's sites carries.
double charge_held(const Surface& surface, const SurfaceComp& comp, bool first_of_charge) {
  // Without electrostatics each component has its own balance. Otherwise several components can
  // share one charge, and giving its balance to the first alone keeps it from being counted once
  // per component when the block is read back.
  if (!surface.is_electrostatic()) return comp.cb;
  return first_of_charge ? surface.charge.at(comp.charge).charge_balance : 0;
}

void dump_site(DumpStream& out, Database& db, const Surface& surface, const SurfaceComp& comp,
               bool first_of_charge) {
  const EltCoef* sites = sites_of(comp.totals, SpeciesType::surface);
  if (comp.is_related()) {
    // The formula says what comes and goes with the sites of a reactant.
    out.write("\t%-13s", comp.formula);
  } else if (sites) {
    out.write("\t%-13s",
              holding_formula(*sites, comp.totals, charge_held(surface, comp, first_of_charge)));
  } else {
    // An unrelated component without sites leaves no line at all, so its area and capacitances are
    // not written either.
    return;
  }
  if (comp.phase_name) {
    out.write("\t%-13s  equi %s", comp.phase_name, out.amount(comp.phase_proportion));
  } else if (comp.rate_name) {
    out.write("\t%-13s  kine %s", comp.rate_name, out.amount(comp.phase_proportion));
  } else {
    out.write("\t%s", out.exact(sites->coef));
  }

  // Null without electrostatics, which leaves out the area, grams, dw and capacitances below.
  const SurfaceCharge* charge =
      surface.is_electrostatic() ? &surface.charge.at(comp.charge) : nullptr;
  if (charge) {
    out.write("%s", out.amount(charge->specific_area));
    // These numbers go by position, so the grams must follow the area directly, ahead of any
    // option word. Each amount() brings its own leading space.
    if (!comp.is_related()) out.write("%s", out.amount(charge->grams));
    if (!comp.is_related() && comp.dw > 0) out.write("  dw%s", out.amount(comp.dw));
  }
  dump_moles_held(out, db, comp, SpeciesType::surface);
  if (charge && surface.type == SurfaceType::cd_music) {
    // The leading line break ends the component's line, and the write below ends whichever line is
    // last. Hence nothing more may be added to the component's line after this point.
    out.write("\n\t-capacitances%s%s", out.amount(charge->capacitance0),
              out.amount(charge->capacitance1));
  }
  out.write("\n");
}

void dump_electrostatics(DumpStream& out, const Surface& surface) {
  if (surface.type == SurfaceType::no_edl) out.write("\t-no_edl\n");
  if (surface.type == SurfaceType::cd_music) out.write("\t-cd_music\n");

  if (surface.dl_type == DlType::donnan) {
    // A thickness given in Debye lengths takes precedence; the fixed thickness is written only
    // when there is none.
    if (surface.debye_lengths > 0) {
      out.write("\t-donnan\tdebye_lengths %s", out.exact(surface.debye_lengths));
    } else {
      out.write("\t-donnan\t%s", out.exact(surface.thickness));
    }
    // A default-constructed record supplies the usual values, so a changed default in Surface
    // carries over to this test. Only what differs from it is written.
    const Surface usual;
    if (surface.ddl_viscosity != usual.ddl_viscosity) {
      out.write("  viscosity %s", out.exact(surface.ddl_viscosity));
    }
    if (surface.ddl_limit != usual.ddl_limit) out.write("  limit%s", out.amount(surface.ddl_limit));
    out.write("\n");
  } else if (surface.dl_type == DlType::diffuse_layer) {
    out.write("\t-diffuse_layer\t%s\n", out.exact(surface.thickness));
  }
  if (surface.only_counter_ions) out.write("\t-only_counter_ions\n");
}

/// L. At a fixed pressure it follows from the moles; the stored one may be that of the definition.
double gas_volume(const GasPhase& gas, double tk) {
  // Ideal gas law, V = nRT/P: 0.05 mol at 298.15 K and 1 atm give about 1.22 L. With no moles or
  // no pressure the stored volume stands, which also avoids a division by zero.
  double moles = 0;
  for (const GasComp& comp : gas.comps) moles += comp.moles;
  const bool follows = gas.type == GasPhaseType::fixed_pressure && moles > 0 && gas.total_p > 0;
  return follows ? moles * R_LITER_ATM * tk / gas.total_p : gas.volume;
}

void dump_kinetics_comp(DumpStream& out, const KineticsComp& comp) {
  out.write("%-15s\n\t-formula ", comp.rate_name);
  for (const NameCoef& term : comp.list) out.write("   %s %s", term.name, out.amount(term.coef));
  out.write("\n\t-tol %s\n", out.exact(comp.tol));
  out.write("\t-m0  %s\n", out.exact(comp.m0));
  out.write("\t-m   %s\n", out.exact(comp.m));
  // An empty -parm line is never written. Otherwise all numbers come before all words, each list
  // in its own order.
  if (comp.d_params.empty() && comp.c_params.empty()) return;
  out.write("\t-parm");
  for (const double value : comp.d_params) out.write("%s", out.amount(value));
  for (const Name word : comp.c_params) out.write("  %s", word);
  out.write("\n");
}

void dump_integrator(DumpStream& out, const Kinetics& kinetics) {
  // As with the surface, the defaults come from a fresh record, and the order and step limit of
  // the stiff solver are written only when that solver is on.
  const Kinetics usual;
  if (kinetics.rk != usual.rk) out.write("\t-runge_kutta %d\n", kinetics.rk);
  if (kinetics.bad_step_max != usual.bad_step_max) {
    out.write("\t-bad_step_max %d\n", kinetics.bad_step_max);
  }
  if (kinetics.use_stiff) {
    out.write("\t-cvode true\n\t-cvode_order %d\n\t-cvode_steps %d\n", kinetics.stiff_order,
              kinetics.stiff_steps);
  }
}

/// The values of a step list with their units, up to the end of the line.
void dump_steps(DumpStream& out, const StepList& steps, std::string_view units) {
  // The values 0.5 with units "mol" and 4 divisions give " 0.5 mol in 4 step" after the tab. With
  // no divisions the values stand as a plain list and continue whatever the caller has begun, such
  // as "-steps".
  if (steps.divisions > 0) out.write("\t");
  for (const double value : steps.values) out.write("%s", out.amount(value));
  if (!units.empty()) out.write(" %s", units);
  if (steps.divisions > 0) out.write(" in %d step", steps.divisions);
  out.write("\n");
}

}  // namespace

// Lets other code ask for the number that dump_exchange would write after -equil. Both go through
// solution_for, so the two answers agree as long as the store and what is in use stay the same.
std::optional<int> equilibration_solution(Store& store, const Exchange& exchange) {
  return solution_for(store, exchange);
}

std::optional<int> equilibration_solution(Store& store, const Surface& surface) {
  return solution_for(store, surface);
}

void dump_solution(Store& store, int n_user) {
  if (const Solution* solution = store.entities.solution.search(n_user)) {
    dump_solution(store, *solution, n_user);
  }
}

// The number in the header is the argument and not the record's own, so a record can be written
// under another number.
void dump_solution(Store& store, const Solution& solution, int n_user) {
  DumpStream out(store);
  out.write("SOLUTION %d\n\tunits  mol/kgw\n", n_user);
  out.write("\ttemp  %s\n", out.exact(solution.tc));
  out.write("\tpH    %s\n", out.exact(solution.ph));
  out.write("\tpe    %s\n", out.exact(solution.solution_pe));
  // The concentrations below are per kilogram of water, so this mass is needed to get the moles
  // back: 0.002 mol in 2 kg is written as 0.001 with water 2.
  out.write("\twater %s\n", out.exact(solution.mass_water));
  for (const NameCoef& line : concentration_lines(store.db, solution)) {
    out.write("\t%-6s %s\n", line.name, out.exact(line.coef));
  }
}

void dump_exchange(Store& store, int n_user) {
  const Exchange* exchange = store.entities.exchange.bsearch(n_user);
  if (!exchange) return;
  DumpStream out(store);
  out.write("EXCHANGE %d\n", n_user);
  for (const ExchangeComp& comp : exchange->comps) dump_exchange_comp(out, store.db, comp);
  // Only the value false is written; a missing line stands for true.
  if (!exchange->pitzer_exchange_gammas) out.write("\t-pitzer_exchange_gammas false\n");
  dump_equilibrate(out, solution_for(store, *exchange));
}

void dump_surface(Store& store, int n_user) {
  const Surface* surface = store.entities.surface.bsearch(n_user);
  if (!surface) return;
  DumpStream out(store);
  out.write("SURFACE %d\n", n_user);
  std::set<int> charges_written;
  for (const SurfaceComp& comp : surface->comps) {
    // The set remembers the charges already met, and insert() reports whether this one is new.
    // Components with charges 0, 0 and 1 give true, false and true; a negative index is never
    // first.
    const bool first_of_charge = comp.charge >= 0 && charges_written.insert(comp.charge).second;
    dump_site(out, store.db, *surface, comp, first_of_charge);
  }
  dump_electrostatics(out, *surface);
  dump_equilibrate(out, solution_for(store, *surface));
}

void dump_gas_phase(Store& store, int n_user) {
  const GasPhase* gas = store.entities.gas_phase.bsearch(n_user);
  if (!gas) return;
  const Solution* solution = store.entities.solution.bsearch(n_user);
  // The water of the same number sets the temperature, and the gas phase's own serves only without
  // it. This one value must serve the volume, the -temperature line and the pressures, or the
  // moles would not come back on reading.
  const double tk = solution ? solution->tc + ZERO_CELSIUS : gas->temperature;
  const double volume = gas_volume(*gas, tk);

  DumpStream out(store);
  out.write("GAS_PHASE  %d\n", n_user);
  if (gas->type == GasPhaseType::fixed_volume) out.write("\t-fixed_volume\n");
  out.write("\t-pressure%s\n", out.amount(gas->total_p));
  out.write("\t-volume%s\n", out.amount(volume));
  out.write("\t-temperature%s\n", out.amount(tk - ZERO_CELSIUS));
  for (const GasComp& comp : gas->comps) {
    // Partial pressure, p = nRT/V. At a fixed total of 2 atm, where the volume follows from the
    // moles, 0.01 and 0.03 mol give 0.5 and 1.5 atm. A volume of 0 gives 0 instead of a division
    // by zero.
    const double pressure = volume > 0 ? comp.moles * R_LITER_ATM * tk / volume : 0;
    out.write("\t%-15s%s\n", comp.name, out.amount(pressure));
  }
}

void dump_pp_assemblage(Store& store, int n_user) {
  const PpAssemblage* assemblage = store.entities.pp_assemblage.bsearch(n_user);
  if (!assemblage) return;
  DumpStream out(store);
  out.write("EQUILIBRIUM_PHASES %d\n", n_user);
  for (const PurePhase& phase : assemblage->pure_phases) {
    out.write("\t%-15s%s", phase.name, out.amount(phase.si));
    // The optional formula stands between the saturation index and the moles, so the order of
    // these three writes matters.
    if (phase.add_formula) out.write("\t%-15s", phase.add_formula);
    out.write("%s", out.amount(phase.moles));
    if (phase.dissolve_only) out.write("  dissolve_only");
    if (phase.precipitate_only) out.write("  precipitate_only");
    out.write("\n");
    if (phase.force_equality) out.write("\t-force_equality true\n");
  }
}

void dump_s_s_assemblage(Store& store, int n_user) {
  const SSAssemblage* assemblage = store.entities.s_s_assemblage.bsearch(n_user);
  if (!assemblage) return;
  DumpStream out(store);
  out.write("SOLID_SOLUTIONS  %d\n", n_user);
  for (const SS& s_s : assemblage->s_s) {
    out.write("\t%-15s\n", s_s.name);
    for (const SSComp& comp : s_s.comps) {
      out.write("\t\t-comp\t%-15s%s\n", comp.name, out.amount(comp.moles));
    }
    // An ideal solid solution is told by the absence of these parameters.
    if (s_s.is_ideal()) continue;
    out.write("\t\t-tempk%s\n", out.amount(s_s.tk));
    out.write("\t\t-gugg_kj%s%s\n", out.amount(s_s.ag0), out.amount(s_s.ag1));
  }
}

void dump_kinetics(Store& store, int n_user) {
  if (const Kinetics* kinetics = store.entities.kinetics.bsearch(n_user)) {
    dump_kinetics(store, *kinetics, n_user);
  }
}

void dump_kinetics(Store& store, const Kinetics& kinetics, int n_user) {
  DumpStream out(store);
  out.write("KINETICS  %d\n", n_user);
  for (const KineticsComp& comp : kinetics.comps) dump_kinetics_comp(out, comp);
  out.write("\t-step_divide   %s\n", out.exact(kinetics.step_divide));
  out.write("\t-steps");
  // Completes the line begun by "-steps" and ends it, so nothing may be written in between.
  dump_steps(out, kinetics.steps, "");
  dump_integrator(out, kinetics);
}

void dump_reaction(Store& store, int n_user) {
  if (const Irrev* irrev = store.entities.irrev.bsearch(n_user))
    dump_reaction(store, *irrev, n_user);
}

void dump_reaction(Store& store, const Irrev& irrev, int n_user) {
  DumpStream out(store);
  out.write("REACTION %d\n", n_user);
  for (const NameCoef& term : irrev.list) {
    out.write("\t%-15s%s\n", term.name, out.amount(term.coef));
  }
  dump_steps(out, irrev.steps, irrev.units);
}

void dump_temperature(Store& store, int n_user) {
  if (const Temperature* temperature = store.entities.temperature.bsearch(n_user)) {
    dump_temperature(store, *temperature, n_user);
  }
}

void dump_temperature(Store& store, const Temperature& temperature, int n_user) {
  DumpStream out(store);
  out.write("REACTION_TEMPERATURE %d\n", n_user);
  dump_steps(out, temperature.t, "");
}

void dump_mix_fractions(Store& store, const Mix& mix, int n_user) {
  DumpStream out(store);
  out.write("MIX %d\n", n_user);
  for (const MixComp& comp : mix.comps) {
    out.write("\t%5d\t%s\n", comp.n_solution, out.exact(comp.fraction));
  }
}

void dump_mix(Store& store, const Mix& mix, int n_user) {
  // The solutions come first so that they are defined when the MIX block names them. A number that
  // is not in the store is passed over, though its fraction still appears in the block.
  for (const MixComp& comp : mix.comps) dump_solution(store, comp.n_solution);
  dump_mix_fractions(store, mix, n_user);
}

void dump_mix(Store& store, int n_user) {
  if (const Mix* mix = store.entities.mix.bsearch(n_user)) dump_mix(store, *mix, n_user);
}

}  // namespace lumivo
