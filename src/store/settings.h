#pragma once

#include <vector>

#include "store/program.h"
#include "store/species.h"

namespace lumivo {

/// Solver settings: those of KNOBS, and those that only the retry ladder changes.
struct Knobs {
  int itmax = 100;
  double convergence_tolerance = 1e-8;
  double ineq_tol = 1e-15;
  double step_size = 100;
  double pe_step_size = 10;
  double pp_scale = 1;
  double pp_column_scale = 1;
  double min_value = 1e-10;
  bool diagonal_scale = false;
  bool mass_water_switch = false;  // the mass of water is held fixed
  bool delay_mass_water = false;
  int aqueous_only = 0;  // iterations that leave the phases alone
  bool negative_concentrations = false;
  bool numerical_deriv = false;
  bool always_full_pitzer = false;
  bool debug_model = false;
  bool debug_prep = false;
  bool debug_set = false;
  bool debug_diffuse_layer = false;
  bool debug_inverse = false;
};

/// The switches of PRINT.
struct PrintSwitches {
  /// Most are on exactly when report files were requested.
  explicit PrintSwitches(bool fileprint) : all(fileprint) {}

  bool all;
  bool gas_phase = all;
  bool solid_solutions = all;
  bool equilibrium_phases = all;
  bool surface = all;
  bool exchange = all;
  bool kinetics = all;
  bool totals = all;
  bool eh = all;
  bool species = all;
  bool saturation_indices = all;
  bool reaction = all;
  bool mix = all;
  bool use = all;
  bool logfile = false;
  bool selected_output = all;
  bool status = all;
  bool inverse = all;
  bool dump = all;
  bool user_print = all;
  bool headings = all;
  bool user_graph = all;
  bool echo_input = all;
  int warnings = 100;  // how many are shown; negative shows all
  bool initial_isotopes = all;
  bool isotope_ratios = all;
  bool isotope_alphas = all;
  bool punch_override = false;
  bool alkalinity = false;
  double censor = 0;  // species below this share of their element are left out
  bool print_density = false;
};

/// A requested column, with the record that its name resolves to in the lists that have one.
struct PunchItem {
  Name name;
  Master* master = nullptr;
  Species* species = nullptr;
  Phase* phase = nullptr;
};

/// The request of SELECTED_OUTPUT.
struct PunchSettings {
  bool in = false;
  bool new_def = false;  // the heading line is still to be written
  bool have_punch_name = false;
  bool default_file_open = false;

  std::vector<PunchItem> totals;
  std::vector<PunchItem> molalities;
  std::vector<PunchItem> activities;
  std::vector<PunchItem> pure_phases;
  std::vector<PunchItem> si;
  std::vector<PunchItem> gases;
  std::vector<PunchItem> s_s;
  std::vector<PunchItem> kinetics;
  std::vector<PunchItem> isotopes;
  std::vector<PunchItem> calculate_values;

  bool inverse = true;
  bool sim = true;
  bool state = true;
  bool soln = true;
  bool dist = true;
  bool time = true;
  bool step = true;
  bool rxn = false;
  bool temp = false;
  bool ph = true;
  bool pe = true;
  bool alk = false;
  bool mu = false;
  bool water = false;
  bool high_precision = false;
  bool user_punch = true;
  bool charge_balance = false;
  bool percent_error = false;
};

/// The USER_PUNCH program and where its values go.
struct UserPunch {
  Program program;
  std::vector<Name> headings;
  bool in_every_row = false;  // each row runs it for its values; pointless where none is written
  int n_user_punch_index = 0;
  bool heading_count_warned = false;
  std::vector<double>* punch_buffer = nullptr;  // set only while the program runs for R
};

/// What the program that started the run has said.
struct HostSettings {
  bool has_terminal = false;  // a status line would be seen
  bool korval = false;        // a transport program drives single cells, and sets what follows
  double cell_pore_volume = 0;
  double cell_volume = 0;
  double cell_porosity = 0;
  double cell_saturation = 0;
};

}  // namespace lumivo
