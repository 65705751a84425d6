#pragma once

#include <array>
#include <cstddef>

namespace lumivo {

/// The blocks of the keyword language; each has one or more names.
enum class Block {
  eof,
  end,
  solution_species,
  solution_master_species,
  solution,
  phases,
  equilibrium_phases,
  reaction,
  mix,
  use,
  save,
  exchange_species,
  exchange_master_species,
  exchange,
  surface_species,
  surface_master_species,
  surface,
  reaction_temperature,
  inverse_modeling,
  gas_phase,
  transport,
  knobs,
  selected_output,
  print,
  title,
  advection,
  kinetics,
  incremental_reactions,
  rates,
  solution_spread,
  user_print,
  user_punch,
  solid_solutions,
  user_graph,
  llnl_aqueous_model_parameters,
  database,
  named_expressions,
  isotopes,
  calculate_values,
  isotope_ratios,
  isotope_alphas,
  copy,
  pitzer,
  sit,
};

/// How often each block was read in one pass.
class KeywordCounts {
 public:
  void add(Block block) { ++counts_[static_cast<std::size_t>(block)]; }
  int count(Block block) const { return counts_[static_cast<std::size_t>(block)]; }
  bool has(Block block) const { return count(block) > 0; }

 private:
  std::array<int, static_cast<std::size_t>(Block::sit) + 1> counts_{};
};

}  // namespace lumivo
