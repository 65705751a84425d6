#pragma once

#include <vector>

#include "transport/mcd_geometry.h"
#include "transport/mcd_species.h"

// Multicomponent diffusion: the Nernst-Planck fluxes across one interface, with the potential
// gradient eliminated by the condition that no current flows.
namespace lumivo {

/// Moles of an element that diffuse. The two differ once the exchangers have taken their share.
struct ElementFlux {
  Element* element = nullptr;
  double tot1 = 0;  // leaving the first solution
  double tot2 = 0;  // entering the second
};

struct ElementFluxes {
  ElementFlux h;
  ElementFlux o;
  std::vector<ElementFlux> others;
};

class McdFluxes {
 public:
  McdFluxes(Store& store, const Cells& cells, const McdSpeciesTable& species);

  /// What the two solutions have to exchange, valid until the next call. The exchangers' share of
  /// the interlayer flux has been moved already.
  const ElementFluxes& mcd_interface_fluxes(const Interface& interface);

 private:
  /// One species on one diffusion path.
  struct Term {
    const Species* species = nullptr;
    double z = 0;
    double d = 0;         // m2/s
    double gradient = 0;  // mol/kgw, second cell less first
    double c = 0;         // mean concentration
    double flux = 0;      // for a unit conductance
    // In the diffuse layers.
    double c_layer = 0;
    double enrichment = 0;
    bool admitted = true;  // a co-ion may be kept out
  };

  Side side_of(int cell, const Interface& interface);
  FixedLayer fixed_layer(int cell);
  void list_free_water_terms(const Interface& interface, const Side& i, const Side& j);
  void add_free_water_fluxes(const Side& i, const Side& j, double conductance);
  void list_interlayer_terms(const Interface& interface, const Side& i, const Side& j);
  void add_interlayer_fluxes(double conductance);
  void settle_with_exchangers(const Interface& interface, const Side& i, const Side& j);
  void sum_flux_elements(const Species& species, double moles);

  Store& store_;
  const Cells& cells_;
  const McdSpeciesTable& species_;
  const Element* element_x_;
  bool warned_of_fixed_surfaces_ = false;
  std::vector<Term> terms_;
  ElementFluxes fluxes_;
};

}  // namespace lumivo
