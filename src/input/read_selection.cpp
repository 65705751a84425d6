/*
 * Turns an entity keyword and a number or range into a record in the store: which entity to use,
 * where to save results, or what to copy. kind_named maps the keyword to an EntityType, and the
 * helpers for numbers split and check the ranges. Copies are only queued here, in the copier of
 * the entity's collection. Each block reads one line and then moves on to the next.
 */
#include "input/blocks.h"
#include "input/values.h"

// USE, SAVE and COPY: the one-line blocks that name an entity by its kind and number.
namespace lumivo {
namespace {

/// The number that USE records for "none".
constexpr int NO_ENTITY = -2;

// A word that is no keyword at all gives unknown, which the callers report or treat as having no
// range to save.
EntityType kind_named(std::string_view word) {
  const Keyword* keyword = check_key(word);
  return keyword ? keyword->entity : EntityType::unknown;
}

void report_unknown_kind(Reader& reader) {
  reader.line_error(
      "Expecting keyword solution, mix, kinetics, reaction, reaction_temperature, "
      "equilibrium_phases, exchange, surface, gas_phase, or solid_solutions.");
}

/// The first number of "n" or "n-m"; none for a word that is neither, such as "2-x" or "2.5".
std::optional<int> first_of_range(std::string_view word) {
  const auto [first, last] = split_range(word);
  // Without this test "2-x" would pass as 2, since its first part is a number.
  if (contains(word, "-") && !last) return std::nullopt;
  return first;
}

/// The user number of "n", or the first of "n-m"; a negative one is none.
std::optional<int> user_number(const Token& word) {
  // Accepts a range and returns its start, so a caller that allows just one number must check for
  // the hyphen itself.
  if (word.type != TokenClass::digit || word.text.starts_with('-')) return std::nullopt;
  return first_of_range(word.text);
}

/// The last number of "n" or "n-m", unless the range runs backwards or is too long.
std::optional<int> range_end(Reader& reader, std::string_view word, int first) {
  // A single number ends where it begins: "5" gives 5, "3-7" gives 7, and "7-3" is refused.
  const int last = split_range(word).last.value_or(first);
  if (last < first) {
    reader.line_error("Expected an integer range n-m, with n <= m.");
    return std::nullopt;
  }
  // Starting with 1LL makes the whole sum long long. The range 3-7 has 5 numbers, and 0-2147483647
  // has 2147483648, which would overflow an int.
  if (!check_list_size(reader, 1LL + last - first)) return std::nullopt;
  return last;
}

// Sets one entry of the use record. A negative number, such as NO_ENTITY, switches that kind off,
// since in becomes false. The generic lambda is needed because the entries may differ in type.
void select_entity(UseRecord& use, EntityType kind, int n_user) {
  const auto select = [n_user](auto& used) {
    used.in = n_user >= 0;
    used.n_user = n_user;
  };
  switch (kind) {
    case EntityType::solution: return select(use.solution);
    case EntityType::reaction: return select(use.irrev);
    case EntityType::exchange: return select(use.exchange);
    case EntityType::surface: return select(use.surface);
    case EntityType::gas_phase: return select(use.gas_phase);
    case EntityType::pure_phase: return select(use.pp_assemblage);
    case EntityType::ss_phase: return select(use.s_s_assemblage);
    case EntityType::kinetics: return select(use.kinetics);
    case EntityType::mix: return select(use.mix);
    case EntityType::temperature: return select(use.temperature);
    case EntityType::unknown: return;
  }
}

int read_used_number(Reader& reader, std::string_view kind_word) {
  while (const Token word = reader.token()) {
    // Any word that begins with n counts as "none"; other words that are not numbers are passed
    // over until a number or the end of the line is found.
    if (word.initial() == 'n') return NO_ENTITY;
    if (word.type != TokenClass::digit) continue;

    // A malformed range such as "2-x" becomes NO_ENTITY, so it is reported as an error and the
    // kind is then switched off.
    const int n_user = first_of_range(word.text).value_or(NO_ENTITY);
    if (n_user < 0) reader.line_error("Number must be a positive integer.");
    if (n_user == NO_ENTITY) return NO_ENTITY;
    // For "2-5" just 2 is used, with warnings instead of an error.
    if (contains(word.text, "-")) {
      reader.warning("USE does not accept a range of numbers, %s.", word.text);
      reader.warning("Only %s %d will be used in the batch-reaction calculation.", kind_word,
                     n_user);
      reader.warning("NOTE--USE is not needed for ADVECTION and TRANSPORT calculations.");
    }
    return n_user;
  }
  reader.warning("No number given, 1 assumed.");
  return 1;
}

void read_use_line(Reader& reader) {
  const std::string_view kind_word = reader.token().text;
  const EntityType kind = kind_named(kind_word);
  if (kind == EntityType::unknown) return report_unknown_kind(reader);
  // kind_word is a view that is still printed in warnings after further words have been read, so
  // the text of a token must outlive the reading of later ones.
  select_entity(reader.store.use, kind, read_used_number(reader, kind_word));
}

/// Null for the kinds that a calculation does not change.
SaveRange* save_range_of(SaveRecord& save, EntityType kind) {
  switch (kind) {
    case EntityType::solution: return &save.solution;
    case EntityType::pure_phase: return &save.pp_assemblage;
    case EntityType::exchange: return &save.exchange;
    case EntityType::surface: return &save.surface;
    case EntityType::gas_phase: return &save.gas_phase;
    case EntityType::ss_phase: return &save.s_s_assemblage;
    default: return nullptr;
  }
}

void read_save_line(Reader& reader) {
  const EntityType kind = kind_named(reader.token().text);
  // Null covers both an unknown keyword and a kind that cannot be saved, so one check is enough
  // for the two.
  SaveRange* range = save_range_of(reader.store.save, kind);
  if (!range) {
    return reader.line_error(
        "Expecting keyword solution, equilibrium_phases, exchange, surface, gas_phase, or "
        "solid_solutions.");
  }
  Token word = reader.token();
  while (word && word.type != TokenClass::digit) word = reader.token();
  if (!word) {
    reader.warning("No number given, 1 assumed.");
    *range = {.in = true, .first = 1, .last = 1};
    return;
  }
  const std::optional<int> first = user_number(word);
  if (!first) return reader.line_error("Number must be a positive integer.");
  const std::optional<int> last = range_end(reader, word.text, *first);
  // Stays false unless the range is valid and book_numbers accepts it; the record is then left as
  // it was. Testing last first also keeps an empty optional from being dereferenced.
  bool booked = false;
  reader.store.entities.visit(kind, [&](auto& entities) {
    booked = last && book_numbers(reader, entities, *first, *last);
  });
  if (booked) {
    *range = {.in = true, .first = *first, .last = *last};
  }
}

void read_copy_line(Reader& reader) {
  const EntityType kind = kind_named(reader.token().text);
  if (kind == EntityType::unknown) return report_unknown_kind(reader);

  const Token source_word = reader.token();
  const std::optional<int> source = user_number(source_word);
  if (!source) return reader.line_error("Source index number must be a positive integer.");
  // user_number would take "2-5" as 2, so a range must be refused separately for the source.
  if (contains(source_word.text, "-")) {
    return reader.line_error("COPY does not accept a range of numbers for source index");
  }

  const Token target_word = reader.token();
  const std::optional<int> first = user_number(target_word);
  if (!first) return reader.line_error("Target index number must be a positive integer.");
  const std::optional<int> last = range_end(reader, target_word.text, *first);
  if (!last) return;

  reader.store.entities.visit(kind, [&](auto& entities) {
    if (book_numbers(reader, entities, *first, *last)) {
      // Only queues the request: copying 1 to 5-8 is stored as 1, 5, 8. A target range that
      // book_numbers refuses is not queued.
      entities.copier.push_back({*source, *first, *last});
    }
  });
}

}  // namespace

// read_use_line may return early after an error; moving on here, outside it, makes sure that the
// reader leaves the line in that case too. read_save and read_copy are split in two for the same
// effect.
void read_use(Reader& reader) {
  read_use_line(reader);
  reader.next_line();
}

void read_save(Reader& reader) {
  read_save_line(reader);
  reader.next_line();
}

void read_copy(Reader& reader) {
  read_copy_line(reader);
  reader.next_line();
}

}  // namespace lumivo
