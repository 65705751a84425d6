#pragma once

#include <vector>

#include "store/store.h"

// Dispersion and diffusion as repeated mixing of each cell with its two neighbours: the explicit
// central difference, in as many runs per shift as keep it free of oscillation.
namespace lumivo {

struct Mixing {
  int nmix = 0;  // mixing runs per shift
  /// The share that one run exchanges across an interface; entry i lies between cells i and i + 1.
  std::vector<double> factor;

  double t_mix = 0;              // s, of one mixing run
  double t_kin = 0;              // s, of one reaction of a mobile cell
  double step_fraction = 0;      // of its REACTION that a mobile cell gets at a time
  double stagnant_fraction = 0;  // the same for a stagnant cell
};

/// `diffc_max` is the largest pore diffusion coefficient of a species, m2/s. With multicomponent
/// diffusion it bounds the length of a run, while the factors carry dispersion only.
Mixing plan_mixing(Messages& msg, const Column& column, double diffc_max);

/// Makes the column's `dispersion_mix`.
void build_dispersion_mixes(Store& store, const Mixing& mixing);

/// Makes up for the dispersion that is lost across the flux boundaries of a short column.
double boundary_weight(const Column& column);

/// The most cells that the mixing runs of one shift may mix, or its heat passes: every mixed cell
/// reacts, so that more would run for hours and look like a hang, while a tenth of it takes
/// seconds.
constexpr double MAX_CELL_MIXINGS = 10'000'000;

/// A whole number of runs, each of which mixes `cells`, as an int; more than
/// `MAX_CELL_MIXINGS` mixings in all is fatal.
int count_of_runs(Messages& msg, double runs, int cells);

/// A mix that the column makes for itself.
Mix generated_mix(Names& names, int n_user, std::vector<MixComp> members);

}  // namespace lumivo
