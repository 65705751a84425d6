/*
 * Exchanges heat, surfaces and solutes between a mobile cell and the immobile layers beside it.
 * `build_stagnant_mixes` prepares the pairs of mixes for first-order exchange. In
 * `stagnant_exchange` the mobile cell is calculated first and then its layers, while their new
 * solutions wait in working copies that are written back at the end.
 */
#include "transport/stagnant.h"

#include "reaction/save.h"
#include "transport/mcd_run.h"

namespace lumivo {
namespace {

// Only the last run of a shift is reported; an earlier one just saves its result for the next.
void finish_cell(ColumnRun& run, int cell, RunOfShift place) {
  if (place == RunOfShift::earlier) return saver(run.reactor);
  run.print(cell);
  run.punch(cell);
  run.save_last_of_shift(cell);
}

void exchange_mobile_cell(ColumnRun& run, int cell, RunOfShift place) {
  Reactor& reactor = run.reactor;
  if (run.heat.active()) {
    const int partner = run.column.stagnant_cell(cell, 1);
    run.heat.exchange_temperatures(run.column, run.cells, cell, partner);
    run.equilibrate_in_place(cell);
    run.equilibrate_in_place(partner);
  }
  if (run.transp_surf) run.mobile_surfaces.surface_stagnant_run(cell, run.mixing.nmix);
  if (run.column.multi_Dflag) {
    mcd_stagnant_run(reactor, run.cells, run.mcd_fluxes, cell, run.mixing.nmix);
  }
  run.equilibrate(cell, UseMix::stagnant, WORKING_COPY);

  // Its kinetic reactants have had their time in the mixing run, but belong in its report.
  if (Kinetics* kinetics = reactor.entities.kinetics.bsearch(cell)) {
    reactor.use.kinetics = {.in = true, .n_user = cell, .ptr = kinetics};
  }
  finish_cell(run, cell, place);
}

}  // namespace

void build_stagnant_mixes(ColumnRun& run) {
  Reactor& reactor = run.reactor;
  const StagData& zone = run.column.stag_data;
  const auto [f_m, f_imm] = first_order_exchange(zone, zone.exch_f, run.mixing.t_mix);
  std::map<int, Mix>& mixes = run.column.stagnant_mix.emplace();
  // The ratio of the water masses keeps each of them as it is.
  const auto add_mix = [&](int cell, int other, double f) {
    // With `f` 0.1, 1 kg in this cell and 2 kg in the other, the cell keeps 0.9 kg and takes 0.05
    // of the other, which is 0.1 kg, so it still holds 1 kg.
    const double taken = f * run.cells.water(cell) / run.cells.water(other);
    mixes.emplace(cell, generated_mix(reactor.names, cell, {{cell, 1 - f}, {other, taken}}));
  };
  for (int mobile = 1; mobile <= run.column.count_cells; ++mobile) {
    const int stagnant = run.column.stagnant_cell(mobile, 1);
    if (!reactor.entities.solution.search(stagnant)) {
      reactor.msg.fatal_msg("Could not find immobile cell solution in TRANSPORT.");
    }
    add_mix(mobile, stagnant, f_m);
    add_mix(stagnant, mobile, f_imm);
  }
}

void stagnant_exchange(ColumnRun& run, int mobile_cell, RunOfShift place) {
  const int layers = run.column.stag_data.count_stag;
  const bool has_partner = run.has_stagnant_partner(mobile_cell);
  if (has_partner) exchange_mobile_cell(run, mobile_cell, place);
  for (int layer = 1; layer <= layers; ++layer) {
    const int cell = run.column.stagnant_cell(mobile_cell, layer);
    // Layers may be absent for some cells, and one that is absent does not end the search for
    // deeper ones.
    if (!run.cells.exists(cell)) continue;
    run.react(cell, run.mixing.t_mix, UseMix::stagnant, run.mixing.stagnant_fraction);
    finish_cell(run, cell, place);
  }

  // Only now, so that every mix has seen the solutions from before the exchange.
  EntityStore<Solution>& solutions = run.reactor.entities.solution;
  for (int layer = 1; layer <= layers; ++layer) {
    const int cell = run.column.stagnant_cell(mobile_cell, layer);
    if (run.cells.exists(cell)) solutions.duplicate(working_copy_of(cell), cell);
  }
  // Without a partner nothing was calculated into the working copy here, and copying it would
  // overwrite the cell with whatever solution was left there.
  if (has_partner) solutions.duplicate(WORKING_COPY, mobile_cell);
}

}  // namespace lumivo
