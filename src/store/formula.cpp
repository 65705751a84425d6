/*
 * Splits chemical text into element names, counts and charges by moving a string view along it.
 * `FormulaReader` walks a formula recursively and appends an entry for each element it meets; when
 * a group or hydrate ends, the entries added since it opened are multiplied by its count.
 * `get_token` separates a species name from its charge and leaves the cursor where the next term
 * or the equals sign begins. `parse_couple` builds on `get_elt` to give a redox couple one
 * spelling, and `formula_elements` keeps finished lists in the database.
 */
#include "store/formula.h"

#include <algorithm>

#include "util/scoped_value.h"
#include "util/text.h"

namespace lumivo {
namespace {

constexpr auto npos = std::string_view::npos;

/// Groups and hydrates are read by recursion, which must not exhaust the stack.
constexpr int MAX_NESTING = 256;

/// The length of the element name that a text begins with; npos when its bracket is never closed.
std::size_t element_name_length(std::string_view text) {
  // The text must not be empty, as its first character is read unchecked. In `[13C]` the scan
  // starts from the bracket at index 4 and gives 5; in `Fe2` it passes one lower-case letter and
  // gives 2.
  std::size_t last = text.front() == '[' ? text.find(']') : 0;
  if (last == npos) return npos;
  while (is_lower(char_at(text, last + 1)) || char_at(text, last + 1) == '_') ++last;
  return last + 1;
}

// With `ignored`, a parenthesis after an element opens a group, so `Fe(3)` fails at the 3; with
// `kept`, `Fe(3)` is the element's name.
enum class Valences { ignored, kept };

// Nested reads share the cursor, the parenthesis count and the caller's list. That list may
// already hold entries, so only those past a size noted here are changed.
class FormulaReader {
 public:
  FormulaReader(Database& db, std::string_view formula, Valences valences, EltList& elts)
      : db_(db), cursor_(formula), valences_(valences), elts_(elts) {}

  /// Reads to the end of the formula, or of the group that is open.
  bool read(double coef) {
    const ScopedValue deeper(nesting_, nesting_ + 1);
    // The outermost read counts as 1, which leaves room for 255 groups or hydrates open inside it.
    if (nesting_ > MAX_NESTING) return fail("Formula is nested too deeply.");
    for (char c = char_at(cursor_); c != '+' && c != '-' && c != '\0'; c = char_at(cursor_)) {
      // Ends only the innermost read; the count after the parenthesis is left for `read_group`.
      if (c == ')') return close_group();
      if (!read_item(c, coef)) return false;
    }
    // A nested read that meets a charge sign or the end also comes here, so `(OH` fails with one
    // parenthesis still open.
    return paren_count_ == 0 || fail("Unbalanced parentheses.");
  }

 private:
  bool read_item(char c, double coef) {
    // The electron is read as an element named `e`; its minus sign then ends the formula like a
    // charge.
    if (is_upper(c) || c == '[' || cursor_.starts_with("e-")) return read_element(coef);
    if (c == '(') return read_group(coef);
    if (c == ':') return read_hydrate(coef);
    db_.msg.input_error_msg(
        "Parsing error in %s, unexpected character, %c.",
        valences_ == Valences::kept ? "get_secondary_in_species" : "get_elts_in_species", c);
    return false;
  }

  bool read_element(double coef) {
    const std::size_t length = element_name_length(cursor_);
    if (length == npos) {
      return fail(valences_ == Valences::kept ? "Did not find ending bracket (])"
                                              : "No ending bracket (]) for element name");
    }
    std::string name(take(cursor_, length));
    if (valences_ == Valences::kept) name += take_valence();
    Element& element = db_.element_store(name);
    const std::optional<double> count = get_num(db_.msg, cursor_);
    if (count) elts_.push_back({&element, coef * *count});
    return count.has_value();
  }

  /// A valence in parentheses, less its plus sign; nothing when the parenthesis opens a group.
  std::string take_valence() {
    if (char_at(cursor_) != '(') return {};
    // Only digits, signs and points may precede the closing parenthesis: `(+3)` is taken and
    // becomes `(3)`, while `(OH)` stops at the O and stays on the cursor as a group.
    const std::size_t end = cursor_.find_first_not_of("0123456789+-.", 1);
    if (char_at(cursor_, end) != ')') return {};
    std::string valence(take(cursor_, end + 1));
    std::erase(valence, '+');
    return valence;
  }

  // The count comes after the group, so it is applied afterwards: `Fe2(SO4)3` first lists Fe 2, S
  // 1 and O 4, then the last two become S 3 and O 12.
  bool read_group(double coef) {
    if (cursor_.starts_with("()")) db_.msg.warning_msg("Empty parentheses.");
    cursor_.remove_prefix(1);
    ++paren_count_;
    const std::size_t first = elts_.size();
    return read(coef) && multiply_from(first, get_num(db_.msg, cursor_));
  }

  bool close_group() {
    cursor_.remove_prefix(1);
    return --paren_count_ >= 0 || fail("Too many right parentheses.");
  }

  // Here the count comes first and covers what follows: in `CaSO4:2H2O` the H 2 and O 1 after the
  // colon become H 4 and O 2, and the earlier entries stay as they are.
  bool read_hydrate(double coef) {
    cursor_.remove_prefix(1);
    const std::optional<double> count = get_num(db_.msg, cursor_);
    const std::size_t first = elts_.size();
    return count && read(coef) && multiply_from(first, count);
  }

  bool multiply_from(std::size_t first, std::optional<double> count) {
    if (!count) return false;
    for (std::size_t i = first; i < elts_.size(); ++i) elts_[i].coef *= *count;
    return true;
  }

  bool fail(std::string_view text) {
    db_.msg.input_error_msg("%s", text);
    return false;
  }

  Database& db_;
  std::string_view cursor_;
  Valences valences_;
  EltList& elts_;
  int paren_count_ = 0;
  int nesting_ = 0;
};

/// The length of a species name up to its charge; npos when a bracket is never closed.
std::size_t uncharged_name_length(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && text[length] != '+' && text[length] != '-' &&
         text[length] != '=') {
    // Jumps over a bracketed name, so that a sign inside it is not taken for the charge.
    if (text[length] == '[') length = text.find(']', length);
    if (length == npos) return npos;
    ++length;
  }
  return length;
}

/// The charge at the cursor, without the sign and coefficient of the term after it.
std::optional<std::string_view> take_charge(Messages& msg, std::string_view& cursor) {
  std::size_t run = 0;
  while (run < cursor.size() && cursor[run] != '=' && !starts_species(cursor[run])) ++run;
  if (run >= MAX_LENGTH) {
    msg.error_msg("The charge on a species has exceeded MAX_LENGTH characters.");
    return std::nullopt;
  }
  // Before another species, the last sign in the run belongs to that species' term. After `Ca` in
  // `Ca+2+2HCO3-` the run is `+2+2`, so `+2` is taken and `+2HCO3-` remains. A sign is always
  // found, because `uncharged_name_length` stops at a sign, an equals sign or the end.
  const bool last_term = run == cursor.size() || cursor[run] == '=';
  return take(cursor, last_term ? run : cursor.substr(0, run).find_last_of("+-"));
}

/// A valence with its parentheses, which may nest.
std::optional<std::string_view> take_parenthesised(std::string_view& cursor) {
  int depth = 0;
  // Stopping at the slash keeps an unclosed first half from borrowing a parenthesis from the
  // second.
  for (std::size_t i = 0; i < cursor.size() && cursor[i] != '/'; ++i) {
    if (cursor[i] == '(') ++depth;
    if (cursor[i] == ')' && --depth == 0) return take(cursor, i + 1);
  }
  return std::nullopt;
}

std::optional<std::string_view> take_couple_valence(Messages& msg, std::string_view& cursor,
                                                    std::string_view couple,
                                                    Format<std::string_view> unclosed) {
  if (char_at(cursor) != '(') {
    msg.parse_error_msg("Element name must be followed by parentheses in redox couple, %s.",
                        couple);
    return std::nullopt;
  }
  const std::optional<std::string_view> valence = take_parenthesised(cursor);
  if (!valence) msg.error_msg(unclosed, couple);
  return valence;
}

}  // namespace

bool starts_species(char c) { return is_alpha(c) || c == '(' || c == ')' || c == '[' || c == ']'; }

std::optional<std::string_view> get_elt(Messages& msg, std::string_view& cursor) {
  if (cursor.empty()) {
    msg.input_error_msg("Empty string in get_elt.  Expected an element name.");
    return std::nullopt;
  }
  const std::size_t length = element_name_length(cursor);
  if (length == npos) {
    msg.input_error_msg("No ending bracket (]) for element name");
    return std::nullopt;
  }
  return take(cursor, length);
}

std::optional<double> get_num(Messages& msg, std::string_view& cursor) {
  std::size_t length = 0;
  while (is_digit(char_at(cursor, length))) ++length;
  // Neither sign nor exponent is read, since a sign must stay on the cursor to end the formula.
  if (char_at(cursor, length) == '.') ++length;
  while (is_digit(char_at(cursor, length))) ++length;
  if (length == 0) return 1;
  if (length >= MAX_LENGTH) {
    msg.input_error_msg("Number was greater than MAX_LENGTH characters.");
    return std::nullopt;
  }
  const std::string_view number = take(cursor, length);
  const std::optional<double> value = number == "." ? 0 : to_double(number);
  if (!value) msg.input_error_msg("Converting number in get_num, %s.", number);
  return value;
}

std::optional<double> get_charge(Messages& msg, std::string& charge) {
  if (charge.empty()) return 0;
  const char sign = charge.front();
  if (sign != '+' && sign != '-') {
    msg.error_msg("Character string for charge does not start with + or -,\t%s.", charge);
    return std::nullopt;
  }

  // Holds for a charge of repeated signs, where `---` gives -3; anything else is parsed as a
  // number below.
  int z = static_cast<int>(charge.size()) * (sign == '+' ? 1 : -1);
  if (charge.find_first_not_of(sign) != npos) {
    std::string_view rest = charge;
    const std::optional<int> whole = scan_int(rest);
    const bool decimals = rest.starts_with('.') && rest.find_first_not_of("0123456789", 1) == npos;
    if (!whole || !(rest.empty() || decimals)) {
      msg.error_msg("Error in character string for charge, %s.", charge);
      return std::nullopt;
    }
    // A fractional charge such as `+2.5` keeps its text as written; `-2.0` goes on as the whole
    // number -2.
    if (rest.find_first_not_of('0', 1) != npos) return to_double(charge);
    z = *whole;
  }

  // One unit is written as the bare sign and zero as nothing, so `+1` becomes `+` and `++` becomes
  // `+2`.
  charge = z == 0 ? "" : std::string(1, sign);
  if (z > 1 || z < -1) charge += std::to_string(std::abs(static_cast<long>(z)));
  return z;
}

std::optional<SpeciesName> get_token(Messages& msg, std::string_view& cursor) {
  const std::size_t length = uncharged_name_length(cursor);
  if (length == 0) {
    msg.error_msg("NULL string detected in get_token, %s.", cursor);
    return std::nullopt;
  }
  if (length == npos) {
    msg.error_msg("No final bracket \"]\" for element name, %s.", cursor);
    return std::nullopt;
  }
  // Must follow the test for npos, which would also pass as a length over the limit.
  if (length >= MAX_LENGTH) {
    msg.report("Species name greater than MAX_LENGTH (%d) characters.\n%s\n", MAX_LENGTH,
               cursor.substr(0, length));
    return std::nullopt;
  }

  const std::string_view name = take(cursor, length);
  const std::optional<std::string_view> written = take_charge(msg, cursor);
  if (!written) return std::nullopt;
  std::string charge(*written);
  const std::optional<double> z = get_charge(msg, charge);
  if (!z) return std::nullopt;
  return SpeciesName{std::string(name) + charge, *z};
}

bool get_elts_in_species(Database& db, std::string_view formula, double coef, EltList& elts) {
  return FormulaReader(db, formula, Valences::ignored, elts).read(coef);
}

bool get_secondary_in_species(Database& db, std::string_view formula, double coef, EltList& elts) {
  return FormulaReader(db, formula, Valences::kept, elts).read(coef);
}

const EltList& formula_elements(Database& db, Name formula) {
  ParsedFormula& parsed = db.parsed_formulas[formula];
  // A formula that cannot be read is reported at every use.
  if (!parsed.valid) {
    // A failed read leaves the entries it had appended; without this, the next attempt would add
    // to them.
    parsed.elts.clear();
    parsed.valid = get_elts_in_species(db, formula, 1, parsed.elts);
  }
  return parsed.elts;
}

std::optional<double> compute_gfw(Database& db, std::string_view formula) {
  EltList elts;
  return compute_gfw(db, formula, elts);
}

std::optional<double> compute_gfw(Database& db, std::string_view formula, EltList& elts) {
  elts.clear();
  if (!get_elts_in_species(db, formula, 1, elts)) return std::nullopt;
  double gfw = 0;
  for (const EltCoef& entry : elts) {
    // A weight that is not positive counts as unknown. The list in `elts` is complete even so.
    if (entry.element->gfw <= 0) return std::nullopt;
    gfw += entry.coef * entry.element->gfw;
  }
  return gfw;
}

std::optional<std::string> parse_couple(Messages& msg, std::string_view text) {
  if (equal_nocase(text, "pe")) return "pe";
  std::string unsigned_text(text);
  std::erase(unsigned_text, '+');
  // The element and both valences are views into `unsigned_text`, which must stay unchanged from
  // here on.
  const std::string_view couple = unsigned_text;
  std::string_view cursor = couple;

  const std::optional<std::string_view> element = get_elt(msg, cursor);
  if (!element) return std::nullopt;
  const std::optional<std::string_view> first = take_couple_valence(
      msg, cursor, couple, "End of line or  / encountered before end of parentheses, %s.");
  if (!first) return std::nullopt;
  if (take(cursor, 1) != "/") {
    msg.parse_error_msg(" / must follow parentheses ending first half of redox couple, %s.",
                        couple);
    return std::nullopt;
  }
  // An element that could not be read also differs from the first, so it ends here too.
  if (get_elt(msg, cursor) != element) {
    msg.error_msg("Redox couple must be two redox states of the same element, %s.", couple);
    return std::nullopt;
  }
  const std::optional<std::string_view> second = take_couple_valence(
      msg, cursor, couple, "End of line or / encountered before end of parentheses, %s.");
  if (!second) return std::nullopt;
  if (*first == *second) {
    msg.error_msg("Both parts of redox couple are the same, %s.", couple);
    return std::nullopt;
  }
  // The valences are ordered as text, not as numbers; it matters only that both ways of writing a
  // couple agree. `S(6)/S(-2)` becomes `S(-2)/S(6)`, as a minus sign sorts before digits.
  return sformat("%s%s/%s%s", *element, std::min(*first, *second), *element,
                 std::max(*first, *second));
}

}  // namespace lumivo
