/*
 * Turns the text of an equation into signed reaction tokens and tests whether a reaction balances.
 * In parse_eq one cursor runs over the blank-free text, and get_coef and get_token each take what
 * they read off its front. Token 0 ends up as the species or phase that the equation defines, and
 * the later steps rely on that place. parse_eq does not test the balance; that is left to
 * check_eqn. A failure is reported where it is found and passed up as false or an empty optional.
 */
#include "input/equation.h"

#include <algorithm>
#include <utility>

#include "store/constants.h"
#include "store/formula.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

bool check_characters(Messages& msg, std::string_view equation) {
  const auto illegal = std::ranges::find_if_not(equation, islegit);
  if (illegal == equation.end()) return true;
  msg.error_msg("Character is not allowed, %s (octal: %o).", std::string(1, *illegal),
                static_cast<unsigned char>(*illegal));
  return false;
}

// The cursor may already stand behind the coefficient when the name fails, so a false answer ends
// the whole equation.
bool read_term(Database& db, std::string_view& cursor, double sign, Rxn& rxn) {
  const std::optional<double> coef = get_coef(db.msg, cursor);
  if (!coef) return false;
  const std::optional<SpeciesName> species = get_token(db.msg, cursor);
  if (!species) return false;
  rxn.token.push_back(
      {.coef = sign * *coef, .name = db.names.string_hsave(species->name), .z = species->z});
  return true;
}

// Signs depend on which side holds the defined term, which has to come out negative. For an
// association A+B=C the tokens are A 1, B 1 and C -1; for a dissociation A=B+C they are A -1, B 1
// and C 1.
bool read_terms(Database& db, std::string_view equation, EquationKind kind, Rxn& rxn) {
  const double left_sign = kind == EquationKind::association ? 1 : -1;
  std::string_view cursor = equation;
  while (!cursor.starts_with('=')) {
    if (cursor.empty()) {
      db.msg.error_msg("Equation has no equal sign.\n\t%s", equation);
      return false;
    }
    if (!read_term(db, cursor, left_sign, rxn)) return false;
  }
  cursor.remove_prefix(1);

  // The first term on the right of an association is swapped to the front: A+B=C+D is stored as C,
  // B, A, D. A dissociation with nothing on its left also has to read a term here, so success
  // means that there is a token 0.
  if (kind == EquationKind::association || rxn.empty()) {
    if (!read_term(db, cursor, -left_sign, rxn)) return false;
    std::swap(rxn.token.front(), rxn.token.back());
  }
  while (!cursor.empty()) {
    if (!read_term(db, cursor, -left_sign, rxn)) return false;
  }
  return true;
}

// The defining side is stored with negative signs, so a written coefficient of 1 is compared as
// -1; 2 would be stored as -2 and refused.
bool check_defining_coefficient(Messages& msg, const Rxn& rxn, EquationKind kind) {
  if (!rxn.empty() && equal(rxn.token.front().coef, -1, COEF_TOLERANCE)) return true;
  if (kind == EquationKind::association) {
    msg.error_msg("Coefficient of first species on rhs is not equal to 1.0.");
  } else {
    msg.error_msg("Coefficient of mineral (first on lhs) is not equal to 1.0.");
  }
  return false;
}

}  // namespace

// A bare name counts as 1 and leaves the cursor alone, while a lone sign before a name is taken
// off and gives 1 or -1. Anything else must begin with a number.
std::optional<double> get_coef(Messages& msg, std::string_view& cursor) {
  const char first = char_at(cursor);
  if (starts_species(first)) return 1.0;
  if ((first == '+' || first == '-') && starts_species(char_at(cursor, 1))) {
    cursor.remove_prefix(1);
    return first == '+' ? 1.0 : -1.0;
  }

  // The letter e is not in the set, so 2e- gives the coefficient 2 and leaves e- as the name;
  // exponents are not read.
  const std::string_view number = cursor.substr(0, cursor.find_first_not_of("0123456789+-."));
  if (number.empty()) {
    msg.error_msg("Illegal equation construct detected in get_coef.\n\t%s.", cursor);
    return std::nullopt;
  }
  if (number.size() >= MAX_LENGTH) {
    msg.error_msg("Coefficient has more than MAX_LENGTH characters.");
    return std::nullopt;
  }
  // Scanning works on a copy, so that the cursor moves only once the whole run has proved to be
  // one number; 2+3 leaves +3 unread and is refused.
  std::string_view unread = number;
  const std::optional<double> coef = scan_double(unread);
  if (!coef || !unread.empty()) {
    msg.error_msg("Error converting coefficient in get_coef, %s.", number);
    return std::nullopt;
  }
  cursor.remove_prefix(number.size());
  return coef;
}

std::optional<Equation> parse_eq(Database& db, std::string_view text, EquationKind kind) {
  constexpr std::size_t USUAL_TOKENS = 4;
  const std::string squeezed = squeeze_white(text);
  Equation equation;
  equation.rxn.token.reserve(USUAL_TOKENS);
  if (!check_characters(db.msg, squeezed) || !read_terms(db, squeezed, kind, equation.rxn)) {
    return std::nullopt;
  }
  equation.rxn.sort();

  // Token 0 is taken as the defined term after the sort, so the sort has to leave it in front. Its
  // coefficient is negated to count its elements as positive: -1 becomes 1.
  const RxnToken& defined = equation.rxn.token.front();
  if (!get_elts_in_species(db, without_phase_suffix(defined.name), -defined.coef, equation.elts)) {
    return std::nullopt;
  }
  elt_list_combine(equation.elts);
  return equation;
}

std::string without_phase_suffix(std::string_view formula) {
  std::string bare(formula);
  for (const std::string_view suffix : {"(s)", "(S)", "(g)", "(G)"}) replace(suffix, "", bare);
  return bare;
}

bool check_eqn(Database& db, const Rxn& rxn, EquationKind kind) {
  constexpr std::size_t USUAL_ELEMENTS = 16;
  EltList elts;
  elts.reserve(USUAL_ELEMENTS);
  return check_eqn(db, rxn, kind, elts);
}

// Each token adds its elements and charge times its signed coefficient, so both sides cancel to
// zero when they match. Whatever the list held before is dropped first.
bool check_eqn(Database& db, const Rxn& rxn, EquationKind kind, EltList& elts) {
  if (!check_defining_coefficient(db.msg, rxn, kind)) return false;

  elts.clear();
  double charge = 0;
  for (const RxnToken& token : rxn.token) {
    charge += token.coef * token.z;
    if (!get_elts_in_species(db, token.name, token.coef, elts)) return false;
  }
  elt_list_combine(elts);

  // An imbalance does not end the check, so one call reports the charge and each element that is
  // off.
  bool balanced = equal(charge, 0, COEF_TOLERANCE);
  if (!balanced) db.msg.error_msg("Equation is not charge balanced.");
  for (const auto& [element, coef] : elts) {
    // Electrons are judged through the charge alone. For Fe+3 + e- = Fe+2 the charge is 3 - 1 - 2
    // = 0, though e stands on one side only.
    if (equal(coef, 0, COEF_TOLERANCE) || element->name == "e") continue;
    db.msg.error_msg("Equation does not balance for element, %s.", element->name);
    balanced = false;
  }
  return balanced;
}

}  // namespace lumivo
