/*
 * Joins the dumps of the single entities into one input that carries on a transport run. dump()
 * starts the output afresh, writes each cell that has a solution, then the stagnant mixes, the
 * output settings, the solver settings, the TRANSPORT block and the values put aside, and flushes
 * at the end. The cells come before the TRANSPORT block that moves water through them, and the
 * last blocks up to the final END form one simulation.
 */
#include <algorithm>

#include "input/dump.h"
#include "input/dump_stream.h"

namespace lumivo {
namespace {

void dump_cell(Store& store, DumpStream& out, int cell) {
  // These come without a solution, so reading them back sets off no reaction.
  dump_reaction(store, cell);
  dump_kinetics(store, cell);
  dump_temperature(store, cell);
  // Closes the simulation before the solution appears. Without it the reactants above and the
  // solution below would be read together, and a batch reaction would start.
  out.write("END\n");

  // The solution shares a simulation with the sorbents, whose -equil line usually names this very
  // cell.
  dump_solution(store, cell);
  dump_pp_assemblage(store, cell);
  dump_exchange(store, cell);
  dump_surface(store, cell);
  dump_gas_phase(store, cell);
  dump_s_s_assemblage(store, cell);
  out.write("END\n");
}

/// The mixes by which the user has described the stagnant zones.
void dump_stagnant_mixes(Store& store, DumpStream& out) {
  const Column& column = store.column;
  // For first-order exchange no mixes are written; the numbers on the -stagnant line of
  // dump_diffusion describe it.
  if (column.stag_data.count_stag == 0 || column.stag_data.is_first_order()) return;
  bool any = false;
  for (const Mix& mix : store.entities.mix) {
    // Other mixes in the store do not belong to cells of the column and are left out.
    if (mix.n_user < 1 || mix.n_user > column.last_number()) continue;
    dump_mix_fractions(store, mix, mix.n_user);
    any = true;
  }
  // A MIX block that has just been read would otherwise also be used for a batch reaction in this
  // simulation.
  if (any) out.write("USE mix none\n");
}

const char* true_false(bool flag) { return flag ? "true" : "false"; }

/// After SELECTED_OUTPUT, whose high precision would lower the convergence tolerance again.
void dump_knobs(DumpStream& out, const Knobs& knobs) {
  out.write("KNOBS\n");
  out.write("\t-iter%15d\n", knobs.itmax);
  out.write("\t-tol %s\n", out.exact(knobs.ineq_tol));
  out.write("\t-step %s\n", out.exact(knobs.step_size));
  out.write("\t-pe_s %s\n", out.exact(knobs.pe_step_size));
  out.write("\t-diag      %s\n", true_false(knobs.diagonal_scale));
  out.write("\t-convergence_tolerance %s\n", out.exact(knobs.convergence_tolerance));
  out.write("\t-scale_pure_phases %s\n", out.exact(knobs.pp_scale));
  out.write("\t-numerical_derivatives %s\n", true_false(knobs.numerical_deriv));
  out.write("\t-delay_mass_water %s\n", true_false(knobs.delay_mass_water));
}

void dump_selected_output(DumpStream& out, const PunchSettings& punch) {
  out.write("SELECTED_OUTPUT\n\t-file  %-15s\n", "sel_o$$$.prn");
  const auto list = [&out](std::string_view option, const std::vector<PunchItem>& items) {
    // An empty list writes no option line, so only lists with items appear.
    if (items.empty()) return;
    out.write("\t-%s ", option);
    for (const PunchItem& item : items) out.write("  %s", item.name);
    out.write("\n");
  };
  list("tot", punch.totals);
  list("mol", punch.molalities);
  list("act", punch.activities);
  list("equ", punch.pure_phases);
  list("si", punch.si);
  list("gas", punch.gases);
  list("solid_solutions", punch.s_s);
  list("kin", punch.kinetics);
  list("isotopes", punch.isotopes);
  list("calculate_values", punch.calculate_values);

  // Switches that are off are written too, so the restart does not depend on what the defaults
  // are.
  const std::pair<std::string_view, bool> switches[] = {
      {"inverse", punch.inverse},
      {"simulation", punch.sim},
      {"state", punch.state},
      {"solution", punch.soln},
      {"distance", punch.dist},
      {"time", punch.time},
      {"step", punch.step},
      {"reaction", punch.rxn},
      {"temperature", punch.temp},
      {"ph", punch.ph},
      {"pe", punch.pe},
      {"alkalinity", punch.alk},
      {"ionic_strength", punch.mu},
      {"water", punch.water},
      {"high_precision", punch.high_precision},
      {"user_punch", punch.user_punch},
      {"charge_balance", punch.charge_balance},
      {"percent_error", punch.percent_error},
  };
  for (const auto& [option, on] : switches) out.write("\t-%s %s\n", option, true_false(on));
}

void dump_flow(DumpStream& out, const Column& column) {
  out.write("\t-cells %6d\n", column.count_cells);
  out.write("\t-shifts %6d %6d\n", column.count_shifts, column.ishift);
  out.write("\t-output_frequency %6d\n", column.print_modulus);
  out.write("\t-selected_output_frequency %6d\n", column.punch_modulus);
  out.write("\t-bcon  %6d%6d\n", column.bcon_first, column.bcon_last);
  out.write("\t-timest %s", out.exact(column.timest));
  // The number of substeps is an optional second value on the -timest line, which is why the next
  // write starts with the line break. The -tempr line is built the same way, with the heat
  // coefficient added only if it differs from diffc.
  if (column.mcd_substeps > 1) out.write("%s", out.amount(column.mcd_substeps));
  out.write("\n\t-diffc  %s\n", out.exact(column.diffc));
  out.write("\t-tempr  %s", out.exact(column.tempr));
  if (column.heat_diffc != column.diffc) out.write("%s", out.amount(column.heat_diffc));
  out.write("\n\t-correct_disp %s\n", column.correct_disp ? "True" : "False");
}

void dump_diffusion(DumpStream& out, const Column& column) {
  if (const StagData& stagnant = column.stag_data; stagnant.count_stag > 0) {
    out.write("\t-stagnant %6d%s%s%s\n", stagnant.count_stag, out.amount(stagnant.exch_f),
              out.amount(stagnant.th_m), out.amount(stagnant.th_im));
  }
  if (column.multi_Dflag) {
    out.write("\t-multi_d true%s%s%s%s\n", out.amount(column.default_Dw),
              out.amount(column.multi_Dpor), out.amount(column.multi_Dpor_lim),
              out.amount(column.multi_Dn));
  }
  if (column.interlayer_Dflag) {
    out.write("\t-interlayer_d true%s%s%s\n", out.amount(column.interlayer_Dpor),
              out.amount(column.interlayer_Dpor_lim), out.amount(column.interlayer_tortf));
  }
}

// The member pointer picks the column of cell_data to write, so lengths, dispersivities and
// porosities share this function. `count_rows` must not exceed the rows that exist.
void dump_cell_values(DumpStream& out, const Column& column, std::string_view option,
                      double CellData::*field, int count_rows) {
  constexpr int PER_LINE = 8;
  out.write("\t-%s\n", option);
  for (int i = 0; i < count_rows; ++i) {
    out.write("%s", DumpStream::amount(column.cell_data[i].*field));
    if (i > 0 && i % PER_LINE == 0) out.write("\n");
  }
  out.write("\n");
}

void dump_cell_list(DumpStream& out, const Column& column, std::string_view option,
                    bool CellData::*flag) {
  constexpr int PER_LINE = 20;
  // The option is written even if no cell is flagged: flag_cells takes an empty list as no cells,
  // but a missing one as all.
  out.write("\t-%s", option);
  int written = 0;
  for (int cell = 1; cell <= column.rows_in_use(); ++cell) {
    if (!(column.cell_data[cell - 1].*flag)) continue;
    // Cells count from 1 and rows from 0, so flags in rows 0 and 2 are written as 1 and 3.
    out.write("  %d", cell);
    if (++written % PER_LINE == 0) out.write("\n");
  }
  out.write("\n");
}

/// Those that programs changed; the TRANSPORT block would give every cell that of -multi_d.
void dump_porosities(DumpStream& out, const Column& column) {
  const int count_rows = column.rows_in_use();
  const auto changed = [&column](const CellData& row) { return row.por != column.multi_Dpor; };
  // One row that differs is enough to write the porosities of all rows in use, since the values go
  // by position.
  if (!std::any_of(column.cell_data.begin(), column.cell_data.begin() + count_rows, changed)) {
    return;
  }
  dump_cell_values(out, column, "porosities", &CellData::por, count_rows);
}

/// What programs PUT aside, for the programs of the restart.
void dump_put_values(DumpStream& out, const SaveValues& values) {
  for (const auto& [subscripts, value] : values) {
    // The value comes before its subscripts: 2.5 stored under 3 and 1 is written as "-put 2.5 3
    // 1".
    out.write("\t-put %s", out.exact(value));
    for (const int subscript : subscripts) out.write(" %d", subscript);
    out.write("\n");
  }
}

void dump_transport(DumpStream& out, const Column& column, const Progress& progress) {
  out.write("TRANSPORT\n");
  dump_flow(out, column);
  dump_diffusion(out, column);
  if (progress.initial_total_time != 0) {
    out.write("\t-initial_time%s\n", out.amount(progress.initial_total_time));
  }
  // Lengths and dispersivities cover the count_cells rows only, while porosities and cell lists
  // run over all rows in use.
  dump_cell_values(out, column, "length", &CellData::length, column.count_cells);
  dump_cell_values(out, column, "disp", &CellData::disp, column.count_cells);
  dump_porosities(out, column);
  dump_cell_list(out, column, "punch_cells", &CellData::punch);
  dump_cell_list(out, column, "print_cells", &CellData::print);
  out.write("\t-dump            $$$.dmp\n");
  out.write("\t-dump_frequency  %d\n", column.dump_modulus);
  // After shift 12 the restart begins with 13. The sum is made in long long, so the largest int
  // does not overflow.
  out.write("\t-dump_restart    %d\n", progress.transport_step + 1LL);
}

}  // namespace

void dump(Store& store) {
  const Column& column = store.column;
  // Must come before the rewind: if a dump is not wanted, the output already written stays as it
  // is.
  if (!column.dump_in || !store.pr.dump || !store.msg.wants(OutputKind::dump)) return;
  store.msg.output_rewind(OutputKind::dump);

  DumpStream out(store);
  out.write("# Dumpfile\n# Transport simulation %d.  Shift %d.\n#\n", column.simul_tr,
            store.progress.transport_step);
  for (int cell = 0; cell <= column.last_number(); ++cell) {
    // A cell without a solution is skipped together with its reactants, even if the store has some
    // under that number.
    if (store.entities.solution.bsearch(cell)) dump_cell(store, out, cell);
  }
  dump_stagnant_mixes(store, out);
  dump_selected_output(out, store.punch);
  dump_knobs(out, store.knobs);
  dump_transport(out, column, store.progress);
  dump_put_values(out, store.save_values);
  out.write("END\n");
  // Whole now, the dump takes the place of the last one, for a run that does not reach its end.
  store.msg.output_fflush(OutputKind::dump);
}

}  // namespace lumivo
