#pragma once

#include <span>

#include "store/database.h"

namespace lumivo {

/// Log K at tk (K): van 't Hoff with a constant enthalpy, plus the analytic expression.
double k_calc(const Logk& logk, double tk);

/// The analytic terms alone if there are any, else log K and enthalpy alone.
Logk select_log_k_expression(const Logk& source);

/// Adds named expressions, each times its coefficient. An unknown name is an input error.
bool add_named_logk_terms(Database& db, Logk& logk, std::span<const NameCoef> add_logk);

}  // namespace lumivo
