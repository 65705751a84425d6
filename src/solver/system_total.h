#pragma once

#include <array>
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

/// A species that holds what is sought, so many moles in each of its moles.
struct SystemShare {
  const Species* species = nullptr;
  double coef = 0;
  std::string_view kind;  // of its row
  bool counted = true;    // in the total
};

/// What a request given to `system_total` stands for, as long as the model stays the same: the
/// holders that the model can have, found by name once, so that a call only sums.
struct SystemTotalSource {
  enum class Kind { elements, phases, species, s_s, gas, constituent };
  Kind kind = Kind::constituent;

  // An element or a valence state; null when no element has that name.
  const Element* element = nullptr;
  bool secondary = false;  // a valence state

  std::vector<SystemShare> species;    // the rows of species, in the order of the model
  std::vector<SystemShare> solutes;    // of a constituent, those that a diffuse layer holds
  std::vector<const Master*> masters;  // that "elements" lists when they have a total
  std::array<std::vector<SystemShare>, 2> water_states;  // H(1) and O(-2), for "elements"
  std::vector<const Phase*> phases;                      // the solids of the model
};

/// Resolves a request: an element or a valence state, or one of the kinds "elements", "phases",
/// "aq", "ex", "surf", "s_s" or "gas". The storage of `source` is reused.
void system_total_source(System& sys, std::string_view request, SystemTotalSource& source);

/// Lists, largest first, the holders of what the source stands for, and answers their total.
/// Without `rows` only the total is made.
double system_total(const System& sys, const SystemTotalSource& source,
                    std::vector<SystemRow>* rows);
double system_total(System& sys, std::string_view request, std::vector<SystemRow>& rows);

/// Moles of a valence state in the solution, its water included.
double solution_sum_secondary(const System& sys, std::string_view valence_state);

/// The elements of those entities that are not null, sorted and combined.
EltList system_total_solids(const Exchange* exchange, const PpAssemblage* pp_assemblage,
                            const GasPhase* gas_phase, const SSAssemblage* s_s_assemblage,
                            const Surface* surface);

}  // namespace lumivo
