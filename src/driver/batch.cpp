/*
 * Runs the batch reactions of a simulation. `reactions` resolves the entities in use, and
 * `run_batch_reactions` then drives `react_step` once per step, saving after each. Steps work on
 * the entities numbered `WORKING_COPY`, while `Progress` carries the step number and the clock.
 */
#include "driver/batch.h"

#include <algorithm>

#include "kinetics/run_reactions.h"
#include "reaction/last_calculation.h"
#include "reaction/save.h"
#include "reaction/use.h"
#include "report/report.h"
#include "report/selected_output.h"
#include "store/headings.h"

namespace lumivo {
namespace {

// The longest list decides, and there is at least one step: 3 reaction steps with 5 temperatures
// give 5.
int count_steps(const UseRecord& use) {
  int count = 1;
  if (use.irrev.ptr) count = std::max(count, use.irrev.ptr->steps.count());
  if (use.kinetics.ptr) count = std::max(count, use.kinetics.ptr->steps.count());
  if (use.temperature.ptr) count = std::max(count, use.temperature.ptr->t.count());
  return count;
}

// Reads the working copy, so `copy_use` must have made it before the first step.
double step_time(Store& store, int step) {
  if (!store.use.kinetics.in) return 0;
  const Kinetics& kinetics = *store.entities.kinetics.bsearch(WORKING_COPY);
  return kinetics.steps.amount(step, store.incremental_reactions);
}

// Incremental times add up: two steps of 100 s end at 100 and 200. Otherwise a step's time counts
// from 0 and replaces the one before.
void advance_clock(Progress& progress, double kin_time, bool incremental) {
  if (incremental) progress.rate_sim_time_start += kin_time;
  progress.rate_sim_time = incremental ? progress.rate_sim_time_start : kin_time;
}

void react_step(Reactor& reactor, int step) {
  // An incremental step goes on from the one before; any other starts again from the definitions.
  const bool continues = step > 1 && reactor.incremental_reactions;
  reactor.progress.reaction_step = step;
  if (!continues) copy_use(reactor, WORKING_COPY);
  set_initial_moles(reactor, WORKING_COPY);
  if (wants_headings(reactor)) dup_print(reactor, sformat("Reaction step %d.", step), Frame::none);

  const double kin_time = step_time(reactor, step);
  run_reactions(reactor, WORKING_COPY, kin_time, continues ? UseMix::none : UseMix::user, 1);
  advance_clock(reactor.progress, kin_time, reactor.incremental_reactions);

  punch_all(reactor);
  print_all(reactor);
}

void run_batch_reactions(Reactor& reactor) {
  dup_print(reactor, "Beginning of batch-reaction calculations.", Frame::dashes);
  const int steps = reactor.progress.count_total_steps = count_steps(reactor.use);
  // Put back before the last save, so that changes made to the request during the earlier saves do
  // not reach it.
  const SaveRecord requested = reactor.save;
  reactor.progress.rate_sim_time_start = reactor.progress.rate_sim_time = 0;

  for (int step = 1; step < steps; ++step) {
    react_step(reactor, step);
    saver(reactor);
  }
  // The last step stands outside the loop because its calculation is remembered before the final
  // save.
  react_step(reactor, steps);
  remember_calculation(reactor);

  reactor.save = requested;
  const Used<Kinetics>& kinetics = reactor.use.kinetics;
  if (kinetics.in) reactor.entities.kinetics.duplicate(WORKING_COPY, kinetics.n_user);
  saver(reactor);
}

}  // namespace

void reactions(Reactor& reactor) {
  reactor.progress.state = State::reaction;
  if (set_use(reactor)) run_batch_reactions(reactor);
}

}  // namespace lumivo
