/*
 * Lets a host program adjust, react and restore one cell. The setters replace an entity's steps by
 * a single one, `run_host_cell` then reacts the cell in place, and `CellBackup` can undo that if
 * `keep` was called before the run.
 */
#include "driver/host_cell.h"

#include "kinetics/run_reactions.h"
#include "reaction/save.h"
#include "report/report.h"
#include "report/selected_output.h"

namespace lumivo {
namespace {

template <class T>
void keep_record(EntityStore<T>& kind, int cell, std::optional<T>& kept) {
  const T* record = kind.bsearch(cell);
  if (!record) {
    // An absent record is noted as absent, so that nothing left from an earlier cell is restored
    // into this one.
    kept.reset();
  } else if (kept) {
    *kept = *record;  // reuses the capacity of its lists
  } else {
    kept.emplace(*record);
  }
}

/// In place, so that what points into the record stays valid.
template <class T>
void restore_record(EntityStore<T>& kind, int cell, const std::optional<T>& kept) {
  T* record = kind.bsearch(cell);
  // Only a record present both then and now is written. One that has been added since stays, and
  // one that has gone is not made again.
  if (kept && record) *record = *kept;
}

}  // namespace

void CellBackup::keep(Store& store, int cell) {
  // `restore` takes no cell number and relies on this one.
  cell_ = cell;
  each_kind(store.entities, *this,
            [cell](auto& records, auto& kept) { keep_record(records, cell, kept); });
}

void CellBackup::restore(Store& store) const {
  each_kind(store.entities, *this,
            [this](auto& records, const auto& kept) { restore_record(records, cell_, kept); });
}

bool set_reaction_moles(Store& store, int n_user, double moles) {
  Irrev* irrev = store.entities.irrev.search(n_user);
  if (!irrev) return false;
  irrev->steps = {{moles}};
  irrev->units = store.names.string_hsave("Mol");
  return true;
}

bool set_reaction_temperature(Store& store, int n_user, double tc) {
  Temperature* temperature = store.entities.temperature.search(n_user);
  if (temperature) temperature->t = {{tc}};
  return temperature != nullptr;
}

bool set_kinetics_time(Store& store, int n_user, double seconds) {
  Kinetics* kinetics = store.entities.kinetics.search(n_user);
  if (kinetics) kinetics->steps = {{seconds}};
  return kinetics != nullptr;
}

void run_host_cell(Reactor& reactor, int cell, double start_time) {
  const Kinetics* kinetics = reactor.entities.kinetics.bsearch(cell);
  // Without kinetics the time is 0, and the cell reacts with no time passing.
  const double kin_time = kinetics ? kinetics->steps.amount(1, true) : 0;

  Progress& progress = reactor.progress;
  progress.state = State::host_cell;
  progress.cell_no = cell;
  progress.initial_total_time = 0;
  progress.rate_sim_time_start = start_time;
  progress.rate_sim_time_end = start_time + kin_time;
  reactor.column.timest = kin_time;

  set_initial_moles(reactor, cell);
  run_reactions(reactor, cell, kin_time, UseMix::none, 1);
  // The clock moves to the end of the step before anything is reported: a start of 100 s with a
  // step of 50 s is reported at 150 s.
  progress.rate_sim_time = progress.rate_sim_time_end;
  punch_all(reactor);
  print_all(reactor);
  saver(reactor);
}

}  // namespace lumivo
