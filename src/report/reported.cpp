/*
 * Answers the questions on which several outputs must agree: which kinetics and mix to show, how
 * species are ordered and censored, and how much of a phase or reactant has changed. The functions
 * read the state of the calculation and leave it unchanged. Most choices hang on the progress
 * state, because transport keeps its starting amounts in other fields than a batch step does.
 */
#include "report/reported.h"

#include <cmath>

#include "prep/log_k.h"

namespace lumivo {

// Inside a cell the entity is stored under the user's number, otherwise under WORKING_COPY. The
// pointer refers into the store, so changes through it reach the stored kinetics.
Kinetics* reported_kinetics(Store& store) {
  const Used<Kinetics>& used = store.use.kinetics;
  if (!used.in) return nullptr;
  return store.entities.kinetics.bsearch(store.progress.in_cell() ? used.n_user : WORKING_COPY);
}

const Mix* reported_mix(Store& store) {
  const UseRecord& use = store.use;
  // The column's own mixes are not in the store, where a user's mix may have the same number.
  if (store.progress.state == State::transport) {
    // The pointer set for the column comes first; without one, the number is looked up among the
    // stagnant mixes.
    return use.mix.ptr ? use.mix.ptr : store.stagnant_mix(use.mix.n_user);
  }
  // The working mix is the fallback for a number that is not in the store.
  const Mix* defined = store.entities.mix.bsearch(use.n_mix_user_orig);
  return defined ? defined : use.mix.ptr;
}

std::vector<SpeciesListEntry> sorted_species(const Model& model) {
  std::vector<SpeciesListEntry> entries = model.species_list;
  species_list_sort(entries);
  return entries;
}

double censoring_threshold(const System& sys, const Master& master) {
  // With 0.002 moles, a censor of 0.01 and 1 kg of water this is 2e-5, a threshold of about -4.70.
  // A zero, as from a censor of 0, must not reach the logarithm and gives UNCENSORED.
  const double least = master.total * sys.pr.censor / sys.model.mass_water_aq_x;
  return least > 0 ? std::log10(least) : UNCENSORED;
}

bool is_solution_total(const Model& model, const Unknown& unknown) {
  // Tested first, so an unknown that serves for both pH and charge balance is not listed.
  if (&unknown == model.ph_unknown || &unknown == model.pe_unknown) return false;
  return &unknown == model.charge_balance_unknown || unknown.type == UnknownType::phase_boundary ||
         unknown.type == UnknownType::mass_balance;
}

Saturation saturation_of(const System& sys, const Phase& phase, double la_electron) {
  const Rxn& rxn = phase.rxn_in_species();
  double log_iap = 0;
  for (const RxnToken& term : rxn.terms()) {
    const Species* species = term.species;
    // A token without a species adds nothing to the sum.
    if (!species) continue;
    log_iap += term.coef * (species == sys.db.s_eminus ? la_electron : species->lm + species->lg);
  }
  return {log_iap, k_calc(rxn.logk, sys.model.tk_x)};
}

double moles_at_start(const Progress& progress, const PurePhase& pure_phase) {
  return progress.in_transport_cell() ? pure_phase.initial_moles
                                      : pure_phase.moles + pure_phase.delta;
}

double moles_precipitated(const Progress& progress, const Unknown& unknown) {
  // Example: with 1000 moles and a delta of 1e-15, their sum rounds to 1000 and the trace would
  // vanish; subtracted in turn, it survives.
  const PurePhase& pure_phase = *unknown.pure_phase;
  // The trace comes off last, where it is not lost in the rounding of a large amount.
  return progress.in_transport_cell() ? unknown.moles - pure_phase.initial_moles
                                      : unknown.moles - pure_phase.moles - pure_phase.delta;
}

// Positive when the reactant is consumed. Callers that show a change in the amount present must
// turn the sign.
double moles_reacted(const Progress& progress, const KineticsComp& comp) {
  return progress.in_transport_cell() ? comp.initial_moles - comp.m : comp.moles;
}

}  // namespace lumivo
