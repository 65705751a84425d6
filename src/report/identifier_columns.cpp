#include "report/identifier_columns.h"

#include <array>

#include "report/selected_output.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr int NOT_APPLICABLE = -99;

/// In the order of `State`.
constexpr std::array<std::string_view, 10> STATE_LABELS = {
    "init", "i_soln", "i_exch", "i_surf", "i_gas", "react", "inverse", "advect", "transp", "host"};

void punch_int(Store& store, int value) { fpunchf(store.msg, "%*d\t", punch_width(store), value); }

void punch_general(Store& store, double value) {
  fpunchf(store.msg, "%*g\t", punch_width(store), value);
}

void punch_value(Store& store, double value) { punch_number(store, "%12g\t", value); }

void punch_simulation(System& sys) {
  punch_int(sys, sys.progress.in_transport_cell() ? sys.column.simul_tr : sys.progress.simulation);
}

void punch_state(System& sys) {
  punch_text(sys, STATE_LABELS[static_cast<std::size_t>(sys.progress.state)]);
}

int solution_number(const Store& store) {
  const Progress& progress = store.progress;
  const UseRecord& use = store.use;
  if (progress.in_transport_cell()) return progress.cell;
  if (!progress.reacting()) return use.solution.ptr ? use.solution.ptr->n_user : NOT_APPLICABLE;
  return use.mix.in && !progress.in_cell() ? use.n_mix_user_orig : use.solution.n_user;
}

void punch_distance(System& sys) {
  const Progress& progress = sys.progress;
  const std::vector<CellData>& cells = sys.column.cell_data;
  if (progress.state == State::transport && progress.cell >= 1 && progress.cell <= isize(cells)) {
    punch_general(sys, cells[progress.cell - 1].mid_cell_x);
  } else {
    punch_int(sys, progress.state == State::advection ? sys.use.solution.n_user : NOT_APPLICABLE);
  }
}

/// Seconds since the batch reaction began.
double batch_time(const Store& store) {
  const Kinetics* kinetics = store.use.kinetics.ptr;
  const bool accumulates = store.incremental_reactions && kinetics && kinetics->steps.count() > 0;
  return accumulates ? kinetics->steps.elapsed(store.progress.reaction_step)
                     : store.progress.kin_time_x;
}

void punch_time(System& sys) {
  const Progress& progress = sys.progress;
  if (progress.state == State::reaction) {
    punch_general(sys, batch_time(sys));
  } else if (progress.state == State::advection && !sys.advection.advection_kin_time_defined) {
    punch_int(sys, progress.advection_step);
  } else if (progress.in_cell()) {
    punch_general(sys, progress.initial_total_time + progress.rate_sim_time);
  } else {
    punch_int(sys, NOT_APPLICABLE);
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

void punch_reaction(System& sys) {
  if (sys.progress.reacting() && sys.use.irrev.in) {
    punch_amount(sys, sys.progress.step_x);
  } else {
    punch_int(sys, NOT_APPLICABLE);
  }
}

struct IdentifierColumn {
  bool PunchSettings::*is_on;
  std::string_view heading;
  void (*write)(System& sys);
};

constexpr std::array<IdentifierColumn, 15> COLUMNS = {{
    {&PunchSettings::sim, "sim", punch_simulation},
    {&PunchSettings::state, "state", punch_state},
    {&PunchSettings::soln, "soln", [](System& sys) { punch_int(sys, solution_number(sys)); }},
    {&PunchSettings::dist, "dist_x", punch_distance},
    {&PunchSettings::time, "time", punch_time},
    {&PunchSettings::step, "step", [](System& sys) { punch_int(sys, step_number(sys.progress)); }},
    {&PunchSettings::ph, "pH", [](System& sys) { punch_value(sys, -sys.db.s_hplus->la); }},
    {&PunchSettings::pe, "pe", [](System& sys) { punch_value(sys, -sys.db.s_eminus->la); }},
    {&PunchSettings::rxn, "reaction", punch_reaction},
    {&PunchSettings::temp, "temp",
     [](System& sys) { punch_number(sys, "%12.3f\t", sys.model.tc_x); }},
    {&PunchSettings::alk, "Alk",
     [](System& sys) { punch_value(sys, sys.model.total_alkalinity / sys.model.mass_water_aq_x); }},
    {&PunchSettings::mu, "mu", [](System& sys) { punch_value(sys, sys.model.mu_x); }},
    {&PunchSettings::water, "mass_H2O",
     [](System& sys) { punch_value(sys, sys.model.mass_water_aq_x); }},
    {&PunchSettings::charge_balance, "charge",
     [](System& sys) { punch_value(sys, sys.model.cb_x); }},
    {&PunchSettings::percent_error, "pct_err",
     [](System& sys) { punch_value(sys, 100 * sys.model.cb_x / sys.model.total_ions_x); }},
}};

}  // namespace

void punch_identifier_headings(Store& store) {
  for (const IdentifierColumn& column : COLUMNS) {
    if (store.punch.*column.is_on) punch_text(store, column.heading);
  }
}

void punch_identifiers(System& sys) {
  for (const IdentifierColumn& column : COLUMNS) {
    if (sys.punch.*column.is_on) column.write(sys);
  }
}

}  // namespace lumivo
