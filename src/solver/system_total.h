#pragma once

#include <string_view>
#include <vector>

#include "solver/system.h"

namespace lumivo {

/// One holder in the solved system. The texts live as long as the run.
struct SystemRow {
  std::string_view name;
  std::string_view kind;  // "dis", "aq", "ex", "surf", "diff", "equi", "s_s", "gas" or "phase"
  double amount = 0;      // mol; of a "phase", its saturation index
};

/// Lists, largest first, the holders of an element or a valence state, or all of one kind:
/// "elements", "phases", "aq", "ex", "surf", "s_s" or "gas". Answers their total.
double system_total(System& sys, std::string_view request, std::vector<SystemRow>& rows);

/// Moles of a valence state in the solution, its water included.
double solution_sum_secondary(const System& sys, std::string_view valence_state);

/// The elements of those entities that are not null, sorted and combined.
EltList system_total_solids(const Exchange* exchange, const PpAssemblage* pp_assemblage,
                            const GasPhase* gas_phase, const SSAssemblage* s_s_assemblage,
                            const Surface* surface);

}  // namespace lumivo
