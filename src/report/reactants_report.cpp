// What went into a reaction step: the entities used, the mixture, the REACTION and the kinetics.

#include "report/blocks.h"
#include "report/reported.h"

namespace lumivo {
namespace {

// Both the switch and a reacting state are needed; `print_using`, `print_mix` and `print_irrev`
// share this test.
bool shows_use(const Store& store) { return store.pr.use && store.progress.reacting(); }

/// A REACTION is not added while a column's initial solutions are equilibrated.
bool adds_reaction(const Store& store) {
  // In transport, step 0 gives false and step 1 gives true. In other states the step is not looked
  // at, so `irrev.in` decides alone.
  const Progress& progress = store.progress;
  return store.use.irrev.in &&
         !(progress.state == State::transport && progress.transport_step <= 0);
}

// A null entity prints nothing, so callers may pass the result of a lookup directly. The number
// shown is the caller's, not one read from the entity.
void print_using_line(Messages& msg, std::string_view kind, int n_user, const Entity* entity) {
  if (entity) msg.report("Using %s %d.\t%s\n", kind, n_user, entity->description.str());
}

// Looks the entity up again by its number instead of using the pointer in `used`; a number that is
// not in the store leaves no line.
template <class T>
void print_if_used(Messages& msg, std::string_view kind, const Used<T>& used,
                   EntityStore<T>& store) {
  if (used.in) print_using_line(msg, kind, used.n_user, store.bsearch(used.n_user));
}

// Must choose by the same state as `reported_mix`; otherwise the number and the description on one
// line could belong to different mixes.
int mix_number(const Store& store) {
  return store.progress.state == State::transport ? store.use.mix.n_user
                                                  : store.use.n_mix_user_orig;
}

void print_relative_moles_heading(Messages& msg, std::string_view what) {
  msg.report("\t%-15s%10s\n", " ", "Relative");
  msg.report("\t%-15s%10s\n", what, "moles");
}

void print_relative_moles(Messages& msg, Name name, double coef) {
  msg.report("\t%-15s%13.5f\n", name, coef);
}

void print_clock(Messages& msg, double time, double time_step) {
  msg.report("\tTime:      %g seconds\n", time);
  msg.report("\tTime step: %g seconds\n\n", time_step);
}

// Each state keeps its clock in different fields. A state that is not listed here prints no time,
// and the table simply follows.
void print_kinetics_time(Store& store, const Kinetics& kinetics) {
  const Progress& progress = store.progress;
  Messages& msg = store.msg;
  const double timest = store.column.timest;
  const double advection_time = store.advection.advection_kin_time;
  if (progress.state == State::transport) {
    // The end of the current shift: a start at 1000 s, step 3 and a `timest` of 500 s give 2500 s.
    print_clock(msg, progress.initial_total_time + progress.transport_step * timest, timest);
  } else if (progress.state == State::advection) {
    print_clock(msg, progress.initial_total_time + progress.advection_step * advection_time,
                advection_time);
  } else if (progress.state == State::host_cell) {
    // Here the end time is stored as such and needs no multiplication by a step number.
    print_clock(msg, progress.rate_sim_time_end, timest);
  } else if (progress.state == State::reaction && store.incremental_reactions) {
    // This case has to come before the plain reaction below, which matches the same state. The
    // step's own length is shown beside the time elapsed since the first step, because the two
    // differ once steps are incremental.
    msg.report("\tTime step: %g seconds  (Incremented time: %g seconds)\n\n", progress.kin_time_x,
               kinetics.steps.elapsed(progress.reaction_step));
  } else if (progress.state == State::reaction) {
    msg.report("\tTime step: %g seconds\n\n", progress.kin_time_x);
  }
}

// `moles_reacted` counts what was used up, so the sign is turned: a reactant that lost 0.002 moles
// prints -2.000000e-03.
void print_kinetic_reactant(Store& store, const KineticsComp& comp) {
  Messages& msg = store.msg;
  msg.report("\t%-15s%15.6e%15.6e", comp.rate_name, -moles_reacted(store.progress, comp), comp.m);
  for (const NameCoef& part : comp.list) {
    // The first part shares the line of the rate and later ones are indented under it. Comparing
    // addresses, not names, keeps this right even if a name is repeated.
    if (&part != &comp.list.front()) msg.report("\t%39s", " ");
    msg.report("   %-15s%12g\n", part.name, part.coef);
  }
}

}  // namespace

// Prints nothing while `host.korval` is set. A mix takes the place of the solution line, so the
// two do not appear together.
void print_using(Store& store) {
  if (!shows_use(store) || store.host.korval) return;
  const UseRecord& use = store.use;
  Entities& entities = store.entities;
  Messages& msg = store.msg;

  if (use.mix.in) {
    print_using_line(msg, "mix", mix_number(store), reported_mix(store));
  } else {
    const int n_user = use.solution.n_user;
    print_using_line(msg, "solution", n_user, entities.solution.bsearch(n_user));
  }
  print_if_used(msg, "exchange", use.exchange, entities.exchange);
  print_if_used(msg, "surface", use.surface, entities.surface);
  print_if_used(msg, "pure phase assemblage", use.pp_assemblage, entities.pp_assemblage);
  print_if_used(msg, "solid solution assemblage", use.s_s_assemblage, entities.s_s_assemblage);
  print_if_used(msg, "gas phase", use.gas_phase, entities.gas_phase);
  print_if_used(msg, "temperature", use.temperature, entities.temperature);
  // The extra test suppresses the line at transport step 0, although `use.irrev.in` is set.
  if (adds_reaction(store)) print_if_used(msg, "reaction", use.irrev, entities.irrev);
  // Goes through `reported_kinetics` because the entity may be held under the working copy's
  // number; the line still shows the user's number.
  print_using_line(msg, "kinetics", use.kinetics.n_user, reported_kinetics(store));
  msg.report("\n");
}

void print_mix(Store& store) {
  // Null covers a report that is switched off, a step without a mix and a mix that cannot be
  // found.
  const Mix* mix = shows_use(store) && store.use.mix.in ? reported_mix(store) : nullptr;
  if (!mix) return;
  Messages& msg = store.msg;
  msg.report("Mixture %d.\t%s\n\n", mix_number(store), mix->description.str());
  for (const auto& [n_solution, fraction] : mix->comps) {
    const Solution* solution = store.entities.solution.bsearch(n_solution);
    // A missing solution counts as an input error and ends the block at once; the lines before it
    // have already been printed.
    if (!solution) {
      ++msg.input_error;
      return;
    }
    msg.report("\t%11.3e Solution %d\t%-55s\n", fraction, n_solution, solution->description.str());
  }
  msg.report("\n");
}

void print_irrev(Store& store) {
  const Irrev* irrev = store.use.irrev.ptr;
  if (!shows_use(store) || !adds_reaction(store) || !irrev) return;
  Messages& msg = store.msg;
  msg.report("Reaction %d.\t%s\n\n", store.use.irrev.n_user, irrev->description.str());
  // The coefficients below are not multiplied by this amount: 0.5 moles of reaction with a
  // coefficient of 2 mean 1 mole of that reactant.
  msg.report("\t%11.3e moles of the following reaction have been added:\n\n",
             store.progress.step_x);
  print_relative_moles_heading(msg, "Reactant");
  msg.report("\n");
  for (const auto& [name, coef] : irrev->list) print_relative_moles(msg, name, coef);
  msg.report("\n");
  print_relative_moles_heading(msg, "Element");
  // The element list is optional; without it the heading stands alone.
  if (irrev->elts) {
    for (const auto& [element, coef] : *irrev->elts) print_relative_moles(msg, element->name, coef);
  }
  msg.report("\n");
}

void print_kinetics(Store& store) {
  if (!store.pr.kinetics || !store.progress.reacting()) return;
  const Kinetics* kinetics = reported_kinetics(store);
  if (!kinetics) return;
  Messages& msg = store.msg;
  // Under `host.korval` the block is still printed, unlike that of `print_using`, but without
  // number and description.
  if (store.host.korval) {
    msg.report("Kinetics.\n\n");
  } else {
    msg.report("Kinetics %d.\t%s\n\n", store.use.kinetics.n_user, kinetics->description.str());
  }
  print_kinetics_time(store, *kinetics);
  msg.report("\t%-15s%12s%15s   %-15s%15s\n\n", "Rate name", "Delta Moles", "Total Moles",
             "Reactant", "Coefficient");
  for (const KineticsComp& comp : kinetics->comps) print_kinetic_reactant(store, comp);
  msg.report("\n");
}

}  // namespace lumivo
