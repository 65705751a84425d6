/*
 * Prints the report of one calculation as a fixed sequence of blocks, and separately writes plain
 * traces of reactions. `print_all` lends water its log activity for the whole sequence, then
 * flushes the report. The traces go to the same report output but are called on their own and
 * share a small printer of reaction tokens.
 */
#include "report/report.h"

#include "report/blocks.h"
#include "report/isotope_report.h"
#include "report/reported.h"
#include "store/headings.h"

namespace lumivo {
namespace {

void print_user_print(Calculator& calc) {
  if (!calc.pr.user_print || calc.user_print.commands.empty()) return;
  // The Basic program sees the kinetics that the report shows, not whatever the last equilibration
  // left in `use`. The former pointer returns when the block ends.
  const ScopedValue kinetics(calc.use.kinetics.ptr, reported_kinetics(calc));
  print_centered(calc.msg, "User print");
  if (!calc.basic.run(calc.user_print)) calc.msg.fatal_msg("Fatal Basic error in USER_PRINT.");
  calc.msg.report("\n");
}

// A token not bound to a species still carries a name of its own.
Name name_of(const RxnToken& token) { return token.species ? token.species->name : token.name; }

void print_tokens(Messages& msg, const Rxn& rxn) {
  for (const RxnToken& token : rxn.token) msg.report("\t\t%s\t%f\n", name_of(token), token.coef);
}

}  // namespace

void print_all(Calculator& calc) {
  if (!calc.pr.all) return;
  // Has to stay a named local: a temporary would end at once, and `saturation_of` would then read
  // water's ordinary `lm`.
  const auto water = show_water_activity(calc.db);
  print_using(calc);
  print_mix(calc);
  print_irrev(calc);
  print_kinetics(calc);
  print_user_print(calc);
  print_gas_phase(calc);
  print_pp_assemblage(calc);
  print_s_s_assemblage(calc);
  print_surface(calc);
  print_exchange(calc);
  print_initial_solution_isotopes(calc);
  print_isotope_ratios(calc);
  print_isotope_alphas(calc);
  print_totals(calc);
  print_eh(calc);
  print_species(calc);
  print_alkalinity(calc);
  print_saturation_indices(calc);
  calc.msg.output_fflush(OutputKind::report);
}

// Each of the three headings is printed for every master, even when there is no redox reaction to
// follow the last.
void print_master_reactions(Store& store) {
  Messages& msg = store.msg;
  for (const Master* master : store.db.master) {
    msg.report("%s\t%s\n\tPrimary reaction\n", master->element->name, master->species->name);
    print_tokens(msg, master->rxn_primary);
    msg.report("\n\tSecondary reaction:\n");
    print_tokens(msg, master->rxn_model);
    msg.report("\n\tRedox reaction:\n");
    if (master->redox_rxn) print_tokens(msg, *master->redox_rxn);
    msg.report("\n");
  }
}

void print_reaction(Store& store, const Rxn& rxn) {
  // The test for an empty reaction also protects `token.front()` below.
  if (!store.pr.use || !store.pr.all || rxn.empty()) return;
  Messages& msg = store.msg;
  msg.report("%s\t\n", name_of(rxn.token.front()));
  msg.report("\n\tlog k:\n");
  for (const double term : rxn.logk) msg.report("\t%f", term);
  msg.report("\n\nReaction:\n");
  print_tokens(msg, rxn);
  msg.report("\n");
}

}  // namespace lumivo
