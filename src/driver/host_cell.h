#pragma once

#include <optional>

#include "reaction/reactor.h"

// What a host transport program does to a cell between two steps of its own transport.
namespace lumivo {

// Each replaces the steps of an entity by one; false, with an error, when there is none of that
// number.
bool set_reaction_moles(Store& store, int n_user, double moles);
bool set_reaction_temperature(Store& store, int n_user, double tc);
bool set_kinetics_time(Store& store, int n_user, double seconds);

/// What the entities of a cell held before it reacted. The integrators save every step that they
/// accept into the cell's own records, so that the next starts from it; a cell that does not
/// finish, interrupted or failed, gets back what it held, and a host can take the step again. It
/// keeps its storage from one cell to the next.
class CellBackup {
 public:
  void keep(Store& store, int cell);
  /// Puts back what `keep` found.
  void restore(Store& store) const;

 private:
  /// Calls `each(records, kept)` for every kind of record that a cell's step changes.
  template <class Backup, class Each>
  static void each_kind(Entities& entities, Backup& backup, Each each) {
    each(entities.solution, backup.solution_);
    each(entities.exchange, backup.exchange_);
    each(entities.surface, backup.surface_);
    each(entities.gas_phase, backup.gas_phase_);
    each(entities.pp_assemblage, backup.pp_assemblage_);
    each(entities.s_s_assemblage, backup.s_s_assemblage_);
    each(entities.kinetics, backup.kinetics_);
  }

  int cell_ = 0;
  std::optional<Solution> solution_;
  std::optional<Exchange> exchange_;
  std::optional<Surface> surface_;
  std::optional<GasPhase> gas_phase_;
  std::optional<PpAssemblage> pp_assemblage_;
  std::optional<SSAssemblage> s_s_assemblage_;
  std::optional<Kinetics> kinetics_;
};

/// Reacts all entities numbered `cell` over the first time step of its KINETICS, which begins at
/// `start_time` (s); reports the result and saves it under the same number.
void run_host_cell(Reactor& reactor, int cell, double start_time);

}  // namespace lumivo
