#include <algorithm>
#include <limits>

#include "input/blocks.h"
#include "input/entity_header.h"
#include "input/options.h"

namespace lumivo {
namespace {

/// An amount below 0 counts as not given.
constexpr double NOT_GIVEN = -1;

void report_no_reactant(Reader& reader) { reader.error("No rate name has been defined."); }

void read_value(Reader& reader, double& target, const char* what) {
  const std::optional<double> value = reader.number();
  if (!value) return reader.error("Expecting numerical value for %s.", what);
  target = *value;
}

/// For a divisor of the step or of the error: 0 would stop the integration at its first step.
void read_positive(Reader& reader, double& target, const char* what) {
  const std::optional<double> value = reader.number();
  if (!value) return reader.error("Expecting numerical value for %s.", what);
  if (!(*value > 0)) return reader.error("Expecting positive numerical value for %s.", what);
  target = *value;
}

auto reactant_value(double KineticsComp::*field, const char* what) {
  return [=](Reader& reader, KineticsComp& comp) { read_value(reader, comp.*field, what); };
}

void read_tolerance(Reader& reader, KineticsComp& comp) {
  read_positive(reader, comp.tol, "tolerance");
}

void read_step_divide(Reader& reader, Kinetics& kinetics) {
  read_positive(reader, kinetics.step_divide, "step_divide");
}

/// An optional whole number from `least` to `most`, which may be written as a real number such as
/// 1e3; a word that is no number gives the error for `what`.
Action set_integrator_count(int& target, const char* what, int least,
                            int most = std::numeric_limits<int>::max()) {
  return [&target, what, least, most](Reader& reader) {
    if (reader.at_end()) return;
    if (reader.peek().type != TokenClass::digit) {
      reader.token();
      return reader.error("Expecting %s.", what);
    }
    target = option_count(reader, least, most).value_or(target);
  };
}

void read_parameters(Reader& reader, KineticsComp& comp) {
  while (const Token word = reader.token()) {
    if (const std::optional<double> value = to_double(word.text)) {
      comp.d_params.push_back(*value);
    } else if (!reader.refuse_malformed_number(word)) {
      comp.c_params.push_back(reader.intern(word.text));
    }
  }
}

void read_formula(Reader& reader, KineticsComp& comp) { read_name_coefs(reader, comp.list); }

/// times [seconds] [in n steps]
void read_time_steps(Reader& reader, StepList& steps) {
  static constexpr char ONE_TIME_ONLY[] =
      "To define equal time increments, only one total time should be defined.";
  if (steps.divisions > 0 && !reader.at_end()) return reader.line_error(ONE_TIME_ONLY);

  const std::size_t first_new = steps.values.size();
  read_step_values(reader, steps,
                   "Format error in multiple, equal KINETICS timesteps.\n"
                   "Correct is (for example): 20 4*10 2*5 3\n");
  // A time that runs backwards would react nothing and set the clock back.
  if (std::any_of(steps.values.begin() + static_cast<std::ptrdiff_t>(first_new), steps.values.end(),
                  [](double time) { return time < 0; })) {
    return reader.line_error("Expecting time steps of 0 or more for -steps.");
  }
  // Any other unit would be taken for seconds, and give another time than was meant.
  if (is_unit_of_seconds(reader.peek().text)) reader.token();
  if (reader.at_end()) return;
  const Token unit = reader.peek();
  if (unit.is_name() && !equal_nocase(unit.text, "in")) {
    return reader.line_error("Unknown unit of time for -steps, %s; times are in seconds.",
                             unit.text);
  }
  if (steps.values.size() != 1) return reader.error(ONE_TIME_ONLY);

  const Token word = find_number_word(reader);
  const std::optional<int> count = to_int(word.text);
  if (word && !(count && *count > 0)) {
    return reader.line_error(
        "Expecting positive number for number of equal time increments for kinetics.");
  }
  steps.divisions = count.value_or(0);
}

void fill_in_defaults(Kinetics& kinetics) {
  for (KineticsComp& comp : kinetics.comps) {
    if (comp.list.empty()) comp.list = {{comp.rate_name, 1}};
    if (comp.m0 < 0) comp.m0 = comp.m < 0 ? 1 : comp.m;
    if (comp.m < 0) comp.m = comp.m0;
  }
  if (kinetics.steps.values.empty()) kinetics.steps.values = {1};
}

}  // namespace

void read_kinetics(Reader& reader) {
  Store& store = reader.store;
  Kinetics& kinetics = define_entity(reader, store.entities.kinetics, store.use.kinetics);
  Current<KineticsComp> reactant{report_no_reactant};
  const auto add_reactant = [&kinetics](Reader& line) {
    kinetics.comps.push_back({.rate_name = line.name(), .m = NOT_GIVEN, .m0 = NOT_GIVEN});
    return &kinetics.comps.back();
  };
  const Options options = {
      {"tol", reactant.apply(read_tolerance)},
      {"m", reactant.apply(reactant_value(&KineticsComp::m, "moles of reactant"))},
      {"m0", reactant.apply(reactant_value(&KineticsComp::m0, "initial moles of reactant"))},
      {"parms", reactant.apply(read_parameters)},
      {"formula", reactant.apply(read_formula)},
      {"steps", into(kinetics.steps, read_time_steps)},
      {"step_divide", into(kinetics, read_step_divide)},
      {"parameters", same_as("parms")},
      {"runge-kutta", same_as("rk")},
      {"runge_kutta", same_as("rk")},
      // Orders above the three that suffice for constant rates all take the six stages.
      {"rk", set_integrator_count(kinetics.rk, "order for Runge-Kutta method", 1, 6)},
      // A negative limit would stop the run before its first step.
      {"bad_step_max", set_integrator_count(kinetics.bad_step_max, "maximal bad steps number", 0)},
      {"cvode", set_switch(kinetics.use_stiff)},
      {"cvode_steps",
       set_integrator_count(kinetics.stiff_steps,
                            "maximum number of steps for one call to the stiff integrator", 1)},
      {"cvode_order",
       set_integrator_count(kinetics.stiff_order,
                            "number of terms (order) used in the stiff integrator (1-5)", 1, 5)},
  };
  read_options(reader, "KINETICS", options, reactant.defined_by(add_reactant));
  fill_in_defaults(kinetics);
}

}  // namespace lumivo
