#pragma once

#include "numerics/stiff/history.h"

namespace lumivo {

/// The multistep formula for the next step, in the variable-step forms of Byrne and Hindmarsh
/// (1975) for Adams and of Jackson and Sacks-Davis (1980) for BDF.
struct Coefficients {
  Polynomial weights{};  // of the correction in each term of the history

  // Divisors that turn a norm into an estimate of the local error.
  double error = 0;         // at this order, from the correction
  double error_lower = 0;   // one order lower, from the last term of the history
  double error_higher = 0;  // one order higher, from the difference of two corrections
  /// Turns the correction into the term that would follow the last one of the history.
  double next_term = 0;
};

enum class OrderChange { ruled_out, considered };

/// The estimates for the neighbouring orders are made only when a change is considered.
Coefficients step_coefficients(Multistep method, const History& history, OrderChange change);

}  // namespace lumivo
