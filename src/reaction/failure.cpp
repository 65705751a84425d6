#include "reaction/failure.h"

#include <optional>
#include <set>

#include "input/dump.h"
#include "input/dump_stream.h"
#include "reaction/step.h"
#include "report/report.h"
#include "report/reported.h"
#include "solver/solver.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

constexpr std::string_view ERROR_DUMP_FILE = "error.inp";

/// A reaction works on copies, so `use` has the number of the definition. An initial calculation
/// works on the definition itself, whatever `use` asks of the reaction that follows it.
template <class T>
std::optional<int> number_in_use(const Store& store, const Used<T>& used) {
  if (store.progress.reacting()) return used.in ? std::optional(used.n_user) : std::nullopt;
  return used.ptr ? std::optional(used.ptr->n_user) : std::nullopt;
}

template <class T>
void dump_if_used(Store& store, const Used<T>& used, void (*dump_entity)(Store&, int)) {
  if (const auto n_user = number_in_use(store, used)) dump_entity(store, *n_user);
}

/// Where the solids of a column cell held back its change of temperature, the temperature of the
/// failed step is told by neither its water nor a REACTION_TEMPERATURE. The water takes it where it
/// is one solution and no REACTION_TEMPERATURE is in use; else a REACTION_TEMPERATURE does.
struct HeldBackTemperature {
  double tc = 0;                     // C
  std::optional<int> n_temperature;  // of the REACTION_TEMPERATURE that takes it
};

std::optional<HeldBackTemperature> held_back_temperature(Reactor& reactor) {
  if (!retards_heat(reactor)) return std::nullopt;
  const UseRecord& use = reactor.use;
  HeldBackTemperature held{.tc = reactor.model.tc_x};
  if (const auto n_user = number_in_use(reactor, use.temperature)) {
    held.n_temperature = n_user;
  } else if (use.mix.in && reported_mix(reactor)) {
    held.n_temperature = reactor.progress.cell;
  }
  return held;
}

/// An integration leaves in its reactants the amounts of its last trial, which go with no water
/// that the cell had. The failed step is posed from its start instead, and is as long as it was.
void dump_kinetics_at_start(Reactor& reactor, int n_user) {
  const Kinetics* kinetics = reactor.entities.kinetics.bsearch(n_user);
  if (!kinetics) return;
  const KineticStep& step = reactor.kinetic_step;
  if (kinetics != step.kinetics) {
    dump_kinetics(reactor, *kinetics, n_user);
    return;
  }
  Kinetics posed = *kinetics;
  for (std::size_t j = 0; j < posed.comps.size() && j < step.m.size(); ++j) {
    posed.comps[j].m = step.m[j];
  }
  posed.steps = StepList{.values = {step.time}, .divisions = 0};
  posed.rk = step.rk;
  dump_kinetics(reactor, posed, n_user);
}

/// Sorbents that live on a reactant or a phase can be read only after the block that they name.
/// Where that is not in use, it is defined in the first simulation, which reacts nothing.
template <class T>
void dump_hosts(Reactor& reactor, const Used<T>& used, EntityStore<T>& sorbents) {
  const auto n_user = number_in_use(reactor, used);
  const T* sorbent = n_user ? sorbents.bsearch(*n_user) : nullptr;
  if (!sorbent) return;
  const UseRecord& use = reactor.use;
  if (sorbent->related_rate && number_in_use(reactor, use.kinetics) != n_user) {
    dump_kinetics_at_start(reactor, *n_user);
  }
  if (sorbent->related_phases && number_in_use(reactor, use.pp_assemblage) != n_user) {
    dump_pp_assemblage(reactor, *n_user);
  }
}

/// A cell's water holds what the REACTION added in the steps before, and in a kinetic step what
/// it added at the start: the REACTION is posed as the share that the failed step added, if any.
/// A batch step starts from the definitions, and is posed with the REACTION as defined. Answers
/// the number of the REACTION written.
std::optional<int> dump_reaction_added(Reactor& reactor, double step_fraction) {
  const auto n_user = number_in_use(reactor, reactor.use.irrev);
  const Irrev* irrev = n_user ? reactor.entities.irrev.bsearch(*n_user) : nullptr;
  if (!irrev) return std::nullopt;
  if (!reactor.progress.in_cell()) {
    dump_reaction(reactor, *irrev, *n_user);
    return n_user;
  }
  const Progress& progress = reactor.progress;
  const double added =
      irrev->steps.amount(progress.reaction_step, reactor.incremental_reactions) * step_fraction;
  if (added == 0) return std::nullopt;
  Irrev posed = *irrev;
  posed.steps = StepList{.values = {added}, .divisions = 0};
  dump_reaction(reactor, posed, *n_user);
  return n_user;
}

std::optional<int> dump_reactants(Reactor& reactor, double step_fraction,
                                  const std::optional<HeldBackTemperature>& held) {
  const UseRecord& use = reactor.use;
  const std::optional<int> n_reaction = dump_reaction_added(reactor, step_fraction);
  if (const auto n_user = number_in_use(reactor, use.kinetics)) {
    dump_kinetics_at_start(reactor, *n_user);
  }
  if (held && held->n_temperature) {
    Temperature posed;
    posed.t.values = {held->tc};
    dump_temperature(reactor, posed, *held->n_temperature);
  } else {
    dump_if_used(reactor, use.temperature, dump_temperature);
  }
  dump_hosts(reactor, use.exchange, reactor.entities.exchange);
  dump_hosts(reactor, use.surface, reactor.entities.surface);
  return n_reaction;
}

/// Answers the numbers of the solutions written. A solution written alone takes `temperature`,
/// C, when it is given.
std::set<int> dump_water(Reactor& reactor, std::optional<double> temperature) {
  const UseRecord& use = reactor.use;
  std::set<int> written;
  if (const Mix* mix =
          reactor.progress.reacting() && use.mix.in ? reported_mix(reactor) : nullptr) {
    dump_mix(reactor, *mix, use.mix.n_user);
    for (const MixComp& comp : mix->comps) written.insert(comp.n_solution);
  } else if (const auto n_user = number_in_use(reactor, use.solution)) {
    const Solution* solution = reactor.entities.solution.search(*n_user);
    if (!solution) return written;
    if (temperature) {
      Solution posed = *solution;
      posed.tc = *temperature;
      dump_solution(reactor, posed, *n_user);
    } else {
      dump_solution(reactor, *solution, *n_user);
    }
    written.insert(*n_user);
  }
  return written;
}

template <class T>
void dump_solution_of(Store& store, const Used<T>& used, EntityStore<T>& sorbents,
                      std::set<int>& written) {
  const auto n_user = number_in_use(store, used);
  const T* sorbent = n_user ? sorbents.bsearch(*n_user) : nullptr;
  const auto n_solution = sorbent ? equilibration_solution(store, *sorbent) : std::nullopt;
  if (n_solution && written.insert(*n_solution).second) dump_solution(store, *n_solution);
}

/// A failed solve leaves its last iterate in the end members themselves.
void dump_solid_solutions(Reactor& reactor) {
  SSAssemblage* solved = reactor.use.s_s_assemblage.ptr;
  if (!solved) return;
  std::vector<SS>& before = reactor.step_backup.s_s_assemblage.s_s;
  solved->s_s.swap(before);
  dump_if_used(reactor, reactor.use.s_s_assemblage, dump_s_s_assemblage);
  solved->s_s.swap(before);
}

/// What the first simulation defines does not react in the second unless it is asked for.
void dump_requests(Store& store, std::optional<int> n_reaction,
                   const std::optional<HeldBackTemperature>& held) {
  DumpStream out(store);
  const auto request = [&](std::string_view kind, const auto& used) {
    if (const auto n_user = number_in_use(store, used)) out.write("USE %s %d\n", kind, *n_user);
  };
  if (n_reaction) out.write("USE reaction %d\n", *n_reaction);
  request("kinetics", store.use.kinetics);
  if (held && held->n_temperature) {
    out.write("USE reaction_temperature %d\n", *held->n_temperature);
  } else {
    request("reaction_temperature", store.use.temperature);
  }
  if (store.incremental_reactions) out.write("INCREMENTAL_REACTIONS true\n");
}

void dump_failed_system(Reactor& reactor, double step_fraction) {
  Messages& msg = reactor.msg;
  const UseRecord& use = reactor.use;
  if (!msg.output_open(OutputKind::dump, ERROR_DUMP_FILE)) {
    msg.input_error_msg("Can't open file, %s.", ERROR_DUMP_FILE);
    return;
  }
  const std::optional<HeldBackTemperature> held = held_back_temperature(reactor);
  const std::optional<int> n_reaction = dump_reactants(reactor, step_fraction, held);
  msg.output_message(OutputKind::dump, "END\n");

  const bool water_takes_it = held && !held->n_temperature;
  std::set<int> solutions =
      dump_water(reactor, water_takes_it ? std::optional(held->tc) : std::nullopt);
  dump_solution_of(reactor, use.exchange, reactor.entities.exchange, solutions);
  dump_solution_of(reactor, use.surface, reactor.entities.surface, solutions);
  dump_if_used(reactor, use.pp_assemblage, dump_pp_assemblage);
  dump_if_used(reactor, use.exchange, dump_exchange);
  dump_if_used(reactor, use.surface, dump_surface);
  dump_if_used(reactor, use.gas_phase, dump_gas_phase);
  dump_solid_solutions(reactor);
  dump_requests(reactor, n_reaction, held);
  msg.output_message(OutputKind::dump, "END\n");
  msg.output_close(OutputKind::dump);
}

PrintSwitches failure_switches(PrintSwitches pr, const UseRecord& use) {
  pr.all = pr.totals = pr.species = pr.saturation_indices = pr.use = true;
  pr.gas_phase = use.gas_phase.ptr != nullptr;
  pr.solid_solutions = use.s_s_assemblage.ptr != nullptr;
  pr.equilibrium_phases = use.pp_assemblage.ptr != nullptr;
  pr.surface = use.surface.ptr != nullptr;
  pr.exchange = use.exchange.ptr != nullptr;
  pr.reaction = use.irrev.ptr != nullptr;
  pr.mix = use.mix.ptr != nullptr;
  return pr;
}

}  // namespace

void stop_on_failed_equilibrium(Reactor& reactor, double step_fraction) {
  dump_failed_system(reactor, step_fraction);
  check_residuals(reactor);
  const ScopedValue switches(reactor.pr, failure_switches(reactor.pr, reactor.use));
  sum_species(reactor);
  print_all(reactor);
  reactor.msg.fatal_msg("Numerical method failed on all combinations of convergence parameters");
}

}  // namespace lumivo
