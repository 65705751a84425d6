/*
 * Numbers the solutions that were defined without a number, and sorts and checks the lines of new
 * solution definitions. Numbering starts above the numbers in use and those named for saving, so
 * that no stored solution is overwritten.
 */
#include <algorithm>
#include <limits>

#include "prep/tidy_stages.h"

namespace lumivo {
namespace {

int highest_solution_number(Store& store) {
  int highest = 0;
  for (const Solution& solution : store.entities.solution) {
    highest = std::max({highest, solution.n_user, solution.n_user_end});
  }
  // A requested save counts as taken: with solutions up to 5 and a save to 8-10, the next number
  // is 11.
  const SaveRange& saved = store.save.solution;
  return saved.in ? std::max({highest, saved.first, saved.last}) : highest;
}

void check_line(Database& db, Conc& line) {
  if (line.description == "H(1)" || line.description == "E") {
    line.moles = 0;
  } else if (!db.master_bsearch(first_token(line.description).text)) {
    db.msg.warning_msg("Could not find element in database, %s.\n\tConcentration is set to zero.",
                       line.description);
    line.input_conc = 0;
  }
}

}  // namespace

void number_new_solutions(Store& store) {
  // Emptying the store's list here means that a second call finds nothing to number.
  std::vector<Solution> unnumbered = std::exchange(store.entities.unnumbered_solutions, {});
  if (unnumbered.empty()) return;
  int n_user = highest_solution_number(store);
  for (Solution& solution : unnumbered) {
    // Tested before the increment below, which would overflow.
    if (n_user == std::numeric_limits<int>::max()) {
      store.msg.input_error_msg("No number is left for a solution without one.");
      return;
    }
    solution.n_user = solution.n_user_end = ++n_user;
    store.entities.solution.slot(n_user) = std::move(solution);
    // A use without a number takes the first one given out; it is then no longer -1, so later
    // solutions leave it alone.
    if (store.use.solution.in && store.use.solution.n_user == -1) {
      store.use.solution.n_user = n_user;
    }
  }
}

void tidy_solution_definitions(Store& store) {
  for (Solution& solution : store.entities.solution) {
    if (!solution.new_def) continue;
    std::ranges::stable_sort(solution.totals, conc_compare);
    std::ranges::stable_sort(solution.isotopes, isotope_compare);
    for (Conc& line : solution.totals) check_line(store.db, line);
  }
}

}  // namespace lumivo
