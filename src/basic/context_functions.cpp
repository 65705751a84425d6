/*
 * Tells a BASIC program where the calculation stands: its rate parameters, the time, step and
 * cell, and the values saved under subscripts. Most answers depend on `progress.state`, since
 * advection, transport, batch reactions and host cells each keep their own counters. Where a
 * quantity has no meaning in the current state the numeric functions mostly answer 0 and let the
 * program go on, while a parameter number out of range stops it.
 */
#include <algorithm>

#include "basic/expression.h"
#include "util/numbers.h"

// What a program can learn about the rate, the step and the cell that it is run for.
namespace lumivo {
namespace {

double parameter(BasicMachine& m) {
  const std::vector<double>& parameters = m.sys.rate.rate_p;
  const int i = basic_round(m, basic_number_factor(m));
  // Programs count parameters from 1, so PARM(1) is the first element of the vector.
  if (i < 1 || i > isize(parameters)) m.error("Parameter subscript out of range.");
  return parameters[i - 1];
}

/// The time that the shifts of an advection or a transport have taken so far, s.
double time_of_shifts(const Store& store) {
  // Any state but advection is taken for transport here, so callers first make sure that a cell is
  // being calculated. Three shifts of 3600 s give 10800 s.
  return store.progress.state == State::advection
             ? store.progress.advection_step * store.advection.advection_kin_time
             : store.progress.transport_step * store.column.timest;
}

// The cases are tried in order. With kinetics in use, or in a host cell, the time is that of the
// rate integration, which moves within a step; otherwise it advances by whole shifts.
double sim_time(const Store& store) {
  const Progress& now = store.progress;
  if (store.use.kinetics.in || now.state == State::host_cell) return now.rate_sim_time;
  // Advection without a defined time step has no time to report, so the number of the shift stands
  // in for it.
  if (now.state == State::advection && !store.advection.advection_kin_time_defined) {
    return now.advection_step;
  }
  return now.in_cell() ? time_of_shifts(store) : 0;
}

// Like `sim_time`, but counted from the start of the run by adding `initial_total_time`. A host
// cell without kinetics gets the end time of its step as it is, with nothing added.
double total_time(const Store& store) {
  const Progress& now = store.progress;
  if (store.use.kinetics.in) return now.initial_total_time + now.rate_sim_time;
  if (now.state == State::host_cell) return now.rate_sim_time_end;
  return now.in_cell() ? time_of_shifts(store) + now.initial_total_time : 0;
}

double reaction_amount(const Progress& now) {
  return now.state == State::reaction ? now.step_x : 0;
}

double distance(const Store& store) {
  const Progress& now = store.progress;
  // Advection answers with the number of the solution in use instead of a length.
  if (now.state == State::advection) return store.use.solution.n_user;
  const std::vector<CellData>& cells = store.column.cell_data;
  // Cells are numbered from 1 and stored from 0, so cell 1 reads `cells[0]`. Cell 0 and numbers
  // past the end of the vector answer 0.
  const bool in_column = now.state == State::transport && now.cell > 0 && now.cell <= isize(cells);
  return in_column ? cells[now.cell - 1].mid_cell_x : 0;
}

double step_number(const Progress& now) {
  switch (now.state) {
    case State::advection: return now.advection_step;
    case State::transport: return now.transport_step;
    case State::reaction: return now.reaction_step;
    default: return 0;
  }
}

double cell_number(const Store& store) {
  const UseRecord& use = store.use;
  if (store.progress.in_cell()) return store.progress.cell_no;
  // A mix is reported by the number the user gave it, ahead of the solution's own number.
  if (store.progress.reacting()) return use.mix.in ? use.n_mix_user_orig : use.solution.n_user;
  return use.solution.ptr ? use.solution.ptr->n_user : use.solution.n_user;
}

std::string description(Store& store) {
  if (store.progress.in_cell()) return sformat("Cell %d", store.progress.cell_no);
  const Solution* solution = store.use.solution.ptr;
  if (store.progress.state == State::reaction) {
    if (store.use.mix.in) return sformat("Mix %d", store.use.n_mix_user_orig);
    // During a reaction the solution is looked up by number among the stored entities, and the
    // pointer in the use record is not consulted.
    solution = store.entities.solution.bsearch(store.use.solution.n_user);
  }
  std::string text = solution ? solution->description.str() : "Unknown";
  // A tab within the text would read as a column break wherever it is written to tab-separated
  // output.
  std::ranges::replace(text, '\t', ' ');
  return text;
}

double porosity(BasicMachine& m) {
  // Read even when the host supplies the porosity, because the cursor must move past the argument
  // in either case.
  const int cell = basic_round(m, basic_number_factor(m));
  if (m.sys.host.korval) return m.sys.host.cell_porosity;
  const CellData* data = m.sys.column.find_cell(cell);
  return data ? data->por : 0;
}

// Empty brackets are allowed and look up the value saved under no subscripts. An empty answer
// keeps "never saved" apart from a saved 0: GET turns it into 0, and EXISTS tells the two apart.
std::optional<double> saved_value(BasicMachine& m) {
  m.expect(BasicCode::open);
  const std::vector<int> no_subscripts;
  const auto& key = m.at(BasicCode::close) ? no_subscripts : basic_eval_subscripts(m);
  m.expect(BasicCode::close);
  const auto found = m.sys.save_values.find(key);
  return found == m.sys.save_values.end() ? std::nullopt : std::optional(found->second);
}

using M = BasicMachine&;

// Some lambdas state double as their return type because the table's number functions return
// double; for EXISTS the deduced type would be bool.
constexpr BasicKeyword FUNCTIONS[] = {
    number_function("m", [](M m) { return m.sys.rate.rate_m; }),
    number_function("m0", [](M m) { return m.sys.rate.rate_m0; }),
    number_function("time", [](M m) { return m.sys.rate.rate_time; }),
    number_function("parm", parameter),

    number_function("sim_no", [](M m) -> double { return m.sys.progress.simulation; }),
    number_function("sim_time", [](M m) { return sim_time(m.sys); }),
    number_function("total_time", [](M m) { return total_time(m.sys); }),
    number_function("rxn", [](M m) { return reaction_amount(m.sys.progress); }),
    number_function("dist", [](M m) { return distance(m.sys); }),
    number_function("step_no", [](M m) { return step_number(m.sys.progress); }),
    number_function("cell_no", [](M m) { return cell_number(m.sys); }),
    value_function("description", [](M m) { return BasicValue(description(m.sys)); }),

    number_function("get_por", porosity),
    number_function("cell_volume", [](M m) { return m.sys.host.cell_volume; }),
    number_function("cell_pore_volume", [](M m) { return m.sys.host.cell_pore_volume; }),
    number_function("porevolume", [](M m) { return m.sys.host.cell_pore_volume; }),
    number_function("cell_porosity", [](M m) { return m.sys.host.cell_porosity; }),
    number_function("cell_saturation", [](M m) { return m.sys.host.cell_saturation; }),

    number_function("get", [](M m) { return saved_value(m).value_or(0); }),
    number_function("exists", [](M m) -> double { return saved_value(m).has_value(); }),
};

}  // namespace

BasicKeywords context_functions() { return FUNCTIONS; }

}  // namespace lumivo
