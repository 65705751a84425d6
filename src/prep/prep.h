#pragma once

#include "prep/model.h"
#include "store/store.h"

namespace lumivo {

/// Builds the unknowns and sums for the entities in use, or refreshes those of the last model when
/// the system has the same shape.
void prep(Store& store, Model& model);

/// Whether the entities in use give the unknowns of the last model. Sets `same_temperature`.
bool check_same_model(Store& store, Model& model);

/// Brings every log K of the model, and the solid solutions in use, to tc (Celsius).
void k_temp(Store& store, Model& model, double tc);

/// Makes a valence state that has become dominant the first master of its mass balance. When it
/// answers true, `reprep` must follow.
bool switch_bases(Store& store, Model& model);
void reprep(Store& store, Model& model);

/// The reaction of `master` in terms of another valence state of its element. On an input error it
/// answers false and leaves `rxn` alone.
bool rewrite_master_to_secondary(Messages& msg, const Master& master, const Master& through,
                                 Rxn& rxn);

}  // namespace lumivo
