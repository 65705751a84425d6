/*
 * Writes the leading columns of a selected-output row, and their headings, from the one table
 * `COLUMNS`. Both public functions walk it in order and test the same switches, so headings and
 * values line up as long as the switches do not change in between. Each entry's writer gets the
 * system and a `Field`, which carries the store and the heading and supplies the formats.
 */
#include "report/identifier_columns.h"

#include <array>

#include "report/selected_output.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

// Written where a column has no meaning in the current state, so that the row still has a value
// there.
constexpr int NOT_APPLICABLE = -99;

/// In the order of `State`.
constexpr std::array<std::string_view, 10> STATE_LABELS = {
    "init", "i_soln", "i_exch", "i_surf", "i_gas", "react", "inverse", "advect", "transp", "host"};

/// Writes the value of one column, in one of the formats of the table.
struct Field {
  void integer(int value) const { fpunchf(store.msg, heading, "%*d\t", punch_width(store), value); }
  void general(double value) const {
    fpunchf(store.msg, heading, "%*g\t", punch_width(store), value);
  }
  void text(std::string_view value) const { punch_text(store, value, heading); }
  void amount(double value) const { punch_amount(store, value, heading); }
  void number(double value) const { punch_number(store, "%12g\t", value, heading); }
  void temperature(double value) const { punch_number(store, "%12.3f\t", value, heading); }

  Store& store;
  std::string_view heading;
};

void punch_simulation(const System& sys, Field field) {
  // Inside a transport cell the column's own counter is reported in place of the simulation
  // number.
  field.integer(sys.progress.in_transport_cell() ? sys.column.simul_tr : sys.progress.simulation);
}

void punch_state(const System& sys, Field field) {
  // The enumerator is the index, so a new `State` needs its label at the same place in
  // `STATE_LABELS`.
  field.text(STATE_LABELS[static_cast<std::size_t>(sys.progress.state)]);
}

// The number depends on the stage: the cell in transport, the resolved solution (or -99 if there
// is none) in the initial calculations, and the mixture's number for a reaction that mixes outside
// a cell. With mixture 3 in a batch reaction the column shows 3, not the solution's number.
int solution_number(const Store& store) {
  const Progress& progress = store.progress;
  const UseRecord& use = store.use;
  if (progress.in_transport_cell()) return progress.cell;
  if (!progress.reacting()) return use.solution.ptr ? use.solution.ptr->n_user : NOT_APPLICABLE;
  return use.mix.in && !progress.in_cell() ? use.n_mix_user_orig : use.solution.n_user;
}

void punch_distance(const System& sys, Field field) {
  const Progress& progress = sys.progress;
  const std::vector<CellData>& cells = sys.column.cell_data;
  // Cells count from 1 and the vector from 0, so cell 1 reads index 0. A transport cell outside
  // the vector, such as cell 0, has no midpoint and gets -99.
  if (progress.state == State::transport && progress.cell >= 1 && progress.cell <= isize(cells)) {
    field.general(cells[progress.cell - 1].mid_cell_x);
  } else {
    field.integer(progress.state == State::advection ? sys.use.solution.n_user : NOT_APPLICABLE);
  }
}

/// Seconds since the batch reaction began.
double batch_time(const Store& store) {
  const Kinetics* kinetics = store.use.kinetics.ptr;
  const bool accumulates = store.incremental_reactions && kinetics && kinetics->steps.count() > 0;
  // With incremental reactions the elapsed time is worked out from the steps up to this one;
  // otherwise `kin_time_x` is taken as the whole time.
  return accumulates ? kinetics->steps.elapsed(store.progress.reaction_step)
                     : store.progress.kin_time_x;
}

void punch_time(const System& sys, Field field) {
  const Progress& progress = sys.progress;
  if (progress.state == State::reaction) {
    field.general(batch_time(sys));
  } else if (progress.state == State::advection && !sys.advection.advection_kin_time_defined) {
    // Without a defined time the step number is written instead. This is tested ahead of
    // `in_cell`, so that such a run does not get a time in seconds.
    field.integer(progress.advection_step);
  } else if (progress.in_cell()) {
    field.general(progress.initial_total_time + progress.rate_sim_time);
  } else {
    field.integer(NOT_APPLICABLE);
  }
}

int step_number(const Progress& progress) {
  switch (progress.state) {
    case State::reaction: return progress.reaction_step;
    case State::advection: return progress.advection_step;
    case State::transport: return progress.transport_step;
    default: return NOT_APPLICABLE;
  }
}

void punch_reaction(const System& sys, Field field) {
  if (sys.progress.reacting() && sys.use.irrev.in) {
    field.amount(sys.progress.step_x);
  } else {
    field.integer(NOT_APPLICABLE);
  }
}

struct IdentifierColumn {
  // A pointer to member, so that one constant table can test the switches of whichever store is
  // passed in.
  bool PunchSettings::*is_on;
  std::string_view heading;        // in the heading line
  std::string_view value_heading;  // passed with each value
  void (*write)(const System& sys, Field field);
};

/// The first columns say where and when. A host transport program knows that, and has them unnamed.
constexpr std::size_t POSITION_COLUMNS = 6;

// The entries from `sim` to `step` must stay the first six, since `punch_identifiers` tells
// position columns by index alone. The array size must equal the number of entries: a missing one
// would be filled with null pointers, and both loops would go through them.
constexpr std::array<IdentifierColumn, 15> COLUMNS = {{
    {&PunchSettings::sim, "sim", "sim", punch_simulation},
    {&PunchSettings::state, "state", "state", punch_state},
    {&PunchSettings::soln, "soln", "soln",
     [](const System& sys, Field field) { field.integer(solution_number(sys)); }},
    {&PunchSettings::dist, "dist_x", "dist_x", punch_distance},
    {&PunchSettings::time, "time", "time", punch_time},
    {&PunchSettings::step, "step", "step",
     [](const System& sys, Field field) { field.integer(step_number(sys.progress)); }},
    {&PunchSettings::ph, "pH", "pH",
     [](const System& sys, Field field) { field.number(-sys.db.s_hplus->la); }},
    {&PunchSettings::pe, "pe", "pe",
     [](const System& sys, Field field) { field.number(-sys.db.s_eminus->la); }},
    {&PunchSettings::rxn, "reaction", "reaction", punch_reaction},
    {&PunchSettings::temp, "temp", "temp(C)",
     [](const System& sys, Field field) { field.temperature(sys.model.tc_x); }},
    {&PunchSettings::alk, "Alk", "Alk(eq/kgw)",
     [](const System& sys, Field field) {
       // Alkalinity is divided by the mass of water: 0.002 eq in 0.5 kg gives 0.004 eq/kgw.
       field.number(sys.model.total_alkalinity / sys.model.mass_water_aq_x);
     }},
    {&PunchSettings::mu, "mu", "mu",
     [](const System& sys, Field field) { field.number(sys.model.mu_x); }},
    {&PunchSettings::water, "mass_H2O", "mass_H2O",
     [](const System& sys, Field field) { field.number(sys.model.mass_water_aq_x); }},
    {&PunchSettings::charge_balance, "charge", "charge(eq)",
     [](const System& sys, Field field) { field.number(sys.model.cb_x); }},
    {&PunchSettings::percent_error, "pct_err", "pct_err",
     [](const System& sys, Field field) { field.number(sys.model.percent_error()); }},
}};

}  // namespace

void punch_identifier_headings(Store& store) {
  for (const IdentifierColumn& column : COLUMNS) {
    if (store.punch.*column.is_on) punch_text(store, column.heading);
  }
}

void punch_identifiers(System& sys) {
  for (std::size_t i = 0; i < COLUMNS.size(); ++i) {
    const IdentifierColumn& column = COLUMNS[i];
    // With `korval` set, indexes 0 to 5 are passed without their heading; their values are still
    // written.
    const bool unnamed = sys.host.korval && i < POSITION_COLUMNS;
    if (sys.punch.*column.is_on) column.write(sys, {sys, unnamed ? "" : column.value_heading});
  }
}

}  // namespace lumivo
