#pragma once

#include "prep/model.h"
#include "store/store.h"

namespace lumivo {

/// Records the shape of the system in use as that of the model, for `check_same_model`.
void snapshot_model_description(Store& store, Model& model);

/// Whether the reactants in use have the shape of a snapshot.
bool has_shape(const UseRecord& use, const LastModel& last);

/// The master through whose unknown the total of a master is solved for, or null.
Unknown* balance_of(const Master& master);

/// Starts the unknowns of a reused model from the amounts of the system now in use.
void refresh_unknown_values(Store& store, Model& model);

}  // namespace lumivo
