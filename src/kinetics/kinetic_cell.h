#pragma once

#include <memory>
#include <span>
#include <vector>

#include "kinetics/kinetic_reaction.h"
#include "numerics/stiff/dense_solver.h"
#include "numerics/stiff/integrator.h"
#include "reaction/cell.h"

namespace lumivo {

/// The most integration steps, accepted or not, that one cell may take over one time step. Each
/// costs up to six equilibrations, so more would run for hours and look like a hang.
constexpr int MAX_KINETIC_STEPS = 100'000;

/// Stops the run when `steps` are more than `MAX_KINETIC_STEPS`.
void check_kinetic_steps(Messages& msg, long long steps);

/// What the stiff path keeps from one integration to the next, so that it allocates nothing once
/// its storage fits.
struct StiffWorkspace {
  std::unique_ptr<StiffIntegrator> integrator;
  DenseSolver solver;
  StiffOptions options;
  std::vector<double> last_equilibrated;  // the amounts of the last equilibrium reached
};

/// A cell while its kinetic reactants are integrated over one time step: what the two integrators
/// have in common. One object serves every cell of a run, and keeps its storage in between.
///
/// The cell's own records hold the state that a trial starts from. Its solution is overwritten for
/// that, and put back at the end when the result belongs under another number.
class KineticCell {
 public:
  explicit KineticCell(Reactor& run) : reactor(run), reaction_(run) {}

  /// Notes what the cell holds before it reacts.
  void begin(const CellStep& request, Kinetics& kinetics);
  /// Leaves the entities showing the change over the whole time step.
  void finish();

  const CellStep& request() const { return request_; }
  Kinetics& kinetics() const { return *kinetics_; }
  /// The amount of each reactant when the time step began.
  std::span<const double> m_original() const { return m_original_; }

  /// Sets the time that programs see, in seconds since the time step began.
  void set_clock(double elapsed);

  /// Mixes, adds a share of the REACTION, and saves the equilibrium as the state to start from.
  void equilibrate_start(double step_fraction);
  /// Makes the saved state the one that every following trial starts from.
  void start_trials();

  /// Gives the reactants' `moles` to the next equilibration, none beyond what is `available`.
  void set_reaction(std::span<const double> available) {
    reaction_.kinetic_reaction_totals(available);
  }
  /// Equilibrates the starting state with the kinetic reaction; false if that cannot be done.
  bool equilibrate_trial() { return equilibrate_trial(request_.cell, 0); }
  /// The same with a share of the REACTION, directing the solution to a number.
  bool equilibrate_trial(int n_save, double step_fraction);
  /// Equilibrates the saved state by itself, as the result of the time step.
  void equilibrate_end();

  /// What each reactant would lose in `dt` seconds at the rates of the last equilibrium.
  void evaluate_rates(double dt, std::span<double> amounts);

  Reactor& reactor;
  std::vector<double> scratch;  // for the integrator's own use
  StiffWorkspace stiff;

 private:
  bool equilibrate(const CellStep& step);
  void note_entry_amounts();
  void restore_entry_amounts();

  KineticReaction reaction_;
  CellStep request_;
  Kinetics* kinetics_ = nullptr;
  std::vector<double> m_original_;
  int iterations_ = 0;

  // The cell's own records; null where it has none.
  Solution* parked_from_ = nullptr;
  PpAssemblage* pp_assemblage_ = nullptr;
  GasPhase* gas_phase_ = nullptr;
  SSAssemblage* s_s_assemblage_ = nullptr;

  Solution parked_solution_;
  std::vector<double> entry_amounts_;  // phases, then gases, then solid-solution components
  // An equilibration changes these two kinds in place, so every trial begins with copies.
  PpAssemblage start_pp_assemblage_;
  SSAssemblage start_s_s_assemblage_;
};

/// Ends the stage for a system that was left with negative amounts, naming the cell of a column
/// or of a host program where it was one.
[[noreturn]] void stop_on_negative_concentration(Reactor& reactor);

}  // namespace lumivo
