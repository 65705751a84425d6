#include "reaction/failure.h"

#include "input/dump.h"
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
void dump_if_used(Store& store, const Used<T>& used, void (*dump_entity)(Store&, int)) {
  if (store.progress.reacting()) {
    if (used.in) dump_entity(store, used.n_user);
  } else if (used.ptr) {
    dump_entity(store, used.ptr->n_user);
  }
}

void dump_water(Store& store) {
  const UseRecord& use = store.use;
  const Mix* mix = store.progress.reacting() && use.mix.in ? reported_mix(store) : nullptr;
  if (!mix) {
    dump_if_used(store, use.solution, dump_solution);
    return;
  }
  dump_mix(store, *mix, use.mix.n_user);
}

void dump_failed_system(Store& store) {
  Messages& msg = store.msg;
  const UseRecord& use = store.use;
  if (!msg.output_open(OutputKind::dump, ERROR_DUMP_FILE)) {
    msg.input_error_msg("Can't open file, %s.", ERROR_DUMP_FILE);
    return;
  }
  dump_if_used(store, use.irrev, dump_reaction);
  dump_if_used(store, use.kinetics, dump_kinetics);
  msg.output_message(OutputKind::dump, "END\n");
  dump_water(store);
  dump_if_used(store, use.pp_assemblage, dump_pp_assemblage);
  dump_if_used(store, use.exchange, dump_exchange);
  dump_if_used(store, use.surface, dump_surface);
  dump_if_used(store, use.gas_phase, dump_gas_phase);
  dump_if_used(store, use.s_s_assemblage, dump_s_s_assemblage);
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

void stop_on_failed_equilibrium(Calculator& calc) {
  dump_failed_system(calc);
  check_residuals(calc);
  const ScopedValue switches(calc.pr, failure_switches(calc.pr, calc.use));
  sum_species(calc);
  print_all(calc);
  calc.msg.fatal_msg("Numerical method failed on all combinations of convergence parameters");
}

}  // namespace lumivo
