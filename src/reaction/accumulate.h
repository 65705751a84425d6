#pragma once

#include "solver/system.h"

// The total system of a step, gathered in the master totals and the model's summary values.
namespace lumivo {

void xsolution_zero(System& sys);

/// Whether the system gathered so far lacks an element. It never lacks hydrogen or oxygen.
bool is_absent(const Database& db, const Element& element);
bool any_absent(const Database& db, const EltList& elements);

/// Amounts are weighted by `extensive`; temperature, pH and log activities by `intensive`.
void add_solution(System& sys, const Solution& solution, double extensive, double intensive);
void add_mix(System& sys, const Mix& mix);
void add_exchange(System& sys, const Exchange& exchange);
void add_surface(System& sys, const Surface& surface);
void add_gas_phase(System& sys, const GasPhase& gas_phase);
void add_kinetics(System& sys, const Kinetics& kinetics);
void add_temperature(System& sys, const Temperature& temperature, int step);
/// False when the reaction holds an unknown element.
bool add_reaction(System& sys, Irrev& irrev, int step, double step_fraction);

// These dissolve just enough to give each absent element a trace amount.
void add_pp_assemblage(System& sys, PpAssemblage& assemblage);
void add_s_s_assemblage(System& sys, SSAssemblage& assemblage);

}  // namespace lumivo
