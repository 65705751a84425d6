#pragma once

#include "reaction/reactor.h"

// What a host transport program does to a cell between two steps of its own transport.
namespace lumivo {

// Each replaces the steps of an entity by one; false when there is none of that number.
bool set_reaction_moles(Store& store, int n_user, double moles);
bool set_reaction_temperature(Store& store, int n_user, double tc);
bool set_kinetics_time(Store& store, int n_user, double seconds);

/// Reacts all entities numbered `cell` over the first time step of its KINETICS, which begins at
/// `start_time` (s); reports the result and saves it under the same number.
void run_host_cell(Reactor& reactor, int cell, double start_time);

}  // namespace lumivo
