#include "reaction/failure.h"

#include <optional>
#include <set>

#include "input/dump.h"
#include "input/dump_stream.h"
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

/// Answers the numbers of the solutions written.
std::set<int> dump_water(Store& store) {
  const UseRecord& use = store.use;
  std::set<int> written;
  if (const Mix* mix = store.progress.reacting() && use.mix.in ? reported_mix(store) : nullptr) {
    dump_mix(store, *mix, use.mix.n_user);
    for (const MixComp& comp : mix->comps) written.insert(comp.n_solution);
  } else if (const auto n_user = number_in_use(store, use.solution)) {
    dump_solution(store, *n_user);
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
void dump_requests(Store& store) {
  DumpStream out(store);
  const auto request = [&](std::string_view kind, const auto& used) {
    if (const auto n_user = number_in_use(store, used)) out.write("USE %s %d\n", kind, *n_user);
  };
  request("reaction", store.use.irrev);
  request("kinetics", store.use.kinetics);
  request("reaction_temperature", store.use.temperature);
  if (store.incremental_reactions) out.write("INCREMENTAL_REACTIONS true\n");
}

void dump_failed_system(Reactor& reactor) {
  Messages& msg = reactor.msg;
  const UseRecord& use = reactor.use;
  if (!msg.output_open(OutputKind::dump, ERROR_DUMP_FILE)) {
    msg.input_error_msg("Can't open file, %s.", ERROR_DUMP_FILE);
    return;
  }
  dump_if_used(reactor, use.irrev, dump_reaction);
  dump_if_used(reactor, use.kinetics, dump_kinetics);
  dump_if_used(reactor, use.temperature, dump_temperature);
  msg.output_message(OutputKind::dump, "END\n");

  std::set<int> solutions = dump_water(reactor);
  dump_solution_of(reactor, use.exchange, reactor.entities.exchange, solutions);
  dump_solution_of(reactor, use.surface, reactor.entities.surface, solutions);
  dump_if_used(reactor, use.pp_assemblage, dump_pp_assemblage);
  dump_if_used(reactor, use.exchange, dump_exchange);
  dump_if_used(reactor, use.surface, dump_surface);
  dump_if_used(reactor, use.gas_phase, dump_gas_phase);
  dump_solid_solutions(reactor);
  dump_requests(reactor);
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

void stop_on_failed_equilibrium(Reactor& reactor) {
  dump_failed_system(reactor);
  check_residuals(reactor);
  const ScopedValue switches(reactor.pr, failure_switches(reactor.pr, reactor.use));
  sum_species(reactor);
  print_all(reactor);
  reactor.msg.fatal_msg("Numerical method failed on all combinations of convergence parameters");
}

}  // namespace lumivo
