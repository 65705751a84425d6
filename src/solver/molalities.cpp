/*
 * Turns the current activities into molalities and moles by mass action, then brings the diffuse
 * layers, gas pressures and solid-solution fractions in use up to date. `mb_sums` is a separate
 * step that replays stored sums into the unknowns; the Newton driver calls it after `molalities`.
 */
#include "solver/diffuse_layer.h"
#include "solver/newton_steps.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double MAX_MOLALITY = 30;

/// The masters that are not solved for take their activity from their molality.
void update_rewritten_masters(System& sys) {
  NewtonWork& work = sys.newton;
  // The list of species is gathered again only when the model's revision has changed, not on each
  // call.
  if (work.rewritten_revision != sys.model.revision) {
    work.rewritten_revision = sys.model.revision;
    work.rewritten_species.clear();
    for (const Master* master : sys.db.master) {
      if (master->in_model == MasterIn::rewritten) {
        work.rewritten_species.push_back(master->species);
      }
    }
  }
  // Runs before the mass-action loop, so `lm` is still the value left by the previous evaluation.
  for (Species* species : work.rewritten_species) species->la = species->lm + species->lg;
}

bool apply_mass_action(System& sys, Overflow overflow) {
  const double mass_water = sys.model.mass_water_aq_x;
  for (Species* s : sys.model.s_x) {
    if (s->is_solute()) {
      s->lm = s->lk - s->lg + log_activity_product(s->rxn_model);
      const double molality = under(s->lm);
      s->moles = molality * mass_water;
      if (molality > MAX_MOLALITY) [[unlikely]] {
        sys.msg.log("Overflow: %s\t%e\t%e\t%d\n", s->name, molality, s->lm, sys.model.iterations);
        // Leaves at once, so the species further down the list keep their earlier moles and the
        // layer, gas and solid-solution parts are not run.
        if (overflow == Overflow::refuse) return false;
      }
    } else if (s->is_sorbed()) {
      s->lm = s->lk - s->lg + log_activity_product(s->rxn_model);
      // For a sorbed species `lm` is the logarithm of moles, so no mass of water enters.
      s->moles = exp_10(s->lm);
    }
  }
  return true;
}

}  // namespace

bool molalities(System& sys, Overflow overflow) {
  update_rewritten_masters(sys);
  if (sys.model.dl_type_x != DlType::none) {
    sys.db.s_h2o->total_g_moles = sys.db.s_h2o->moles;
    sys.db.s_h2o->dh2o_moles = 0;
  }
  if (!apply_mass_action(sys, overflow)) return false;

  if (const Surface* surface = layered_surface(sys)) {
    if (surface->type == SurfaceType::cd_music) calc_all_donnan(sys);
    calc_layer_moles(sys);
  }
  if (sys.use.gas_phase.ptr) calc_gas_pressures(sys);
  if (sys.use.s_s_assemblage.ptr) calc_s_s_fractions(sys);
  return true;
}

void mb_sums(Model& model) {
  for (Unknown& x : model.x) x.calculated = x.sum_total = 0;
  replay(model.sum_mb1);
  replay(model.sum_mb2);
}

}  // namespace lumivo
