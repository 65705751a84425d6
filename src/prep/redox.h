#pragma once

#include <span>

#include "prep/model.h"
#include "store/database.h"

// Valence states: how those that share a mass balance are expressed through the one solved for.
namespace lumivo {

/// The masters of the valence states of an element, which follow its primary master in the store.
std::span<Master* const> valence_states(const Database& db, const Master& primary);

/// The coefficient of a species among the terms of a reaction, or 0.
double term_coef(const Rxn& rxn, const Species* species);

/// Whether a term's species is a master species of the model, or can be rewritten to some.
inline bool is_model_term(const Species& species) {
  return (species.primary && species.primary->in_model == MasterIn::in) ||
         (species.secondary && species.secondary->in_model != MasterIn::not_in);
}

/// Whether every term of a reaction is a master species of the model, or can be rewritten to some.
bool is_in_model(const Rxn& rxn);

/// The master through which the activity of a term's species is solved for; it may be null.
inline Master* model_master(const Species& species) {
  const bool by_valence = species.secondary && species.secondary->in_model == MasterIn::in;
  return by_valence ? species.secondary : species.primary;
}

/// The reaction of a couple of `pe_x`; an index outside it means the default couple.
const Rxn& couple_rxn(const Model& model, int index);

/// Where `first`, the master solved for, is not a primary species, writes the model reaction of a
/// master of the same mass balance in terms of it.
void express_through(Messages& msg, Master& master, const Master& first);

/// Writes the electron's reaction of every couple of `pe_x` in the masters of the model.
void resolve_redox_couples(Database& db, Model& model);

enum class OnFailure { error, warning };

/// Replaces the rewritten masters of a combined reaction, and their electrons by their couples.
bool reduce_to_model_species(Database& db, Rxn& rxn, OnFailure on_failure);

/// The same for a mass balance, in which the electrons stay.
void reduce_to_balance_species(Database& db, Rxn& rxn);

}  // namespace lumivo
