/*
 * Takes one cell through a kinetic time step: an equilibration at the start, trial equilibrations
 * around rate evaluations, and one at the end. The calls belong in the order begin,
 * equilibrate_start, start_trials, the trials and rates, equilibrate_end, finish. begin records
 * the amounts on entry, and finish puts them back and works out what each reactant has given off.
 * In between, the steps share the reactor's selected entities and a running count of iterations.
 */
#include "kinetics/kinetic_cell.h"

#include "reaction/save.h"

namespace lumivo {

// In states other than transport, advection and host_cell just the general message appears.
void stop_on_negative_concentration(Reactor& reactor) {
  const Progress& progress = reactor.progress;
  if (progress.state == State::transport || progress.state == State::advection) {
    reactor.msg.error_msg(
        "The amounts of cell %d went negative in shift %d.", progress.cell,
        progress.state == State::transport ? progress.transport_step : progress.advection_step);
  } else if (progress.state == State::host_cell) {
    reactor.msg.error_msg("The amounts of cell %d went negative.", progress.cell);
  }
  reactor.msg.fatal_msg("Negative concentration in system. Stopping calculation.");
}

void KineticCell::begin(const CellStep& request, Kinetics& kinetics) {
  request_ = request;
  // Held as a pointer until finish, which matches m_original_ to the reactants by position; none
  // may be added, removed or reordered meanwhile.
  kinetics_ = &kinetics;
  iterations_ = 0;
  m_original_.clear();
  for (const KineticsComp& comp : kinetics.comps) m_original_.push_back(comp.m);

  select_cell(reactor, request);
  // Read after select_cell, which decides what is in use.
  pp_assemblage_ = in_use(reactor.use.pp_assemblage);
  gas_phase_ = in_use(reactor.use.gas_phase);
  s_s_assemblage_ = in_use(reactor.use.s_s_assemblage);
  note_entry_amounts();

  // equilibrate_start stores its result under the cell's own number. If the caller wants the
  // outcome elsewhere, the cell's solution is copied here and put back by finish.
  const bool saves_elsewhere = request.n_save != request.cell;
  parked_from_ = saves_elsewhere ? reactor.entities.solution.bsearch(request.cell) : nullptr;
  if (parked_from_) parked_solution_ = *parked_from_;
}

void KineticCell::finish() {
  if (parked_from_) *parked_from_ = parked_solution_;
  restore_entry_amounts();
  for (std::size_t j = 0; j < m_original_.size(); ++j) {
    KineticsComp& comp = kinetics_->comps[j];
    // The net amount over the whole step: a reactant going from 1.0 to 0.7 mol gives 0.3, and one
    // that grows gives a negative number.
    comp.moles = m_original_[j] - comp.m;
  }
  reactor.model.iterations = iterations_;
}

// The amounts go into one flat list, which restore_entry_amounts reads back by position. Both must
// walk the entities in the same order, and no component may come or go between them.
void KineticCell::note_entry_amounts() {
  entry_amounts_.clear();
  if (pp_assemblage_) {
    for (const PurePhase& phase : pp_assemblage_->pure_phases) {
      entry_amounts_.push_back(phase.moles);
    }
  }
  if (gas_phase_) {
    for (const GasComp& gas : gas_phase_->comps) entry_amounts_.push_back(gas.moles);
  }
  if (s_s_assemblage_) {
    for (const SS& s_s : s_s_assemblage_->s_s) {
      for (const SSComp& comp : s_s.comps) entry_amounts_.push_back(comp.moles);
    }
  }
}

/// Reports compare the solved amounts with these, and the save-backs take theirs from the model.
void KineticCell::restore_entry_amounts() {
  auto amount = entry_amounts_.begin();
  if (pp_assemblage_) {
    for (PurePhase& phase : pp_assemblage_->pure_phases) {
      phase.moles = *amount++;
      phase.delta = 0;
    }
  }
  if (gas_phase_) {
    for (GasComp& gas : gas_phase_->comps) gas.moles = *amount++;
  }
  if (s_s_assemblage_) {
    for (SS& s_s : s_s_assemblage_->s_s) {
      // Here the entry amount goes into initial_moles, and moles keeps the solved value.
      for (SSComp& comp : s_s.comps) comp.initial_moles = *amount++;
    }
  }
}

void KineticCell::set_clock(double elapsed) {
  reactor.progress.rate_sim_time = reactor.progress.rate_sim_time_start + elapsed;
}

// False means negative moles, and the iterations of such a run are not counted.
bool KineticCell::equilibrate(const CellStep& step) {
  if (set_and_run_wrapper(reactor, step) == StepResult::negative_moles) return false;
  iterations_ += reactor.model.iterations;
  return true;
}

void KineticCell::equilibrate_start(double step_fraction) {
  const CellStep step{.cell = request_.cell,
                      .use_mix = request_.use_mix,
                      .n_save = request_.cell,
                      .step_fraction = step_fraction};
  if (!equilibrate(step)) stop_on_negative_concentration(reactor);
  reaction_.bind(*kinetics_);
  saver(reactor);
}

void KineticCell::start_trials() {
  select_cell(reactor, {.cell = request_.cell, .use_kinetics = true, .n_save = request_.cell});
  reaction_.tie_sites();
  // Copied after the first equilibration, so each trial starts from that state and not from the
  // one on entry.
  if (pp_assemblage_) start_pp_assemblage_ = *pp_assemblage_;
  if (s_s_assemblage_) start_s_s_assemblage_ = *s_s_assemblage_;
}

bool KineticCell::equilibrate_trial(int n_save, double step_fraction) {
  // Undoes what the previous trial did to the phases; without this their changes would add up over
  // the trials. A false result is left to the caller, whereas the first and last equilibrations
  // stop the run.
  if (pp_assemblage_) *pp_assemblage_ = start_pp_assemblage_;
  if (s_s_assemblage_) *s_s_assemblage_ = start_s_s_assemblage_;
  return equilibrate({.cell = request_.cell,
                      .use_kinetics = true,
                      .n_save = n_save,
                      .step_fraction = step_fraction});
}

void KineticCell::equilibrate_end() {
  // The reactants add nothing more, but stay in use: calculated values may ask for their amounts.
  kinetics_->totals.clear();
  if (!equilibrate({.cell = request_.cell, .use_kinetics = true, .n_save = request_.n_save})) {
    stop_on_negative_concentration(reactor);
  }
}

void KineticCell::evaluate_rates(double dt, std::span<double> amounts) {
  // The rates leave their results in moles, so what an earlier evaluation left there is cleared
  // first. The span must not be longer than the list of reactants.
  for (KineticsComp& comp : kinetics_->comps) comp.moles = 0;
  reaction_.evaluate_kinetic_rates(dt);
  for (std::size_t j = 0; j < amounts.size(); ++j) amounts[j] = kinetics_->comps[j].moles;
}

void check_kinetic_steps(Messages& msg, long long steps) {
  // Exactly MAX_KINETIC_STEPS steps are still accepted.
  if (steps <= MAX_KINETIC_STEPS) return;
  msg.fatal_msg(
      "Too many integration steps in one time step, more than %d. Decrease the time step.",
      MAX_KINETIC_STEPS);
}

}  // namespace lumivo
