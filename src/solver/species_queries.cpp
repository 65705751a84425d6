/*
 * Answers for one species its activity, molality, activity coefficient or log K, from what the
 * solver left in the species and the model. The overloads that take a name look it up in the
 * database and pass the pointer on, so an unknown name and a species outside the model end in the
 * same placeholder value. The log K queries instead evaluate a definition at the model's
 * temperature, and do not ask whether it takes part in the model.
 */
#include <cmath>

#include "prep/log_k.h"
#include "solver/queries.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

bool in_model(const Species* species) { return species && species->in_model; }

bool has_molality(const System& sys, const Species* species) {
  return in_model(species) && species != sys.db.s_eminus;
}

bool has_activity_coefficient(const Species* species) {
  // Relies on the order of SpeciesType: exchange and surface species come after `water` and are
  // refused.
  return in_model(species) && species->type <= SpeciesType::water;
}

/// Water and the electron are solved for by activity, not by amount.
bool is_water_or_electron(const System& sys, const Species* species) {
  return species && (species == sys.db.s_h2o || species == sys.db.s_eminus);
}

double log_k_as_defined(System& sys, const LogkInput* definition) {
  if (!definition) return NO_LOG_K;
  Logk terms = select_log_k_expression(definition->logk);
  add_named_logk_terms(sys.db, terms, definition->add_logk);
  return k_calc(terms, sys.model.tk_x);
}

}  // namespace

double activity(const System& sys, const Species* species) {
  if (is_water_or_electron(sys, species)) return exp_10(species->la);
  return in_model(species) ? exp_10(species->lm + species->lg) : NO_AMOUNT;
}

double log_activity(const System& sys, const Species* species) {
  if (species && species == sys.db.s_eminus) return species->la;
  if (!in_model(species)) return NO_LOGARITHM;
  return species == sys.db.s_h2o ? species->la : species->lm + species->lg;
}

double molality(const System& sys, const Species* species) {
  return has_molality(sys, species) ? species->moles / sys.model.mass_water_aq_x : NO_AMOUNT;
}

double log_molality(const System& sys, const Species* species) {
  if (!has_molality(sys, species)) return NO_LOGARITHM;
  // Water's `lm` is not read as a molality: 55.5 mol in 1 kg gives log10(55.5), about 1.74.
  return species == sys.db.s_h2o ? std::log10(molality(sys, species)) : species->lm;
}

double activity_coefficient(const System& /*sys*/, const Species* species) {
  return has_activity_coefficient(species) ? exp_10(species->lg) : 0;
}

double log_activity_coefficient(const System& /*sys*/, const Species* species) {
  // 0 is also the logarithm of a coefficient of 1, so a caller cannot tell an ideal species from
  // one without a coefficient.
  return has_activity_coefficient(species) ? species->lg : 0;
}

double log_activity(const System& sys, std::string_view species_name) {
  return log_activity(sys, sys.db.s_search(species_name));
}

double molality(const System& sys, std::string_view species_name) {
  return molality(sys, sys.db.s_search(species_name));
}

double calc_logk_s(System& sys, const Species* species) { return log_k_as_defined(sys, species); }

double calc_logk_p(System& sys, const Phase* phase) { return log_k_as_defined(sys, phase); }

double calc_logk_n(const System& sys, const NamedLogk* expression) {
  if (!expression) return NO_LOG_K;
  return k_calc(select_log_k_expression(expression->log_k), sys.model.tk_x);
}

double calc_logk_n(const System& sys, std::string_view expression_name) {
  return calc_logk_n(sys, sys.db.logk_search(expression_name));
}

}  // namespace lumivo
