#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "store/entity.h"
#include "util/messages.h"

namespace lumivo {

struct Store;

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

/// One name of a block.
struct Keyword {
  std::string_view name;  // in lower case
  Block block;
  EntityType entity = EntityType::unknown;  // the kind that this name selects in USE and COPY
};

/// The keyword that a text begins with, in any case, or null.
const Keyword* check_key(std::string_view text);

/// The kind of entity that the first word of a text names.
EntityType get_entity_enum(Messages& msg, std::string_view text);

/// Whether an entity of the kind that the first word names has that number; nothing, after a
/// warning, when the word names no kind.
std::optional<bool> entity_exists(Store& store, std::string_view text, int n_user);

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
