#pragma once

#include <optional>

#include "transport/cells.h"

// Multicomponent diffusion: how well the interface between two cells conducts.
namespace lumivo {

/// Two cells between which species diffuse; a flux counts from the first to the second.
struct Interface {
  int first = 0;
  int second = 0;
  double time = 1;  // s
  /// Set for a stagnant pair: the kg that its mix exchanges in one run, which stands in for
  /// geometry and time.
  std::optional<double> stagnant_water;
};

/// The diffuse layer of the fixed surface of a cell; without one, `charge` is null.
struct FixedLayer {
  const SurfaceCharge* charge = nullptr;
  double viscosity = 1;  // relative to the free water
  bool only_counter_ions = false;
  double counter_charge = 0;  // has the sign of the ions that the layer attracts

  double water() const { return charge ? charge->mass_water : 0; }  // kg
};

/// One side of an interface.
struct Side {
  const CellData* row = nullptr;
  double water = 0;  // free, kg
  FixedLayer layer;
  bool is_boundary = false;  // a boundary solution, which diffusion does not change

  double por() const { return porosity(*row); }
};

/// Times a diffusion coefficient and a difference of molality, these give moles per run.
struct Conductance {
  double free_water = 0;  // kg s/m2
  double interlayer = 0;
};

/// The share of the pore water that lies in diffuse layers.
double layer_fraction(const Side& i, const Side& j);

Conductance interface_conductance(const Column& column, const Interface& interface, const Side& i,
                                  const Side& j);

/// The water that a stagnant pair exchanges, without the porosity and the default diffusion
/// coefficient that it is taken to hold, kg s/m2.
double stagnant_geometry(const Column& column, double water);

}  // namespace lumivo
