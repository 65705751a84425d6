/*
 * Writes one row of the selected output per calculation and runs the user's Basic program for its
 * own columns. `punch_all` calls the block writers in the order of the headings, and they pass
 * their values through `punch_amount`, `punch_number` or `punch_text` to `fpunchf`. What is absent
 * still gets a field, since a skipped one would shift the rest of the row. Items of USER_PUNCH
 * come in through `punch_item`, which sends them to the row or to a buffer, with a running index
 * kept in `user_punch`.
 */
#include "report/selected_output.h"

#include <limits>
#include <utility>

#include "report/identifier_columns.h"
#include "report/isotope_report.h"
#include "report/reported.h"
#include "solver/queries.h"
#include "util/numbers.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

// Both widths match the number formats below, %12.4e and %20.12e, so that text and headings line
// up with the values.
constexpr int FIELD_WIDTH = 12;
constexpr int HIGH_PRECISION_FIELD_WIDTH = 20;
/// The log activity or saturation index of what is not in the model.
constexpr double NOT_IN_MODEL = -999.999;

// A secondary master gives the total of its own valence state, a primary one that of the whole
// element. Alkalinity is a primary master whose amount is kept in the model instead.
double total_moles(const Model& model, const PunchItem& item) {
  if (!item.master) return 0;
  if (!item.master->is_primary) return item.master->total;
  return item.name == "Alkalinity" ? model.total_alkalinity : item.master->element_total;
}

void punch_aqueous(System& sys) {
  // Totals and molalities are moles divided by this mass: 0.002 moles in 0.5 kg give 4.0000e-03.
  const double kgw = sys.model.mass_water_aq_x;
  const auto in_model = [](const PunchItem& item) {
    return item.species && item.species->in_model;
  };
  for (const PunchItem& item : sys.punch.totals) {
    punch_amount(sys, total_moles(sys.model, item) / kgw);
  }
  for (const PunchItem& item : sys.punch.molalities) {
    punch_amount(sys, in_model(item) ? item.species->moles / kgw : 0);
  }
  for (const PunchItem& item : sys.punch.activities) {
    // An absent species gets a marker, because 0 would be a valid log activity; for the molality
    // above, 0 is the right answer.
    punch_amount(sys, in_model(item) ? log_activity(sys, item.species) : NOT_IN_MODEL);
  }
}

// The result points into `model.x` and holds as long as that container is not changed.
const Unknown* find_pure_phase(const Model& model, const Phase* phase) {
  for (const Unknown& unknown : model.x) {
    if (unknown.type == UnknownType::pure_phase && unknown.phase == phase) return &unknown;
  }
  return nullptr;
}

// Each phase takes two fields, the amount and its change, to match the two headings with "" and
// "d_".
void punch_phases(System& sys) {
  for (const PunchItem& item : sys.punch.pure_phases) {
    const Unknown* unknown = find_pure_phase(sys.model, item.phase);
    punch_amount(sys, unknown ? unknown->moles : 0, item.name);
    punch_amount(sys, unknown ? moles_precipitated(sys.progress, *unknown) : 0);
  }
  for (const PunchItem& item : sys.punch.si) {
    const bool in_model = item.phase && item.phase->in_model;
    punch_number(sys, "%12.4f\t", in_model ? model_saturation_index(*item.phase) : NOT_IN_MODEL);
  }
}

// The moles are kept on the phase, so membership is checked first: a gas that is not a component
// of this gas phase gives 0, as does an amount of MIN_TOTAL or less.
double gas_moles(const GasPhase* gas_phase, const Phase* gas) {
  if (!gas_phase) return 0;
  for (const GasComp& comp : gas_phase->comps) {
    if (comp.phase == gas && gas->gas_moles > MIN_TOTAL) return gas->gas_moles;
  }
  return 0;
}

void punch_gases(System& sys) {
  if (sys.punch.gases.empty()) return;
  // Without a gas unknown the defined gas phase is disregarded, and the fields are filled with
  // zeros.
  const GasPhase* gas_phase = sys.model.gas_unknown ? sys.use.gas_phase.ptr : nullptr;
  punch_amount(sys, gas_phase ? gas_phase->total_p : 0, "pressure");
  punch_amount(sys, gas_phase ? gas_phase->total_moles : 0, "total mol");
  punch_amount(sys, gas_phase ? gas_phase->volume : 0, "volume");
  for (const PunchItem& item : sys.punch.gases) punch_amount(sys, gas_moles(gas_phase, item.phase));
}

void punch_kinetics(Store& store) {
  // `punch_all` has put the reported kinetics here for the duration of the row.
  const Kinetics* kinetics = store.use.kinetics.ptr;
  for (const PunchItem& item : store.punch.kinetics) {
    const KineticsComp* comp = kinetics ? find_reactant(*kinetics, item.name) : nullptr;
    punch_amount(store, comp ? comp->m : 0);
    // Positive for what was used up, whereas the printed report shows the same amount with the
    // opposite sign. The filler -0.0 keeps its minus sign in print.
    punch_amount(store, comp ? moles_reacted(store.progress, *comp) : -0.0);
  }
}

double end_member_moles(const SSAssemblage* assemblage, Name name) {
  if (!assemblage) return 0;
  for (const SS& s_s : assemblage->s_s) {
    for (const SSComp& comp : s_s.comps) {
      // The first end member whose name matches, regardless of case, decides; later solid
      // solutions are not searched, even when this one is not `ss_in`.
      if (equal_nocase(comp.name, name)) return s_s.ss_in ? comp.moles : 0;
    }
  }
  return 0;
}

void run_user_punch(Calculator& calc) {
  UserPunch& user_punch = calc.user_punch;
  // Reset before the early return, so that numbering starts from 0 with each run.
  user_punch.n_user_punch_index = 0;
  if (!calc.punch.user_punch || user_punch.program.commands.empty()) return;
  if (!calc.basic.run(user_punch.program)) calc.msg.fatal_msg("Fatal Basic error in USER_PUNCH.");
}

/// The heading of the next item of USER_PUNCH, made up when the user has given too few.
std::string user_heading(Store& store) {
  UserPunch& user_punch = store.user_punch;
  // With two headings, index 1 gives -1 and the second heading, and index 2 gives 0 and the name
  // "no_heading_1".
  const int beyond = user_punch.n_user_punch_index - isize(user_punch.headings);
  if (beyond < 0) return user_punch.headings[user_punch.n_user_punch_index].str();
  // Sets the flag and tests its former value in one step, so the warning is not repeated for every
  // further item.
  if (!std::exchange(user_punch.heading_count_warned, true)) {
    store.msg.warning_msg("USER_PUNCH: Headings count doesn't match number of calls to PUNCH.\n");
  }
  // Added in 64 bits, since the index may stand at the largest int.
  return sformat("no_heading_%d", beyond + 1LL);
}

void fpunchf_user(Store& store, const PunchValue& value) {
  const std::string heading = user_heading(store);
  if (const double* number = std::get_if<double>(&value)) {
    punch_amount(store, *number, heading);
  } else {
    punch_text(store, std::get<std::string_view>(value), heading);
  }
}

}  // namespace

int punch_width(const Store& store) {
  return store.punch.high_precision ? HIGH_PRECISION_FIELD_WIDTH : FIELD_WIDTH;
}

void punch_text(Store& store, std::string_view text, std::string_view heading) {
  fpunchf(store.msg, heading, "%*s\t", punch_width(store), text);
}

// High precision replaces the caller's format completely, so even a saturation index asked for as
// %12.4f comes out in exponent form.
void punch_number(Store& store, Format<double> format, double value, std::string_view heading) {
  fpunchf(store.msg, heading, store.punch.high_precision ? Format<double>("%20.12e\t") : format,
          value);
}

void punch_amount(Store& store, double value, std::string_view heading) {
  punch_number(store, "%12.4e\t", value, heading);
}

void punch_end_row(Messages& msg) {
  msg.output_msg(OutputKind::selected_output, "\n");
  msg.output_fflush(OutputKind::selected_output);
}

void punch_all(Calculator& calc) {
  // The override writes the row even without a definition or with the output switched off.
  if (!calc.pr.punch_override && !(calc.punch.in && calc.pr.selected_output)) return;
  const ScopedValue kinetics(calc.use.kinetics.ptr, reported_kinetics(calc));
  punch_identifiers(calc);
  punch_aqueous(calc);
  punch_phases(calc);
  punch_gases(calc);
  punch_kinetics(calc);
  for (const PunchItem& item : calc.punch.s_s) {
    punch_amount(calc, end_member_moles(calc.use.s_s_assemblage.ptr, item.name));
  }
  punch_isotopes(calc);
  punch_calculate_values(calc);
  // When this is false, the row ends without the user's columns.
  if (calc.user_punch.in_every_row) run_user_punch(calc);
  punch_end_row(calc.msg);
}

void punch_item(Store& store, const PunchValue& value) {
  const double* number = std::get_if<double>(&value);
  std::vector<double>* buffer = store.user_punch.punch_buffer;
  // The run for the R result has no row in the file.
  if (!buffer && (!number || store.msg.fileprint)) fpunchf_user(store, value);

  // The index moves on after the item is handled, for `user_heading` reads it to name the current
  // one. A text sent while a buffer is set is dropped but still takes a place.
  int& index = store.user_punch.n_user_punch_index;
  // The buffer does not grow: items beyond its size are dropped. Punching 1.5, a text and 2.5 into
  // three places fills the first and third and leaves the second as the caller set it.
  if (number && buffer && index < isize(*buffer)) (*buffer)[index] = *number;
  // Stops at the largest int, since going past it would be signed overflow.
  if (index < std::numeric_limits<int>::max()) ++index;
}

void punch_user_punch(Calculator& calc, std::vector<double>& values) {
  const ScopedValue buffer(calc.user_punch.punch_buffer, &values);
  // Nor does it print into the report, which shows the run as the console makes it.
  const ScopedValue quiet(calc.msg.fileprint, false);
  // Without this, `run_user_punch` would return early whenever the selected output leaves
  // USER_PUNCH out, and the values would stay unfilled.
  const ScopedValue wanted(calc.punch.user_punch, true);
  run_user_punch(calc);
}

}  // namespace lumivo
