/*
 * Evaluates log Ks at a temperature and combines named log K expressions into the terms of others.
 * Tidying the named expressions fills their log_k from the terms as read, and must come before
 * add_named_logk_terms, which reads log_k. Failures are reported as input errors and passed back
 * as false.
 */
#include "prep/log_k.h"

#include <algorithm>
#include <cmath>

#include "store/constants.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// Expressions that add each other deeper than this are taken to be circular.
constexpr int MAX_NESTING = 15;

bool has_analytic_terms(const Logk& logk) {
  return std::any_of(logk.begin() + LOGK_A1, logk.end(), [](double term) { return term != 0; });
}

void add_terms(Logk& sum, const Logk& terms, double coef) {
  for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += coef * terms[i];
}

NamedLogk* find_expression(Database& db, Name name) {
  NamedLogk* expression = db.logk_search(name);
  if (!expression) {
    db.msg.input_error_msg("Could not find named temperature expression, %s\n", str_tolower(name));
  }
  return expression;
}

// Depth first: an expression that this one adds is finished before its terms are taken, and
// `added` keeps it from being worked out twice. In a circle no member is ever finished, so the
// recursion runs on until depth 16 stops it.
bool add_logks(Database& db, NamedLogk& expression, int depth) {
  if (depth > MAX_NESTING) {
    db.msg.input_error_msg("Circular definition of named_logk? %s\n", expression.name);
    return false;
  }
  for (const NameCoef& entry : expression.add_logk) {
    NamedLogk* other = find_expression(db, entry.name);
    if (!other || (!other->added && !add_logks(db, *other, depth + 1))) return false;
    add_terms(expression.log_k, other->log_k, entry.coef);
  }
  expression.added = true;
  return true;
}

}  // namespace

// Sums both forms, so a Logk that should follow its analytic terms needs its log K and enthalpy
// zeroed first, as select_log_k_expression does. The enthalpy term vanishes at T_REFERENCE.
double LogkAtTemperature::operator()(const Logk& k) const {
  return k[LOGK_LOG_K] -
         k[LOGK_DELTA_H] * (T_REFERENCE - tk_) / (LOG_10 * R_KJ * T_REFERENCE * tk_) + k[LOGK_A1] +
         k[LOGK_A2] * tk_ + k[LOGK_A3] / tk_ + k[LOGK_A4] * log10_tk_ + k[LOGK_A5] / (tk_ * tk_) +
         k[LOGK_A6] * tk_ * tk_;
}

double k_calc(const Logk& logk, double tk) { return LogkAtTemperature(tk)(logk); }

bool check_log_k(Messages& msg, double log_k, std::string_view kind, std::string_view name,
                 double tk) {
  if (std::isfinite(log_k)) return true;
  msg.input_error_msg("Log K of %s %s is not a finite number at %g C.", kind, name,
                      tk - ZERO_CELSIUS);
  return false;
}

Logk select_log_k_expression(const Logk& source) {
  Logk selected = source;
  if (has_analytic_terms(source)) selected[LOGK_LOG_K] = selected[LOGK_DELTA_H] = 0;
  return selected;
}

bool add_named_logk_terms(Database& db, Logk& logk, std::span<const NameCoef> add_logk) {
  for (const NameCoef& entry : add_logk) {
    const NamedLogk* expression = find_expression(db, entry.name);
    if (!expression) return false;
    add_terms(logk, select_log_k_expression(expression->log_k), entry.coef);
  }
  return true;
}

void tidy_named_expressions(Database& db) {
  // All are reset before any is summed, since add_logks reaches ahead to expressions later in the
  // list; resetting one after that would lose its sum.
  for (NamedLogk* expression : db.logk) {
    expression->log_k = select_log_k_expression(expression->logk);
    expression->added = false;
  }
  for (NamedLogk* expression : db.logk) {
    if (!expression->added) add_logks(db, *expression, 0);
  }
}

}  // namespace lumivo
