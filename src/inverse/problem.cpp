/*
 * Builds the numeric side of an inverse problem from its definition and the stored solutions. The
 * waters are found first, with an estimate of how their alkalinity answers to pH and carbon; then
 * the isotopes are resolved and checked, and last the amount of each balance is added up. Indexes
 * tie the parts together: a balance is a position in `def.elts` that also selects its amount, and
 * a solution is a position in `def.solns` that also selects its water.
 */
#include "inverse/problem.h"

#include <algorithm>
#include <cmath>

#include "inverse/auxiliary.h"
#include "inverse/isotope_data.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

// The solutions share these scratch copies, so the slopes of one must be read before the next
// overwrites them.
constexpr int PH_RAISED = -5;
constexpr int PH_LOWERED = -4;
constexpr int CARBON_RAISED = -3;
constexpr int CARBON_LOWERED = -2;

/// Gives the slope of the alkalinity where the pH has no uncertainty to take it over.
constexpr double PH_STEP_OF_EXACT_PH = 0.01;

Conc* find_carbonate(Solution& solution) {
  const auto found = std::ranges::find_if(
      solution.totals, [](const Conc& conc) { return conc.description == "C(4)"; });
  return found == solution.totals.end() ? nullptr : &*found;
}

void make_ph_perturbed_solution(Store& store, int from, int to, double change) {
  set_initial_solution(store, from, to).ph += change;
}

void make_carbon_perturbed_solution(Store& store, int from, int to, double molality_change) {
  Conc* carbonate = find_carbonate(set_initial_solution(store, from, to));
  // The input concentration is changed, which is per kilogram of water, unlike `moles`. Without
  // carbonate both copies stay equal and the slope comes out as 0.
  if (carbonate) carbonate->input_conc += molality_change;
}

/// As the definition gives it: a fraction if positive, else an amount.
double carbonate_uncertainty(const Database& db, const InverseProblem& problem, int k) {
  const int balance = db.s_co3 ? problem.balance_of(db.s_co3->secondary) : -1;
  return balance < 0 ? 0 : problem.def.elts[balance].uncertainties[k];
}

/// The change of dissolved carbonate that an uncertainty stands for, mol/kgw.
double carbon_step(Solution& solution, double uncertainty) {
  // A negative uncertainty is the amount itself: -1e-4 gives 1e-4. A fraction of 0.05 on 2e-3 mol
  // in 0.5 kg of water gives 2e-4 mol/kgw.
  if (uncertainty <= 0) return -uncertainty;
  const Conc* carbonate = find_carbonate(solution);
  return carbonate ? uncertainty * carbonate->moles / solution.mass_water : 0;
}

/// By central differences over the uncertainties.
void find_alkalinity_slopes(Reactor& reactor, InverseProblem& problem, int k) {
  Water& water = problem.waters[k];
  const int n_user = water.solution->n_user;
  const double ph_uncertainty = problem.def.ph_uncertainties[k];
  const double ph_step = ph_uncertainty != 0 ? ph_uncertainty : PH_STEP_OF_EXACT_PH;
  const double uncertainty = carbonate_uncertainty(reactor.db, problem, k);
  const double c_step = carbon_step(*water.solution, uncertainty);

  make_ph_perturbed_solution(reactor, n_user, PH_RAISED, ph_step);
  make_ph_perturbed_solution(reactor, n_user, PH_LOWERED, -ph_step);
  // With no uncertainty the carbon copies may be absent or left from another solution. They are
  // not read then, since `c_step` is 0 as well.
  if (uncertainty != 0) {
    make_carbon_perturbed_solution(reactor, n_user, CARBON_RAISED, c_step);
    make_carbon_perturbed_solution(reactor, n_user, CARBON_LOWERED, -c_step);
  }
  calculate_auxiliary_solutions(reactor);

  const auto alkalinity = [&](int copy) {
    return reactor.entities.solution.bsearch(copy)->total_alkalinity;
  };
  // Alkalinities of 2.02e-3 and 1.98e-3 at a step of 0.05 give 4e-5 / 0.1 = 4e-4 per pH unit.
  water.dalk_dph = (alkalinity(PH_RAISED) - alkalinity(PH_LOWERED)) / (2 * ph_step);
  if (c_step != 0) {
    // The slope is per mole of carbon, but the step is per kilogram of water: 2e-4 with 0.5 kg is
    // 1e-4 mol.
    const double c_moles = c_step * water.solution->mass_water;
    water.dalk_dc = (alkalinity(CARBON_RAISED) - alkalinity(CARBON_LOWERED)) / (2 * c_moles);
  }
  if (reactor.knobs.debug_inverse) {
    reactor.msg.report("dAlk/dph = %e\tdAlk/dC = %e\n", water.dalk_dph, water.dalk_dc);
  }
}

void gather_waters(Reactor& reactor, InverseProblem& problem) {
  const ScopedValue no_status(reactor.pr.status, false);
  const ScopedValue no_rows(reactor.punch.in, false);
  for (int k = 0; k < problem.count_solns(); ++k) {
    const int n_user = problem.def.solns[k];
    Solution* solution = reactor.entities.solution.search(n_user);
    if (!solution) reactor.msg.fatal_msg("Solution %d for inverse modeling not found.", n_user);
    // The final solution counts as negative, so that the mixture of the others less this one
    // balances to 0. The water is added before its slopes are sought, because they are stored in
    // `waters[k]`.
    problem.waters.push_back({solution, k < problem.final_solution() ? 1.0 : -1.0});
    find_alkalinity_slopes(reactor, problem, k);
  }
}

void gather_amounts(Database& db, const InverseProblem& problem, Water& water) {
  water.amounts.assign(problem.def.elts.size(), 0);
  for (const Conc& conc : water.solution->totals) {
    const Master* master = db.master_bsearch(conc.description);
    const int balance = problem.balance_of(master);
    if (balance < 0) {
      db.msg.warning_msg(
          "%s is included in solution %d, but is not included as a mass-balance constraint.",
          conc.description, water.solution->n_user);
    } else if (master->species != db.s_eminus) {
      water.amounts[balance] += conc.moles;
    }
  }
  const int alkalinity = problem.balance_of(alkalinity_master(db));
  // Set after the loop, so that the solution's own alkalinity replaces anything summed there.
  if (alkalinity >= 0) water.amounts[alkalinity] = water.solution->total_alkalinity;
}

}  // namespace

std::string IsotopeKey::label() const {
  // Truncation comes first because `%.0f` alone would round: 34.6 gives 34, not 35.
  return sformat("%.0f%s", std::trunc(number), master->element->name);
}

int find_key(std::span<const IsotopeKey> keys, const Isotope& entry) {
  const auto found =
      std::ranges::find_if(keys, [&](const IsotopeKey& key) { return key.matches(entry); });
  return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

const Isotope* find_entry(std::span<const Isotope> entries, const IsotopeKey& key) {
  const auto found =
      std::ranges::find_if(entries, [&](const Isotope& entry) { return key.matches(entry); });
  return found == entries.end() ? nullptr : &*found;
}

int InverseProblem::balance_of(const Master* master) const {
  const auto found = std::ranges::find(def.elts, master, &InverseElt::master);
  return found == def.elts.end() ? -1 : static_cast<int>(found - def.elts.begin());
}

double InverseProblem::element_limit(int e, int k) const {
  const double uncertainty = def.elts[e].uncertainties[k];
  // Needs the amounts gathered. A fraction of 0.05 on an amount of -2e-3 allows 1e-4, as the
  // absolute value keeps the limit from going negative; -3e-5 allows 3e-5 whatever the amount.
  return uncertainty <= 0 ? -uncertainty : uncertainty * std::abs(waters[k].amounts[e]);
}

Master* alkalinity_master(const Database& db) {
  const auto found = std::ranges::find_if(db.master, [](const Master* master) {
    return master->element->name.view().starts_with("Alk");
  });
  return found == db.master.end() ? nullptr : *found;
}

void stop_on_input_errors(Messages& msg) {
  msg.stop_on_input_errors("Stopping because of input errors.");
}

InverseProblem gather_problem(Reactor& reactor, const Inverse& def) {
  InverseProblem problem{def, def.mp ? def.mp_tolerance : def.tolerance};
  gather_waters(reactor, problem);
  resolve_isotopes(reactor.db, problem);
  stop_on_input_errors(reactor.msg);
  check_isotopes(reactor.db, problem);
  stop_on_input_errors(reactor.msg);
  // Comes last so that its warnings about elements without a balance appear only once the input
  // has passed the checks.
  for (Water& water : problem.waters) gather_amounts(reactor.db, problem, water);
  return problem;
}

}  // namespace lumivo
