/*
 * Resolves the first word of a text to a row of one constant table, from which the block and the
 * kind of entity are read. check_key does the lookup, get_entity_enum takes the kind from the row
 * it finds, and entity_exists uses that kind to pick the collection to search. Rows are handed out
 * as pointers into the table, so they stay valid for the whole run and their positions can be
 * compared.
 */
#include "input/keywords.h"

#include "store/store.h"
#include "util/text.h"

namespace lumivo {
namespace {

// The count has to equal the number of rows: more rows do not compile, and fewer would leave rows
// with empty names, on which check_key may not call front(). Names must be in lower case and begin
// with a letter. Several names may share a block, as knobs and debug do. Words are matched whole,
// so the order does not affect the lookup, but it does decide which names is_quietly_unknown lets
// pass.
constexpr std::array<Keyword, 62> KEYWORDS = {{
    {"eof", Block::eof},
    {"end", Block::end},
    {"solution_species", Block::solution_species},
    {"solution_master_species", Block::solution_master_species},
    {"solution", Block::solution, EntityType::solution},
    {"phases", Block::phases},
    {"pure_phases", Block::equilibrium_phases, EntityType::pure_phase},
    {"reaction", Block::reaction, EntityType::reaction},
    {"mix", Block::mix, EntityType::mix},
    {"use", Block::use},
    {"save", Block::save},
    {"exchange_species", Block::exchange_species},
    {"exchange_master_species", Block::exchange_master_species},
    {"exchange", Block::exchange, EntityType::exchange},
    {"surface_species", Block::surface_species},
    {"surface_master_species", Block::surface_master_species},
    {"surface", Block::surface, EntityType::surface},
    {"reaction_temperature", Block::reaction_temperature, EntityType::temperature},
    {"inverse_modeling", Block::inverse_modeling},
    {"gas_phase", Block::gas_phase, EntityType::gas_phase},
    {"transport", Block::transport},
    {"debug", Block::knobs},
    {"selected_output", Block::selected_output},
    {"select_output", Block::selected_output},
    {"knobs", Block::knobs},
    {"print", Block::print},
    {"equilibrium_phases", Block::equilibrium_phases, EntityType::pure_phase},
    {"equilibria", Block::equilibrium_phases, EntityType::pure_phase},
    {"equilibrium", Block::equilibrium_phases, EntityType::pure_phase},
    {"pure", Block::equilibrium_phases, EntityType::pure_phase},
    {"title", Block::title},
    {"comment", Block::title},
    {"advection", Block::advection},
    {"kinetics", Block::kinetics, EntityType::kinetics},
    {"incremental_reactions", Block::incremental_reactions},
    {"incremental", Block::incremental_reactions},
    {"rates", Block::rates},
    {"solution_s", Block::solution_spread},
    {"user_print", Block::user_print},
    {"user_punch", Block::user_punch},
    {"solid_solutions", Block::solid_solutions, EntityType::ss_phase},
    {"solid_solution", Block::solid_solutions, EntityType::ss_phase},
    {"solution_spread", Block::solution_spread},
    {"spread_solution", Block::solution_spread},
    {"selected_out", Block::selected_output},
    {"select_out", Block::selected_output},
    {"user_graph", Block::user_graph},
    {"llnl_aqueous_model_parameters", Block::llnl_aqueous_model_parameters},
    {"llnl_aqueous_model", Block::llnl_aqueous_model_parameters},
    {"database", Block::database},
    {"named_analytical_expression", Block::named_expressions},
    {"named_analytical_expressions", Block::named_expressions},
    {"named_expressions", Block::named_expressions},
    {"named_log_k", Block::named_expressions},
    {"isotopes", Block::isotopes},
    {"calculate_values", Block::calculate_values},
    {"isotope_ratios", Block::isotope_ratios},
    {"isotope_alphas", Block::isotope_alphas},
    {"copy", Block::copy},
    {"pitzer", Block::pitzer},
    {"sit", Block::sit},
    {"equilibrium_phase", Block::equilibrium_phases},
}};

/// Whether asking for the entity kind of this keyword, which has none, passes without a warning.
bool is_quietly_unknown(const Keyword& keyword) {
  // Rows are compared by address, so the argument must be a row of the table and not a copy. Names
  // below solid_solution, such as copy or pitzer, pass quietly; title stands above it and does
  // not. Moving a row across that point changes whether it brings a warning. The rates and
  // solution_s rows stand above it too, and so are let through by their blocks.
  const bool late_in_table = &keyword > check_key("solid_solution");
  return late_in_table || keyword.block == Block::rates || keyword.block == Block::solution_spread;
}

void warn_of_unknown_entity(Messages& msg) {
  msg.warning_msg(
      "EXISTS expecting keyword solution, mix, kinetics, reaction, reaction_temperature, "
      "equilibrium_phases, exchange, surface, gas_phase, or solid_solutions.");
}

}  // namespace

// The whole word has to match, in any case: Solution finds the solution row, while solutions finds
// none.
const Keyword* check_key(std::string_view text) {
  const std::string_view word = first_token(text).text;
  const char initial = to_lower(char_at(word));
  // Each name in the table begins with a letter, so a word that does not, such as a number, is
  // turned away without a search.
  if (!is_lower(initial)) return nullptr;
  for (const Keyword& keyword : KEYWORDS) {
    // Comparing the initial first spares the full comparison for most rows.
    if (keyword.name.front() == initial && equal_nocase(word, keyword.name)) return &keyword;
  }
  return nullptr;
}

// The answer unknown comes both with a warning and without one, so a caller cannot tell from the
// value whether the user has been told.
EntityType get_entity_enum(Messages& msg, std::string_view text) {
  const Keyword* keyword = check_key(text);
  if (keyword && (keyword->entity != EntityType::unknown || is_quietly_unknown(*keyword))) {
    return keyword->entity;
  }
  warn_of_unknown_entity(msg);
  return EntityType::unknown;
}

// The answer has three states: true or false when the word names a kind that the store can search,
// and empty when there was nothing to search. A caller must not take empty for false.
std::optional<bool> entity_exists(Store& store, std::string_view text, int n_user) {
  std::optional<bool> exists;
  // The visitor alone fills in the answer, so it stays empty if no collection is visited for the
  // kind.
  store.entities.visit(get_entity_enum(store.msg, text),
                       [&](auto& entities) { exists = entities.bsearch(n_user) != nullptr; });
  // Keywords that get_entity_enum lets pass quietly, such as rates, still name nothing to look up,
  // and get their warning here.
  if (!exists) warn_of_unknown_entity(store.msg);
  return exists;
}

}  // namespace lumivo
