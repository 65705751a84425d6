#pragma once

#include "basic/calculator.h"

namespace lumivo {

/// The printed report of the calculation just made.
void print_all(Calculator& calc);

// Blocks that the initial calculations print by themselves.
void print_exchange(System& sys);
void print_surface(System& sys);
void print_gas_phase(System& sys);

// Traces of reactions, for whoever debugs a database.
void print_master_reactions(Store& store);
void print_reaction(Store& store, const Rxn& rxn);

}  // namespace lumivo
