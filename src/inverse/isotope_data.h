#pragma once

#include "inverse/problem.h"

// The isotope data of an inverse problem. What is wrong with it is counted as input errors.
namespace lumivo {

/// Finds the elements of the balanced isotopes, and makes an unknown of each valence state.
void resolve_isotopes(Database& db, InverseProblem& problem);

/// Checks that every ratio that a balance needs is given, and settles the solutions' uncertainties.
void check_isotopes(Database& db, InverseProblem& problem);

}  // namespace lumivo
