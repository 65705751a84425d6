#pragma once

#include <cmath>

#include "store/store.h"

// Binary solid solutions after Guggenheim (1937); see Glynn (1990), ACS Symposium Series 416, 74.
namespace lumivo {

/// The dimensionless excess parameters. Throughout, y is the mole fraction of component 2.
struct Guggenheim {
  double ln_gamma1(double y) const { return y * y * (a0 - a1 * (3 - 4 * y)); }
  double ln_gamma2(double y) const { return (1 - y) * (1 - y) * (a0 + a1 * (4 * y - 1)); }
  double activity1(double y) const { return (1 - y) * std::exp(ln_gamma1(y)); }
  double activity2(double y) const { return y * std::exp(ln_gamma2(y)); }
  /// Zero at the spinodal compositions, and negative where a single solid is stable.
  double spinodal_polynomial(double y) const {
    return -12 * a1 * y * y * y + (18 * a1 - 2 * a0) * y * y + (2 * a0 - 6 * a1) * y - 1;
  }

  double a0 = 0;
  double a1 = 0;
};

/// The solubility product of a component's phase, as it was defined, at tk (K).
double solubility_product(const SSComp& comp, double tk);

/// Sets `a0`, `a1`, `ag0` and `ag1` from the form in which they were given; false after an error.
bool solid_solution_guggenheim_params(Messages& msg, SS& s_s);

/// Brings the parameters to tk (K) and finds the miscibility gap there.
void s_s_prep(Messages& msg, SS& s_s, double tk);

/// `s_s_prep` at the temperature of the definition, with a description on the report.
void s_s_prep_and_describe(Store& store, SS& s_s);

}  // namespace lumivo
