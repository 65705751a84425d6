/*
 * Prepares the selected output before rows are written: it ties each requested name to its
 * database record and writes one line of column headings. `tidy_punch` drives both steps, and a
 * name that cannot be found brings a warning but keeps its column. The headings must follow the
 * order in which `punch_all` writes its fields.
 */
#include <initializer_list>

#include "report/identifier_columns.h"
#include "report/selected_output.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

// A failed lookup leaves a null pointer, which the row writers turn into a filler value.
void resolve_names(const Database& db, PunchSettings& punch) {
  for (PunchItem& item : punch.totals) item.master = db.master_bsearch(item.name);
  for (auto* list : {&punch.molalities, &punch.activities}) {
    for (PunchItem& item : *list) item.species = db.s_search(item.name);
  }
  for (auto* list : {&punch.pure_phases, &punch.si, &punch.gases}) {
    for (PunchItem& item : *list) item.phase = db.phase_bsearch(item.name);
  }
}

// One column per prefix: the prefixes "" and "d_" turn Calcite into "Calcite" and "d_Calcite".
void punch_headings(Store& store, Name name, std::initializer_list<std::string_view> prefixes) {
  for (const std::string_view prefix : prefixes) punch_text(store, sformat("%s%s", prefix, name));
}

/// The headings of a list whose names have been resolved to one `kind` of record.
void punch_resolved_headings(Store& store, const std::vector<PunchItem>& items,
                             std::initializer_list<std::string_view> prefixes,
                             std::string_view kind) {
  for (const PunchItem& item : items) {
    punch_headings(store, item.name, prefixes);
    // `resolve_names` fills one of the three pointers, depending on the list, so a name is missing
    // when none is set.
    if (!item.master && !item.species && !item.phase) {
      store.msg.warning_msg("Did not find %s, %s.", kind, item.name);
    }
  }
}

// These items carry no resolved pointer, so their definitions are searched by name, each in its
// own table.
void punch_calculated_headings(Store& store) {
  for (const PunchItem& item : store.punch.isotopes) {
    punch_headings(store, item.name, {"I_"});
    if (store.db.isotope_ratio.search(item.name)) continue;
    store.msg.warning_msg(
        "Did not find isotope_ratio definition for %s in -isotopes of SELECTED_OUTPUT.\n"
        "%s must be defined in ISOTOPE_RATIO data block.",
        item.name, item.name);
  }
  for (const PunchItem& item : store.punch.calculate_values) {
    punch_headings(store, item.name, {"V_"});
    if (store.db.calculate_value.search(item.name)) continue;
    store.msg.warning_msg(
        "Did not find calculate_values definition for %s in -calculate_values of "
        "SELECTED_OUTPUT.\n%s must be defined in CALCULATE_VALUES data block.",
        item.name, item.name);
  }
}

// A column added, moved or removed here needs the same change in `punch_all`, or the values end up
// under the wrong headings.
void punch_heading_line(Store& store) {
  const PunchSettings& punch = store.punch;
  punch_identifier_headings(store);
  punch_resolved_headings(store, punch.totals, {""}, "master species");
  punch_resolved_headings(store, punch.molalities, {"m_"}, "species");
  punch_resolved_headings(store, punch.activities, {"la_"}, "species");
  punch_resolved_headings(store, punch.pure_phases, {"", "d_"}, "phase");
  punch_resolved_headings(store, punch.si, {"si_"}, "phase");
  // The three totals appear when at least one gas is requested, the same condition on which
  // `punch_gases` writes them.
  if (!punch.gases.empty()) {
    for (const char* heading : {"pressure", "total mol", "volume"}) punch_text(store, heading);
  }
  punch_resolved_headings(store, punch.gases, {"g_"}, "phase");
  // Two columns per reactant, for the two amounts that `punch_kinetics` writes: what is left and
  // what has reacted.
  for (const PunchItem& item : punch.kinetics) punch_headings(store, item.name, {"k_", "dk_"});
  for (const PunchItem& item : punch.s_s) punch_headings(store, item.name, {"s_"});
  punch_calculated_headings(store);
  if (punch.user_punch) {
    for (const Name heading : store.user_punch.headings) punch_text(store, heading);
  }
  punch_end_row(store.msg);
}

}  // namespace

void tidy_punch(Store& store) {
  if (!store.punch.in) return;
  // Done before the test for a new request, so that the pointers follow the database on every
  // call.
  resolve_names(store.db, store.punch);
  if (!store.punch.new_def) return;
  // Rows that PRINT switches on later need their headings too.
  const ScopedValue forced(store.pr.selected_output, true);
  punch_heading_line(store);
  // Keeps later calls from writing the heading line again in the middle of the rows.
  store.punch.new_def = false;
}

}  // namespace lumivo
