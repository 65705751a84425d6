#pragma once

#include <chrono>
#include <string>

namespace lumivo {

/// The stage that is running. From `reaction` on, calculations conserve hydrogen and oxygen.
enum class State {
  initialize,
  initial_solution,
  initial_exchange,
  initial_surface,
  initial_gas_phase,
  reaction,
  inverse,
  advection,
  transport,
  host_cell,
};

/// Where the run is.
struct Progress {
  State state = State::initialize;
  int simulation = 0;  // 0 while the database is read
  int reaction_step = 0;
  int count_total_steps = 0;
  int advection_step = 0;
  int transport_step = 0;
  int cell = 0;       // the cell whose entities are selected
  int cell_no = 0;    // the cell that programs see
  double step_x = 0;  // moles of the REACTION in this step

  // The clock, s.
  double kin_time_x = 0;          // length of this kinetic step
  double initial_total_time = 0;  // at the start of this advection or transport
  double rate_sim_time_start = 0;
  double rate_sim_time = 0;
  double rate_sim_time_end = 0;

  bool status_on = false;  // a status line is on the screen
  int spinner = 0;
  std::chrono::steady_clock::time_point status_shown;  // when the status line was last written
  std::string status_held;  // the newest status line, held back since the last one is still fresh

  bool reacting() const { return state >= State::reaction; }
  /// A cell of ADVECTION, of TRANSPORT or of a host program.
  bool in_cell() const { return state >= State::advection; }
  /// A cell of TRANSPORT or of a host program.
  bool in_transport_cell() const { return state >= State::transport; }
};

}  // namespace lumivo
