#pragma once

#include <cmath>
#include <span>
#include <string_view>

#include "store/database.h"

namespace lumivo {

/// Evaluates log Ks at one temperature.
class LogkAtTemperature {
 public:
  explicit LogkAtTemperature(double tk) : tk_(tk), log10_tk_(std::log10(tk)) {}

  /// Van 't Hoff with a constant enthalpy, plus the analytic expression.
  double operator()(const Logk& logk) const;

 private:
  double tk_;  // K
  double log10_tk_;
};

/// Log K at tk (K).
double k_calc(const Logk& logk, double tk);

/// Whether a log K is a finite number; if not, that is an input error that names the species or
/// phase it belongs to. An expression may overflow at one temperature and not at another.
bool check_log_k(Messages& msg, double log_k, std::string_view kind, std::string_view name,
                 double tk);

/// The analytic terms alone if there are any, else log K and enthalpy alone.
Logk select_log_k_expression(const Logk& source);

/// Adds named expressions, each times its coefficient. An unknown name is an input error.
bool add_named_logk_terms(Database& db, Logk& logk, std::span<const NameCoef> add_logk);

/// Works out every named expression from its terms as read and the expressions that it adds.
void tidy_named_expressions(Database& db);

}  // namespace lumivo
