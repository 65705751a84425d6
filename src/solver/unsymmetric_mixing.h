#pragma once

// The electrostatic part of the mixing of two ions of one sign but unlike charge (Pitzer 1975).
namespace lumivo {

/// J(x) = 1/x times the integral over y > 0 of (1 + q + q^2/2 - exp(q)) y^2, q = -(x/y) exp(-y).
struct MixingIntegral {
  double JAY = 0;     // J(x)
  double JPRIME = 0;  // x J'(x)
};

/// By the Chebyshev series of Harvie (1981).
MixingIntegral jay_chebyshev(double x);

struct UnsymmetricMixing {
  double etheta = 0;
  double ethetap = 0;  // its derivative by the ionic strength
};

/// Of the charges zj and zk at ionic strength mu (mol/kgw).
UnsymmetricMixing unsymmetric_mixing(double zj, double zk, double a_phi, double mu);

}  // namespace lumivo
