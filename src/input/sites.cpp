/*
 * Reads the start of a site line for exchangers and surfaces. The word after the formula picks the
 * form: a number is an amount in moles, a name is a phase or reactant that the site follows in
 * some proportion. Either way parse_formula then fills the totals, and a false result means that
 * an error ended the line.
 */
#include "input/sites.h"

#include "store/formula.h"

namespace lumivo {
namespace {

bool read_moles(Reader& reader, const SiteWording& wording, SiteComp& site) {
  const std::optional<double> moles = reader.number();
  if (!moles) reader.line_error("Expected %s.", wording.amount);
  site.moles = moles.value_or(0);
  return moles.has_value();
}

// The name is first taken for a phase. A word in k swaps it into rate_name, which leaves
// phase_name with the empty value rate_name held, so a site is tied to one or the other. Without a
// kind, as in "Calcite 0.1", it stays a phase.
bool read_relation(Reader& reader, const SiteWording& wording, SiteComp& site) {
  site.phase_name = reader.name();
  if (!reader.at_end() && reader.peek().type != TokenClass::digit) {
    const char kind = reader.token().initial();
    if (kind == 'k') {
      std::swap(site.rate_name, site.phase_name);
    } else if (kind != 'e') {
      reader.error(
          "Character string expected to be 'equilibrium_phase' or 'kinetics' to relate %s to "
          "mineral or kinetic reaction.\n",
          wording.sorbent);
      return false;
    }
  }
  if (reader.optional_number(site.phase_proportion)) return true;
  reader.error("Expected a coefficient to relate %s to mineral or kinetic reaction.\n",
               wording.site);
  return false;
}

bool parse_formula(Reader& reader, SiteComp& site, double moles) {
  std::string_view formula = site.formula;
  const std::optional<SpeciesName> species = get_token(reader.msg, formula);
  if (!species || !get_elts_in_species(reader.db, site.formula, moles, site.formula_totals)) {
    reader.quote_line();
    return false;
  }
  site.formula_z = species->z;
  elt_list_combine(site.formula_totals);
  site.totals = site.formula_totals;
  return true;
}

}  // namespace

// Sites on a phase, or with moles of their own, leave the word "sites" unread.
bool read_moles_held(Reader& reader, SiteComp& site) {
  if (!site.rate_name || !equal_nocase(reader.peek().text, "sites")) return true;
  reader.token();
  site.moles_held = reader.number();
  if (!site.moles_held) reader.error("Expected moles of sites held.\n");
  return site.moles_held.has_value();
}

bool read_site(Reader& reader, const SiteWording& wording, SiteComp& site) {
  if (reader.peek().type != TokenClass::upper) {
    reader.line_error("Expected %s name to begin with a capital letter.", wording.site);
    return false;
  }
  site.formula = reader.name();

  if (reader.peek().type == TokenClass::digit) {
    return read_moles(reader, wording, site) && parse_formula(reader, site, site.moles);
  }
  if (reader.peek().is_name()) {
    return read_relation(reader, wording, site) && parse_formula(reader, site, 1);
  }
  reader.line_error("Expected concentration of %s, mineral name, or kinetic reaction name.",
                    wording.site);
  return false;
}

}  // namespace lumivo
