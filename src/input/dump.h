#pragma once

#include <optional>

#include "store/store.h"

// Entities written to the dump stream as keyword input. A number that is absent writes nothing.
namespace lumivo {

void dump_solution(Store& store, int n_user);
/// The same for a record that need not be in the store, such as one posed anew.
void dump_solution(Store& store, const Solution& solution, int n_user);
void dump_exchange(Store& store, int n_user);
void dump_surface(Store& store, int n_user);
void dump_gas_phase(Store& store, int n_user);
void dump_pp_assemblage(Store& store, int n_user);
void dump_s_s_assemblage(Store& store, int n_user);
void dump_kinetics(Store& store, int n_user);
void dump_kinetics(Store& store, const Kinetics& kinetics, int n_user);
void dump_reaction(Store& store, int n_user);
void dump_reaction(Store& store, const Irrev& irrev, int n_user);
void dump_temperature(Store& store, int n_user);
void dump_temperature(Store& store, const Temperature& temperature, int n_user);

/// The number of the solution from which a dumped sorbent gets its composition back, if it needs
/// one.
std::optional<int> equilibration_solution(Store& store, const Exchange& exchange);
std::optional<int> equilibration_solution(Store& store, const Surface& surface);

/// A mix, after the solutions that it is made of.
void dump_mix(Store& store, int n_user);
/// The same for a mix that need not be in the store, such as one of a column's own.
void dump_mix(Store& store, const Mix& mix, int n_user);
/// The MIX block alone.
void dump_mix_fractions(Store& store, const Mix& mix, int n_user);

/// The whole column, as a problem that restarts the transport at the next shift.
void dump(Store& store);

}  // namespace lumivo
