/*
 * Solves a system with a diffuse layer by repeated equilibrium calculations. The first one
 * prepares the model and starting excesses; each later pass solves again with the latest excesses
 * and then recalculates them, by the Donnan approximation or by integration. The passes share
 * their state through the model and the water held by each surface charge. A failed solution or a
 * layer out of reach answers false, while running out of passes is a fatal error.
 */
#include <cmath>

#include "prep/prep.h"
#include "solver/diffuse_layer.h"
#include "solver/newton_steps.h"
#include "util/scoped_value.h"

// The excesses of a diffuse layer and its water depend on the solution, which depends on them, so
// the system is solved again until they stop changing.
namespace lumivo {
namespace {

constexpr int TRACED_LAST_PASSES = 10;
constexpr double WATER_TOLERANCE = 1e-6;  // relative

/// The sums of a model point into these lists, so those of a reused model must stay.
void make_species_layers(System& sys, const Surface& surface) {
  Model& model = sys.model;
  model.same_model = !model.last_model.force_prep && check_same_model(sys, model);
  if (model.same_model) return;
  for (Species* species : sys.db.s) species->diff_layer.assign(surface.charge.size(), {});
}

// A mixture counts each solution by its fraction: 1 kg at 0.5 and 1 kg at 0.25 give 0.75 kg.
// Solutions that are not found add nothing.
double free_water(System& sys) {
  const Mix* mix = sys.use.mix.ptr;
  if (!mix) return sys.use.solution.ptr->mass_water;
  double water = 0;
  for (const MixComp& comp : mix->comps) {
    if (const Solution* solution = sys.entities.solution.bsearch(comp.n_solution)) {
      water += solution->mass_water * comp.fraction;
    }
  }
  return water;
}

void pool_water(System& sys, Surface& surface) {
  sys.model.mass_water_bulk_x = free_water(sys);
  for (SurfaceCharge& charge : surface.charge) {
    sys.model.mass_water_bulk_x += charge.mass_water;
    // Cleared only after it has joined the bulk, so the pooled water still includes what the layer
    // held.
    if (surface.debye_lengths > 0) charge.mass_water = 0;
  }
}

// The layer lists are made before `prep`, which builds the sums that point into them. A reaction
// step with an existing surface starts from the log activities at hand; an initial calculation or
// a newly defined surface starts from the totals.
bool solve_with_first_excesses(System& sys, Surface& surface) {
  make_species_layers(sys, surface);
  if (sys.progress.reacting()) pool_water(sys, surface);
  prep(sys, sys.model);
  k_temp(sys, sys.model, sys.model.tc_x);
  if (surface.dl_type == DlType::donnan) {
    initial_surface_water(sys);
    calc_init_donnan(sys);
  } else {
    calc_init_g(sys);
  }
  set(sys, !sys.progress.reacting() || surface.new_def ? Guess::from_totals : Guess::keep);
  return model(sys);
}

bool solve_again(System& sys, const Surface& surface) {
  k_temp(sys, sys.model, sys.model.tc_x);
  gammas(sys, sys.model.mu_x);
  molalities(sys, Overflow::allow);
  mb_sums(sys.model);
  if (!model(sys)) return false;
  // A surface tied to a phase or a rate does not get its water recalculated here.
  if (!surface.related_phases && !surface.related_rate) initial_surface_water(sys);
  return true;
}

LayerSettling integrated_layer_settling(System& sys) {
  if (sys.knobs.debug_model) {
    sys.msg.report("Surface_model (full integration): %d g_iterations, %d iterations\n",
                   sys.newton.g_iterations, sys.model.iterations);
  }
  return calc_all_g(sys);
}

LayerSettling donnan_layer_settling(System& sys, double water_before) {
  if (sys.knobs.debug_model) {
    sys.msg.report("Surface_model (Donnan approximation): %d g_iterations, %d model iterations\n",
                   sys.newton.g_iterations, sys.model.iterations);
  }
  // Both the excesses and the water must hold still: water going from 1 to 1.000002 kg changes by
  // 2e-6, so another pass follows.
  const bool settled = calc_all_donnan(sys) &&
                       std::abs(1 - water_before / sys.model.mass_water_aq_x) <= WATER_TOLERANCE;
  return settled ? LayerSettling::settled : LayerSettling::moving;
}

[[noreturn]] void give_up(System& sys) {
  // Everything is switched on for printing first, because the fatal error leaves no later chance
  // to show the state.
  sys.pr.all = sys.pr.surface = sys.pr.species = sys.pr.use = true;
  sys.hooks.print_all();
  sys.msg.fatal_msg("Did not converge on g (diffuse layer excess)");
}

}  // namespace

bool surface_model(System& sys) {
  Surface& surface = *sys.use.surface.ptr;
  Knobs& knobs = sys.knobs;
  const ScopedValue debug_model(knobs.debug_model);
  const ScopedValue debug_diffuse_layer(knobs.debug_diffuse_layer);
  if (!solve_with_first_excesses(sys, surface)) return false;

  const bool donnan = surface.dl_type == DlType::donnan;
  // A reference, so the pass number is also what the traces report as g_iterations.
  int& pass = sys.newton.g_iterations;
  for (pass = 0; pass < knobs.itmax;) {
    ++pass;
    sys.hooks.poll_interrupt();
    // With an `itmax` of 100, passes 91 to 100 are traced.
    if (!donnan && pass > knobs.itmax - TRACED_LAST_PASSES) {
      knobs.debug_model = knobs.debug_diffuse_layer = true;
    }
    const double water_before = sys.model.mass_water_aq_x;
    if (!solve_again(sys, surface)) return false;
    const LayerSettling settling =
        donnan ? donnan_layer_settling(sys, water_before) : integrated_layer_settling(sys);
    if (settling == LayerSettling::out_of_reach) return false;
    // Settling on the last allowed pass does not count: with an `itmax` of 100, pass 99 is the
    // last that can succeed.
    if (settling == LayerSettling::settled && pass < knobs.itmax) return true;
  }
  give_up(sys);
}

}  // namespace lumivo
