#pragma once

#include "driver/tally_table.h"

// The elements that entities hold, as the tally table counts them. No entity is changed.
namespace lumivo {

/// Every element that a defined entity holds or, were it not empty, would hold.
EltList add_all_components_tally(Store& store);

/// Appends what a column counts of the entity with that number; false when there is no such entity,
/// or it lacks the column's component.
bool collect_contents(Store& store, const TallyColumn& column, int n_user, TallyBuffer buffer,
                      EltList& elts);

}  // namespace lumivo
