#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/database.h"

// Chemical formulas and species names. Each reader reports what it cannot read; those with a cursor
// take what they have read off it.
namespace lumivo {

/// Whether a character of an equation ends a coefficient or a charge and begins the next name.
bool starts_species(char c);

/// An element name: one character or a name in square brackets, then lower-case letters and '_'.
std::optional<std::string_view> get_elt(Messages& msg, std::string_view& cursor);

/// An unsigned decimal number, or 1 when none starts at the cursor.
std::optional<double> get_num(Messages& msg, std::string_view& cursor);

/// The value of a charge such as "++" or "-2.0", which is rewritten to its usual form.
std::optional<double> get_charge(Messages& msg, std::string& charge);

struct SpeciesName {
  std::string name;  // with its charge in the usual form
  double z = 0;
};

/// A species name with its charge, from an equation without blanks.
std::optional<SpeciesName> get_token(Messages& msg, std::string_view& cursor);

/// Appends the elements of a formula, times `coef`, uncombined. A charge ends the formula.
bool get_elts_in_species(Database& db, std::string_view formula, double coef, EltList& elts);

/// As `get_elts_in_species`, but a valence stays in the name of its element: Fe(3).
bool get_secondary_in_species(Database& db, std::string_view formula, double coef, EltList& elts);

/// What `get_elts_in_species` gives for one mole, parsed only once: for use per cell.
const EltList& formula_elements(Database& db, Name formula);

/// Gram formula weight, g/mol; none when the formula or the weight of an element is unknown.
std::optional<double> compute_gfw(Database& db, std::string_view formula);
/// As above, reading the formula into `elts`, whose storage a caller weighing many reuses.
std::optional<double> compute_gfw(Database& db, std::string_view formula, EltList& elts);

/// The canonical form of a redox couple: "pe", or Fe(2)/Fe(3) for Fe(+3)/Fe(+2).
std::optional<std::string> parse_couple(Messages& msg, std::string_view text);

}  // namespace lumivo
