#pragma once

#include "store/store.h"

// Entities written to the dump stream as keyword input. A number that is absent writes nothing.
namespace lumivo {

void dump_solution(Store& store, int n_user);
void dump_exchange(Store& store, int n_user);
void dump_surface(Store& store, int n_user);
void dump_gas_phase(Store& store, int n_user);
void dump_pp_assemblage(Store& store, int n_user);
void dump_s_s_assemblage(Store& store, int n_user);
void dump_kinetics(Store& store, int n_user);
void dump_reaction(Store& store, int n_user);
void dump_mix(Store& store, int n_user);

/// The whole column, as a problem that restarts the transport at the next shift.
void dump(Store& store);

}  // namespace lumivo
