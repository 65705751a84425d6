#include "input/dump.h"

#include "input/dump_isotopes.h"
#include "input/dump_stream.h"

namespace lumivo {
namespace {

/// Whether an exchanger or a surface still has the composition that its formulas give it.
template <class Sorbent>
bool is_as_defined(const Sorbent& sorbent) {
  return sorbent.new_def && !sorbent.equilibrate;
}

/// That of its own cell. A sorbent of a batch reaction may have none, and makes do with the water
/// in use.
template <class Sorbent>
std::optional<int> solution_for(Store& store, const Sorbent& sorbent) {
  if (is_as_defined(sorbent)) return std::nullopt;
  if (sorbent.equilibrate) return sorbent.n_solution;
  if (store.entities.solution.bsearch(sorbent.n_user)) return sorbent.n_user;

  const UseRecord& use = store.use;
  const Mix* mix = use.mix.in ? store.entities.mix.bsearch(use.mix.n_user) : nullptr;
  if (mix && !mix->comps.empty()) return mix->comps.front().n_solution;
  return use.solution.in ? use.solution.n_user : sorbent.n_user;
}

void dump_equilibrate(DumpStream& out, std::optional<int> n_solution) {
  if (n_solution) out.write("\t-equil  %d\n", *n_solution);
}

void dump_exchange_comp(DumpStream& out, const ExchangeComp& comp) {
  if (comp.phase_name) {
    out.write("\t%-15s\t%-15s%15.6e\n", comp.formula, comp.phase_name, comp.phase_proportion);
  } else if (comp.rate_name) {
    out.write("\t%-15s\t%-15s  kine%15.6e\n", comp.formula, comp.rate_name, comp.phase_proportion);
  } else {
    for (const EltCoef& total : comp.totals) {
      out.write("\t%-15s%s\n", total.element->name, out.amount(total.coef));
    }
  }
}

void dump_site(DumpStream& out, const Surface& surface, const SurfaceComp& comp,
               const EltCoef& sites) {
  // The formula says what comes and goes with the sites of a reactant.
  const bool by_formula = comp.is_related() || is_as_defined(surface);
  out.write("\t%-13s", by_formula ? comp.formula : sites.element->name);
  if (comp.phase_name) {
    out.write("\t%-13s  equi  %13.5e", comp.phase_name, comp.phase_proportion);
  } else if (comp.rate_name) {
    out.write("\t%-13s  kine  %13.5e", comp.rate_name, comp.phase_proportion);
  } else {
    out.write("\t%s", out.precise("%13.5e", sites.coef));
  }

  if (surface.is_electrostatic()) {
    const SurfaceCharge& charge = surface.charge.at(comp.charge);
    out.write(" %13.5e", charge.specific_area);
    if (!comp.is_related()) out.write(" %13.5e", charge.grams);
    if (!comp.is_related() && comp.dw > 0) out.write("  dw %13.5e", comp.dw);
    if (surface.type == SurfaceType::cd_music) {
      out.write("\n\t-capacitances %13.5e %13.5e", charge.capacitance0, charge.capacitance1);
    }
  }
  out.write("\n");
}

void dump_electrostatics(DumpStream& out, const Surface& surface) {
  if (surface.type == SurfaceType::no_edl) out.write("\t-no_edl\n");
  if (surface.type == SurfaceType::cd_music) out.write("\t-cd_music\n");

  if (surface.dl_type == DlType::donnan) {
    if (surface.debye_lengths > 0) {
      out.write("\t-donnan\tdebye_lengths %13.5e", surface.debye_lengths);
    } else {
      out.write("\t-donnan\t%13.5e", surface.thickness);
    }
    const Surface usual;
    if (surface.ddl_viscosity != usual.ddl_viscosity) {
      out.write("  viscosity %13.5e", surface.ddl_viscosity);
    }
    if (surface.ddl_limit != usual.ddl_limit) out.write("  limit %13.5e", surface.ddl_limit);
    out.write("\n");
  } else if (surface.dl_type == DlType::diffuse_layer) {
    out.write("\t-diffuse_layer\t%13.5e\n", surface.thickness);
  }
  if (surface.only_counter_ions) out.write("\t-only_counter_ions\n");
}

/// L. At a fixed pressure it follows from the moles; the stored one may be that of the definition.
double gas_volume(const GasPhase& gas, double tk) {
  double moles = 0;
  for (const GasComp& comp : gas.comps) moles += comp.moles;
  const bool follows = gas.type == GasPhaseType::fixed_pressure && moles > 0 && gas.total_p > 0;
  return follows ? moles * R_LITER_ATM * tk / gas.total_p : gas.volume;
}

void dump_kinetics_comp(DumpStream& out, const KineticsComp& comp) {
  out.write("%-15s\n\t-formula ", comp.rate_name);
  for (const NameCoef& term : comp.list) out.write("   %s  %12.3e", term.name, term.coef);
  out.write("\n\t-tol %15.2e\n", comp.tol);
  out.write("\t-m0  %s\n", out.precise("%15.6e", comp.m0));
  out.write("\t-m   %s\n", out.precise("%15.6e", comp.m));
  if (comp.d_params.empty() && comp.c_params.empty()) return;
  out.write("\t-parm");
  for (const double value : comp.d_params) out.write("%s", out.amount(value));
  for (const Name word : comp.c_params) out.write("  %s", word);
  out.write("\n");
}

void dump_integrator(DumpStream& out, const Kinetics& kinetics) {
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
  if (steps.divisions > 0) out.write("\t");
  for (const double value : steps.values) out.write("%15.6e", value);
  if (!units.empty()) out.write(" %s", units);
  if (steps.divisions > 0) out.write(" in %d step", steps.divisions);
  out.write("\n");
}

}  // namespace

std::optional<int> equilibration_solution(Store& store, const Exchange& exchange) {
  return solution_for(store, exchange);
}

std::optional<int> equilibration_solution(Store& store, const Surface& surface) {
  return solution_for(store, surface);
}

void dump_solution(Store& store, int n_user) {
  const Solution* solution = store.entities.solution.search(n_user);
  if (!solution) return;
  DumpStream out(store);
  out.write("SOLUTION %d\n\tunits  mol/kgw\n", n_user);
  out.write("\ttemp  %5.1f\n", solution->tc);
  out.write("\tpH    %9.5f\n", solution->ph);
  out.write("\tpe    %9.5f\n", solution->solution_pe);
  if (store.punch.high_precision) {
    out.write("\twater %16.12f\n", solution->mass_water);
  } else {
    out.write("\twater %9.5f\n", solution->mass_water);
  }
  for (const NameCoef& line : concentration_lines(store.db, *solution)) {
    out.write("\t%-6s %s\n", line.name, out.precise("%13.5e", line.coef));
  }
}

void dump_exchange(Store& store, int n_user) {
  const Exchange* exchange = store.entities.exchange.bsearch(n_user);
  if (!exchange) return;
  DumpStream out(store);
  out.write("EXCHANGE %d\n", n_user);
  for (const ExchangeComp& comp : exchange->comps) dump_exchange_comp(out, comp);
  if (!exchange->pitzer_exchange_gammas) out.write("\t-pitzer_exchange_gammas false\n");
  dump_equilibrate(out, solution_for(store, *exchange));
}

void dump_surface(Store& store, int n_user) {
  const Surface* surface = store.entities.surface.bsearch(n_user);
  if (!surface) return;
  DumpStream out(store);
  out.write("SURFACE %d\n", n_user);
  for (const SurfaceComp& comp : surface->comps) {
    for (const EltCoef& total : comp.totals) {
      if (is_site(total, SpeciesType::surface)) dump_site(out, *surface, comp, total);
    }
  }
  dump_electrostatics(out, *surface);
  dump_equilibrate(out, solution_for(store, *surface));
}

void dump_gas_phase(Store& store, int n_user) {
  const GasPhase* gas = store.entities.gas_phase.bsearch(n_user);
  if (!gas) return;
  const Solution* solution = store.entities.solution.bsearch(n_user);
  const double tk = solution ? solution->tc + ZERO_CELSIUS : gas->temperature;
  const double volume = gas_volume(*gas, tk);

  DumpStream out(store);
  out.write("GAS_PHASE  %d\n", n_user);
  if (gas->type == GasPhaseType::fixed_volume) out.write("\t-fixed_volume\n");
  out.write("\t-pressure%s\n", out.amount(gas->total_p));
  out.write("\t-volume%s\n", out.amount(volume));
  out.write("\t-temperature%15.6e\n", tk - ZERO_CELSIUS);
  for (const GasComp& comp : gas->comps) {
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
    out.write("\t%-15s%15.6e", phase.name, phase.si);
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
    if (s_s.is_ideal()) continue;
    out.write("\t\t-tempk%15.6e\n", s_s.tk);
    out.write("\t\t-gugg_kj%s%s\n", out.amount(s_s.ag0), out.amount(s_s.ag1));
  }
}

void dump_kinetics(Store& store, int n_user) {
  const Kinetics* kinetics = store.entities.kinetics.bsearch(n_user);
  if (!kinetics) return;
  DumpStream out(store);
  out.write("KINETICS  %d\n", n_user);
  for (const KineticsComp& comp : kinetics->comps) dump_kinetics_comp(out, comp);
  out.write("\t-step_divide   %15.6e\n", kinetics->step_divide);
  out.write("\t-steps");
  dump_steps(out, kinetics->steps, "");
  dump_integrator(out, *kinetics);
}

void dump_reaction(Store& store, int n_user) {
  const Irrev* irrev = store.entities.irrev.bsearch(n_user);
  if (!irrev) return;
  DumpStream out(store);
  out.write("REACTION %d\n", n_user);
  for (const NameCoef& term : irrev->list) out.write("\t%-15s%15.6e\n", term.name, term.coef);
  dump_steps(out, irrev->steps, irrev->units);
}

void dump_temperature(Store& store, int n_user) {
  const Temperature* temperature = store.entities.temperature.bsearch(n_user);
  if (!temperature) return;
  DumpStream out(store);
  out.write("REACTION_TEMPERATURE %d\n", n_user);
  dump_steps(out, temperature->t, "");
}

void dump_mix_fractions(Store& store, const Mix& mix, int n_user) {
  DumpStream out(store);
  out.write("MIX %d\n", n_user);
  for (const MixComp& comp : mix.comps) {
    out.write("\t%5d\t%13.5e\n", comp.n_solution, comp.fraction);
  }
}

void dump_mix(Store& store, const Mix& mix, int n_user) {
  for (const MixComp& comp : mix.comps) dump_solution(store, comp.n_solution);
  dump_mix_fractions(store, mix, n_user);
}

void dump_mix(Store& store, int n_user) {
  if (const Mix* mix = store.entities.mix.bsearch(n_user)) dump_mix(store, *mix, n_user);
}

}  // namespace lumivo
