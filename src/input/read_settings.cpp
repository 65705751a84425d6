/*
 * Reads the title, the switch for incremental reactions, the numerical settings and the print
 * settings into the store. The title is gathered line by line, while the two larger blocks are
 * tables that tie option names to fields and are handed to `read_options`. The actions in those
 * tables hold references into `reader.store`, so values are written straight to their fields.
 * Options with several targets or special rules have handlers of their own.
 */
#include "input/blocks.h"
#include "input/options.h"

namespace lumivo {
namespace {

void read_logfile(Reader& reader) {
  Store& store = reader.store;
  // The argument is read before the host is looked at, so the line is parsed alike for both kinds
  // of host. With `korval` set the log stays off whatever was asked, and the warning is given for
  // a false argument too.
  store.pr.logfile = reader.true_false();
  if (!store.host.korval) return;
  store.pr.logfile = false;
  reader.warning("QUOVEX log file is disabled in KORVAL");
}

// One value overwrites a whole group of switches, so a switch that is to differ must be set after
// `reset`. `selected_output`, `status`, `dump`, `user_graph` and `alkalinity` are outside the
// group and keep their values, as do `warnings` and `censor`.
void reset_print_switches(Reader& reader, PrintSwitches& pr) {
  const bool on = reader.true_false();
  pr.gas_phase = pr.solid_solutions = pr.equilibrium_phases = pr.surface = pr.exchange = on;
  pr.kinetics = pr.reaction = pr.mix = pr.use = pr.inverse = on;
  pr.totals = pr.eh = pr.species = pr.saturation_indices = on;
  pr.initial_isotopes = pr.isotope_ratios = pr.isotope_alphas = on;
  pr.user_print = pr.headings = pr.echo_input = on;
}

void read_censor(Reader& reader, double& censor) {
  // A bare option sets 0, while text that gives no number leaves the earlier value, because
  // `censor` is its own fallback.
  censor = reader.at_end() ? 0 : option_number(reader).value_or(censor);
}

}  // namespace

void read_title(Reader& reader) {
  // `emplace` discards the title of an earlier block, so the last block wins and nothing is
  // appended across blocks.
  std::string& title = reader.store.title_x.emplace();
  if (!string_trim_left(reader.rest).empty()) title = reader.rest;
  while (reader.next_line({.allow_empty = true})) {
    // The break goes between lines, not after them, and empty lines ahead of the first text add
    // nothing. The lines `A`, empty and `B` give `A`, two breaks and `B`.
    if (!title.empty()) title += '\n';
    title += reader.line();
  }
}

void read_incremental_reactions(Reader& reader) {
  reader.store.incremental_reactions = reader.true_false();
  while (reader.next_line()) reader.error("Unknown input: %s", reader.line());
}

void read_knobs(Reader& reader) {
  Knobs& knobs = reader.store.knobs;
  const Options options = {
      {"iterations", set_int(knobs.itmax)},
      {"tolerance", set_number(knobs.ineq_tol)},
      {"step_size", set_number(knobs.step_size)},
      {"pe_step_size", set_number(knobs.pe_step_size)},
      {"scale_pure_phases", set_number(knobs.pp_scale)},
      {"diagonal_scale", set_switch(knobs.diagonal_scale)},
      {"debug_model", set_switch(knobs.debug_model)},
      {"debug_prep", set_switch(knobs.debug_prep)},
      {"debug_set", set_switch(knobs.debug_set)},
      {"debug_inverse", set_switch(knobs.debug_inverse)},
      {"logfile", read_logfile},
      {"log_file", same_as("logfile")},
      {"debug_diffuse_layer", set_switch(knobs.debug_diffuse_layer)},
      {"delay_mass_water", set_switch(knobs.delay_mass_water)},
      {"convergence_tolerance", set_number(knobs.convergence_tolerance)},
      {"numerical_derivatives", set_switch(knobs.numerical_deriv)},
  };
  read_options(reader, "KNOBS", options);
}

void read_print(Reader& reader) {
  PrintSwitches& pr = reader.store.pr;
  // An abbreviation takes the first row that begins with it, so the order of the rows matters: `s`
  // selects `surface`, not `species`, and `e` selects `exchange`, not `eh`.
  const Options options = {
      {"reset", into(pr, reset_print_switches)},
      {"gas_phase", set_switch(pr.gas_phase)},
      {"pure_phase", same_as("equilibrium_phases")},
      {"surface", set_switch(pr.surface)},
      {"exchange", set_switch(pr.exchange)},
      {"totals", set_switch(pr.totals)},
      {"eh", set_switch(pr.eh)},
      {"species", set_switch(pr.species)},
      {"saturation_indices", set_switch(pr.saturation_indices)},
      {"si", same_as("saturation_indices")},
      {"reaction", set_switch(pr.reaction)},
      {"mix", set_switch(pr.mix)},
      {"use", set_switch(pr.use)},
      {"selected_output", set_switch(pr.selected_output)},
      {"equilibrium_phases", set_switch(pr.equilibrium_phases)},
      {"equilibria", same_as("equilibrium_phases")},
      {"equilibrium", same_as("equilibrium_phases")},
      {"pure", same_as("equilibrium_phases")},
      {"other", same_as("use")},
      {"status", set_switch(pr.status)},
      {"inverse", set_switch(pr.inverse)},
      {"kinetics", set_switch(pr.kinetics)},
      {"dump", set_switch(pr.dump)},
      {"user_print", set_switch(pr.user_print)},
      {"user_pr", same_as("user_print")},
      {"solid_solution", same_as("solid_solutions")},
      {"solid_solutions", set_switch(pr.solid_solutions)},
      {"inverse_modeling", same_as("inverse")},
      {"headings", set_switch(pr.headings)},
      {"heading", same_as("headings")},
      {"user_graph", set_switch(pr.user_graph)},
      {"echo_input", set_switch(pr.echo_input)},
      {"warning", same_as("warnings")},
      {"warnings", set_int(pr.warnings)},
      {"initial_isotopes", set_switch(pr.initial_isotopes)},
      {"isotope_ratios", set_switch(pr.isotope_ratios)},
      {"isotope_alphas", set_switch(pr.isotope_alphas)},
      {"censor_species", into(pr.censor, read_censor)},
      {"alkalinity", set_switch(pr.alkalinity)},
      {"equilibrium_phase", same_as("equilibrium_phases")},
  };
  read_options(reader, "PRINT", options);
}

}  // namespace lumivo
