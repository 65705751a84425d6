/*
 * Runs the CALCULATE_VALUES programs one after another and keeps each result in its own
 * definition, from which isotope ratios and alphas are then copied. Every definition is cleared
 * before the first program runs, so a program that asks for another's value gets either this
 * pass's result or an input error. Ratios and alphas come last because they read the finished
 * values.
 */
#include "basic/calculated_values.h"

#include <limits>

#include "basic/isotope_moles.h"

namespace lumivo {
namespace {

// The result travels through `rate_moles`. It is set to NaN first, so a program that leaves it
// alone yields NaN and not the result of the program before it.
void evaluate(Calculator& calc, CalculateValue& definition) {
  calc.rate.rate_moles = std::numeric_limits<double>::quiet_NaN();
  if (!calc.basic.compile(definition.program)) {
    calc.msg.fatal_msg("Fatal Basic error in CALCULATE_VALUES %s.", definition.name);
  }
  if (!calc.basic.run(definition.program)) {
    calc.msg.fatal_msg("Fatal Basic error in calculate_value %s.", definition.name);
  }
  // Set only after the run, so a program that asks for its own value finds it not yet calculated.
  definition.calculated = true;
  definition.value = calc.rate.rate_moles;
}

void update_ratio(Database& db, IsotopeRatio& ratio) {
  // Records once found are kept in the ratio; a search that found nothing is repeated on the next
  // call.
  if (!ratio.source) ratio.source = db.calculate_value.search(ratio.name);
  if (!ratio.isotope) ratio.isotope = db.master_isotope.search(ratio.isotope_name);
  const bool known = ratio.source && ratio.isotope && ratio.source->value != MISSING;
  ratio.ratio = known ? ratio.source->value : MISSING;
  ratio.converted_ratio = known ? convert_isotope(db.msg, *ratio.isotope, ratio.ratio) : MISSING;
}

void update_alpha(const Database& db, IsotopeAlpha& alpha) {
  if (!alpha.source) alpha.source = db.calculate_value.search(alpha.name);
  alpha.value = alpha.source ? alpha.source->value : MISSING;
}

}  // namespace

void calculate_values(Calculator& calc) {
  Database& db = calc.db;
  for (CalculateValue* definition : db.calculate_value) {
    definition->calculated = false;
    definition->value = MISSING;
  }
  for (CalculateValue* definition : db.calculate_value) evaluate(calc, *definition);
  for (IsotopeRatio* ratio : db.isotope_ratio) update_ratio(db, *ratio);
  for (IsotopeAlpha* alpha : db.isotope_alpha) update_alpha(db, *alpha);
}

double get_calculate_value(Messages& msg, const CalculateValue* definition, std::string_view name) {
  if (!definition) {
    msg.input_error_msg("CALC_VALUE Basic function, %s not found.", name);
    return MISSING;
  }
  if (!definition->calculated) {
    msg.input_error_msg(
        "Calculated value used before it has been calculated, %s.\nCalculated values are "
        "evalutated in the order in which they were defined.",
        name);
    return MISSING;
  }
  return definition->value;
}

}  // namespace lumivo
