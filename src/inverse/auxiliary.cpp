/*
 * Copies a solution so that it can be calculated again as an initial solution, and runs that
 * calculation with printing switched off.
 */
#include "inverse/auxiliary.h"

#include "reaction/initial.h"
#include "reaction/last_calculation.h"
#include "util/scoped_value.h"

namespace lumivo {

Solution& set_initial_solution(Store& store, int from, int to) {
  store.entities.solution.duplicate(from, to);
  Solution& copy = *store.entities.solution.bsearch(to);
  copy.new_def = true;
  copy.n_user_end = to;
  for (Conc& conc : copy.totals) {
    // Totals become input per kilogram of water: 0.002 moles in 2 kg give 0.001.
    conc.input_conc = conc.moles / copy.mass_water;
    conc.units = store.db.moles_per_kilogram_string;
  }
  return copy;
}

void calculate_auxiliary_solutions(Reactor& reactor) {
  const ScratchCalculations scratch(reactor);
  const ScopedValue no_report(reactor.pr.all, false);
  const ScopedValue stage(reactor.progress.state);
  const ScopedValue definition(reactor.use.inverse);
  initial_solutions(reactor, Headings::omit);
}

}  // namespace lumivo
