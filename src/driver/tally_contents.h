#pragma once

#include "driver/tally_table.h"

// The elements that entities hold, as the tally table counts them. No entity is changed.
namespace lumivo {

/// The elements of what dissolves or precipitates for an equilibrium phase.
const EltList& reacting_formula(Database& db, const PurePhase& comp);

/// The elements of a list of phases and formulas, each times its coefficient.
EltList reactant_elements(Database& db, const std::vector<NameCoef>& reactants);

/// Every element that a defined entity holds or, were it not empty, would hold.
EltList add_all_components_tally(Store& store);

/// Appends what a column counts of the entity with that number; false when there is no such entity,
/// or it lacks the column's component.
bool collect_contents(Store& store, const TallyColumn& column, int n_user, TallyBuffer buffer,
                      EltList& elts);

}  // namespace lumivo
