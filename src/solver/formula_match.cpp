/*
 * Tests chemical formulas against a pattern and adds up the moles of what fits. Both sides are
 * first brought to one spelling: the formula is split into tokens, renamed by the groups of the
 * pattern and written out again with merged counts, while the pattern has its groups replaced by
 * their first names. What remains is a comparison of two strings, with wildcards at the ends. The
 * sums over species and gases select by such a match, the sum over a solid solution by its name.
 */
#include "solver/formula_match.h"

#include <algorithm>
#include <string>

#include "store/formula.h"

namespace lumivo {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr int LONGEST_RUN_OF_SIGNS = 6;

/// An element with its count, or any other single character.
struct MatchToken {
  // A view into the text that was split or, after renaming, into the pattern; both strings must
  // outlive the tokens.
  std::string_view name;
  double count = 1;
};

// Ends only if the replacement cannot bring the searched text back. Here each replacement takes
// away at least one sign.
void replace_all(std::string_view find, std::string_view replacement, std::string& text) {
  while (replace(find, replacement, text)) {
  }
}

/// Without blanks, and with Fe+++ as Fe+3.
std::string with_plain_charge(std::string_view formula) {
  std::string text = squeeze_white(formula);
  replace_all("(+", "(", text);
  for (const char sign : {'+', '-'}) {
    // The longest run goes first: with pairs first, Fe+++ would become Fe+2+ instead of Fe+3.
    for (int run = LONGEST_RUN_OF_SIGNS; run > 1; --run) {
      replace_all(std::string(run, sign), std::string{sign, static_cast<char>('0' + run)}, text);
    }
  }
  return text;
}

std::optional<std::vector<MatchToken>> split_formula(Messages& msg, std::string_view cursor) {
  std::vector<MatchToken> tokens;
  while (!cursor.empty()) {
    if (is_upper(cursor.front()) || cursor.front() == '[' || cursor.starts_with("e-")) {
      const auto element = get_elt(msg, cursor);
      const auto count = element ? get_num(msg, cursor) : std::nullopt;
      if (!count) return std::nullopt;
      tokens.push_back({*element, *count});
    } else {
      // Signs, brackets and the digits of a charge become tokens of their own, so +3 gives two
      // tokens with a count of 1 each.
      tokens.push_back({cursor.substr(0, 1)});
      cursor.remove_prefix(1);
    }
  }
  return tokens;
}

void report_open_brace(Messages& msg, std::string_view text) {
  msg.input_error_msg("No matching bracket (}) in isotope template string %s", text);
}

/// The names of a group written "{a,b}". An empty group is reported.
std::vector<std::string_view> group_names(Messages& msg, std::string_view group,
                                          std::string_view pattern) {
  std::vector<std::string_view> names;
  while (!group.empty()) {
    // The group must end in "}", so a delimiter is always found. With npos, end + 1 would wrap to
    // 0 and the loop would never advance.
    const std::size_t end = group.find_first_of("{,}");
    // The opening brace is found at position 0 and yields no name; the same holds for a doubled
    // comma.
    if (end > 0) names.push_back(group.substr(0, end));
    group.remove_prefix(end + 1);
  }
  if (names.empty()) {
    msg.error_msg("Expecting a nonempty list of element names in isotope sum. %s", pattern);
  }
  return names;
}

/// Gives every element of a group the group's first name.
bool rename_by_groups(Messages& msg, std::string_view pattern, std::vector<MatchToken>& tokens) {
  std::string_view cursor = pattern;
  // An unclosed group ends this loop just as the end of the pattern does; the match is then
  // refused by without_groups.
  while (const auto group = extract_bracket(msg, cursor)) {
    const std::vector<std::string_view> names = group_names(msg, *group, pattern);
    if (names.empty()) return false;
    for (MatchToken& token : tokens) {
      // Applies to the whole formula, wherever the group stands in the pattern. With C{O,[18O]}2,
      // the tokens of CO[18O] become C, O, O, which merge into CO2, and the pattern is reduced to
      // CO2 as well.
      if (std::ranges::find(names, token.name) != names.end()) token.name = names.front();
    }
  }
  return true;
}

/// The formula with neighbouring counts of one element merged: CH3COO- is CH3CO2-.
std::string merged_text(const std::vector<MatchToken>& tokens) {
  std::string text;
  for (auto token = tokens.begin(); token != tokens.end();) {
    MatchToken merged = *token++;
    // Only names that begin with a capital merge. Equal digits or brackets side by side must stay
    // as they are, or a 22 would be written as a single 2.
    for (; token != tokens.end() && token->name == merged.name && is_upper(merged.name.front());
         ++token) {
      merged.count += token->count;
    }
    text += merged.name;
    if (merged.count != 1) text += sformat("%g", merged.count);
  }
  return text;
}

/// The pattern with every group replaced by its first name.
std::optional<std::string> without_groups(Messages& msg, std::string_view pattern) {
  std::string text;
  // Start of the text not yet copied. In {C,[13C]}O2 the group closes at 8, so C is written, done
  // becomes 9 and O2 follows.
  std::size_t done = 0;
  for (std::size_t open = pattern.find('{'); open != npos; open = pattern.find('{', done)) {
    const std::size_t close = pattern.find('}', open);
    if (close == npos) {
      report_open_brace(msg, pattern);
      return std::nullopt;
    }
    const auto names = group_names(msg, pattern.substr(open, close + 1 - open), pattern);
    if (names.empty()) return std::nullopt;
    text += pattern.substr(done, open - done);
    text += names.front();
    done = close + 1;
  }
  return text += pattern.substr(done);
}

// Stars act at the ends only; one further inside is dropped. CO3* fits CO3-2 because the test is
// on the text.
bool matches_with_wildcards(std::string_view formula, std::string pattern) {
  const bool any_start = pattern.starts_with('*');
  const bool any_end = pattern.ends_with('*');
  std::erase(pattern, '*');
  if (any_start && any_end) return contains(formula, pattern);
  if (any_start) return formula.ends_with(pattern);
  return any_end ? formula.starts_with(pattern) : formula == pattern;
}

// Factor from moles of a substance to moles of the element: 0.5 mol with a coefficient of 2 counts
// as 1 mol.
double weight(const EltList& elts, OptionalName element) {
  return element ? elt_list_coef(elts, *element) : 1;
}

}  // namespace

bool match_elts_in_species(Messages& msg, std::string_view formula, std::string_view pattern) {
  const std::string plain_formula = with_plain_charge(formula);
  // Only blanks are removed here, so counts and charges in a pattern must already have the merged
  // form, such as CO2 and Fe+3.
  const std::string plain_pattern = squeeze_white(pattern);
  auto tokens = split_formula(msg, plain_formula);
  if (!tokens || !rename_by_groups(msg, plain_pattern, *tokens)) return false;
  const std::optional<std::string> wanted = without_groups(msg, plain_pattern);
  return wanted && matches_with_wildcards(merged_text(*tokens), *wanted);
}

// The group is returned with both braces, and any text before it is dropped from the cursor too.
// The cursor stays where it was when nothing is returned.
std::optional<std::string_view> extract_bracket(Messages& msg, std::string_view& cursor) {
  const std::size_t open = cursor.find('{');
  if (open == npos) return std::nullopt;
  const std::size_t close = cursor.find('}', open);
  if (close == npos) {
    report_open_brace(msg, cursor);
    return std::nullopt;
  }
  const std::string_view group = cursor.substr(open, close + 1 - open);
  cursor.remove_prefix(close + 1);
  return group;
}

// Parses the formula of each species, which sum_moles does not; a caller that keeps the list can
// sum again after the moles have changed.
std::vector<const Species*> matching_species(System& sys, std::string_view pattern) {
  std::vector<const Species*> matches;
  for (const Species* species : sys.model.s_x) {
    if (match_elts_in_species(sys.msg, species->name, pattern)) matches.push_back(species);
  }
  return matches;
}

double sum_moles(std::span<const Species* const> species, OptionalName element) {
  double moles = 0;
  for (const Species* s : species) moles += s->moles * weight(s->elts, element);
  return moles;
}

double sum_match_species(System& sys, std::string_view pattern, OptionalName element) {
  return sum_moles(matching_species(sys, pattern), element);
}

double sum_match_gases(System& sys, std::string_view pattern, OptionalName element) {
  if (!sys.use.gas_phase.in || !sys.use.gas_phase.ptr) return 0;
  double moles = 0;
  for (const GasComp& comp : sys.use.gas_phase.ptr->comps) {
    if (match_elts_in_species(sys.msg, comp.phase->formula, pattern)) {
      // Uses the moles that calc_gas_pressures stored in the phase, which are 0 for a phase
      // outside the model.
      moles += comp.phase->gas_moles * weight(comp.phase->elts, element);
    }
  }
  return moles;
}

double sum_match_s_s(const System& sys, std::string_view s_s_name, OptionalName element) {
  const SS* s_s = find_s_s(sys, s_s_name);
  if (!s_s || !s_s->ss_in) return 0;
  double moles = 0;
  for (const SSComp& comp : s_s->comps) moles += comp.moles * weight(comp.phase->elts, element);
  return moles;
}

}  // namespace lumivo
