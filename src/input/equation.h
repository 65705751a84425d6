#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/database.h"

namespace lumivo {

/// A species is the first term on the right of its equation, a phase the first on the left.
enum class EquationKind { association, dissociation };

/// The coefficient in front of a term of an equation without blanks.
std::optional<double> get_coef(Messages& msg, std::string_view& cursor);

struct Equation {
  /// The tokens have no species yet. Those on the side of token 0 have negative coefficients.
  Rxn rxn;
  EltList elts;  // of what the equation defines
};

/// What cannot be read is reported, but left to the caller to count.
std::optional<Equation> parse_eq(Database& db, std::string_view text, EquationKind kind);

/// A formula without its "(s)" or "(g)".
std::string without_phase_suffix(std::string_view formula);

/// Whether the names and charges of a reaction's tokens balance; what does not is reported.
bool check_eqn(Database& db, const Rxn& rxn, EquationKind kind);
/// As above, summing the elements in `elts`, whose storage a caller checking many reuses.
bool check_eqn(Database& db, const Rxn& rxn, EquationKind kind, EltList& elts);

}  // namespace lumivo
