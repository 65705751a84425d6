#pragma once

#include <string_view>
#include <vector>

#include "store/database.h"
#include "store/reactants.h"

// What one mole of a reactant consists of.
namespace lumivo {

/// The elements of the phase of that name or, when there is none, of the name read as a formula.
const EltList& phase_or_formula_elements(Database& db, Name name);

/// The elements of a list of phases and formulas, each times its coefficient, uncombined.
EltList reactant_elements(Database& db, const std::vector<NameCoef>& reactants);

/// The elements of what an equilibrium phase adds: its own, or those of its alternative formula.
const EltList& reacting_elements(Database& db, const PurePhase& pure_phase);

/// The factor from the units of a REACTION to moles.
double moles_per_unit(std::string_view units);

}  // namespace lumivo
