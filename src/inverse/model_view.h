#pragma once

#include "inverse/subset_solver.h"

namespace lumivo {

/// A model in the terms of its problem. An adjustment is that of the analysis itself, free of the
/// fraction or transfer that weights it in the tableau, and exists only where that is not zero.
struct ModelView {
  const InverseProblem& problem;
  const Tableau& tableau;
  const InverseModel& model;

  double fraction(int k) const { return model.inv_delta[k]; }
  double transfer(int p) const { return model.inv_delta[tableau.phase_column(p)]; }
  bool uses_solution(int k) const { return !problem.is_zero(fraction(k)) && fraction(k) != 0; }

  double ph_adjustment(int k) const { return model.inv_delta[tableau.ph_column(k)] / fraction(k); }
  double element_adjustment(int e, int k) const {
    return model.inv_delta[tableau.element_column(e, k)] / fraction(k);
  }
  double isotope_adjustment(int u, int k) const {
    return model.inv_delta[tableau.isotope_column(u, k)] / fraction(k);
  }
  double phase_isotope_adjustment(int i, int p) const {
    return model.inv_delta[tableau.phase_isotope_column(i, p)] / transfer(p);
  }
};

}  // namespace lumivo
