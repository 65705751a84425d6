#include "report/reported.h"

namespace lumivo {

Kinetics* reported_kinetics(Store& store) {
  const Used<Kinetics>& used = store.use.kinetics;
  if (!used.in) return nullptr;
  return store.entities.kinetics.bsearch(store.progress.in_cell() ? used.n_user : WORKING_COPY);
}

const Mix* reported_mix(Store& store) {
  const UseRecord& use = store.use;
  // The column's own mixes are not in the store, where a user's mix may have the same number.
  if (store.progress.state == State::transport) {
    return use.mix.ptr ? use.mix.ptr : store.stagnant_mix(use.mix.n_user);
  }
  const Mix* defined = store.entities.mix.bsearch(use.n_mix_user_orig);
  return defined ? defined : use.mix.ptr;
}

double model_saturation_index(const Phase& phase) {
  double log_iap = 0;
  for (const RxnToken& term : phase.rxn_model.terms()) log_iap += term.coef * term.species->la;
  return log_iap - phase.lk;
}

double moles_at_start(const Progress& progress, const PurePhase& pure_phase) {
  return progress.in_transport_cell() ? pure_phase.initial_moles
                                      : pure_phase.moles + pure_phase.delta;
}

double moles_reacted(const Progress& progress, const KineticsComp& comp) {
  return progress.in_transport_cell() ? comp.initial_moles - comp.m : comp.moles;
}

}  // namespace lumivo
