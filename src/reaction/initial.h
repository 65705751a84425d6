#pragma once

#include "reaction/reactor.h"

// The compositions of newly defined entities, each calculated and then saved over its range.
namespace lumivo {

enum class Headings { omit, print };

void initial_solutions(Reactor& reactor, Headings headings);
void initial_exchangers(Reactor& reactor, Headings headings);
void initial_surfaces(Reactor& reactor, Headings headings);
void initial_gas_phases(Reactor& reactor, Headings headings);

/// As `initial_exchangers`, when one exchanger is known to be the only new one.
void initial_exchanger(Reactor& reactor, Exchange& exchange, Headings headings);

}  // namespace lumivo
