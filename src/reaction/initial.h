#pragma once

#include "reaction/reactor.h"

// The compositions of newly defined entities, each calculated and then saved over its range.
namespace lumivo {

enum class Headings { omit, print };

void initial_solutions(Reactor& reactor, Headings headings);
void initial_exchangers(Reactor& reactor, Headings headings);
void initial_surfaces(Reactor& reactor, Headings headings);
void initial_gas_phases(Reactor& reactor, Headings headings);

}  // namespace lumivo
