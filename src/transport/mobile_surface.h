#pragma once

#include <vector>

#include "solver/system.h"
#include "transport/cells.h"
#include "transport/mixing.h"
#include "transport/surface_groups.h"

namespace lumivo {

/// Moves the surfaces that travel with the water, such as colloids: their sites, what is sorbed on
/// them and their diffuse layers. It is fatal when the surfaces of two cells cannot be mixed.
class MobileSurfaces {
 public:
  MobileSurfaces(System& sys, const Cells& cells) : sys_(sys), cells_(cells) {}

  /// Moves the mobile groups one cell downstream.
  void shift();
  /// One run of dispersion and diffusion along the mobile cells.
  void surface_transport_run(const Mixing& mixing);
  /// One of the `nmix` runs of a shift between a mobile cell and its stagnant cells.
  void surface_stagnant_run(int mobile_cell, int nmix);

 private:
  /// What joins two cells.
  struct Link {
    double mixing = 0;     // the share that dispersion moves
    double diffusion = 0;  // kg s/m2; times a pore diffusion coefficient, the water that diffuses
  };

  /// What the surface of a cell is to become. Every move of a run is reckoned from the surfaces as
  /// they were before it.
  struct Staged {
    Surface surface;
    bool in_use = false;
  };

  /// The surface of a cell becomes the mobile groups of `source` and its own fixed ones.
  void transfer_mobile_surface(const Surface& source, int cell);
  void remove_mobile_groups(int cell);
  void exchange(int a, int b, const Link& link);
  void move_groups(int from, int to, const Link& link);
  double mean_pore_dw(const SurfaceComp& member, int from, int to) const;
  void add_to_cell(int cell, const Surface& source, const SurfaceComp& member, double fraction);
  void store_staged();

  System& sys_;
  const Cells& cells_;
  std::vector<Staged> staged_;  // by cell; kept from run to run for the room in its lists
  std::vector<int> staged_cells_;
  Surface part_;  // what a shift builds for a cell; then what the cell held before
  SurfaceSpares spares_;
};

}  // namespace lumivo
