/*
 * Reads the lines of a solution: concentrations, pH, pe, units, redox couples, water and isotopes.
 * start_solution sets the defaults, the readers then fill in what the input gives, and
 * finish_solution completes the concentrations with the settings of the solution as a whole. pH
 * and pe go through read_conc like a concentration, since they too may name a phase to be adjusted
 * to. Words of a concentration that are optional are peeked at first, so one that does not fit is
 * left for the next step.
 */
#include "input/solution_lines.h"

#include "input/units.h"
#include "input/values.h"
#include "store/formula.h"
#include "util/scoped_value.h"

namespace lumivo {
namespace {

constexpr std::string_view DEFAULT_UNITS = "mMol/kgw";
constexpr double INITIAL_IONIC_STRENGTH = 1e-7;

/// Makes one word of a unit that is written as two, such as "mg/kg water".
std::string join_kilogram_units(std::string_view line) {
  std::string text(line);
  replace("Kg", "kg", text);
  replace("KG", "kg", text);
  // Each pass stops at the blank behind "kg" and erases the run of blanks there, so "mg/Kg  water"
  // becomes "mg/kgwater".
  for (std::size_t at = 0; (at = text.find("kg ", at)) != std::string::npos;) {
    at += 2;
    text.erase(at, text.find_first_not_of(' ', at) - at);
  }
  return text;
}

bool is_master_name(const Token& word) {
  return word.type == TokenClass::upper || equal_nocase(word.text, "ph") ||
         equal_nocase(word.text, "pe");
}

// Collects names up to the first word that is not one, and that word, already taken, must be the
// amount. Several names are joined by blanks into a single description.
bool read_names_and_amount(Reader& reader, Conc& conc) {
  std::string names;
  Token word = reader.token();
  for (; is_master_name(word); word = reader.token()) {
    if (!names.empty()) names += ' ';
    names += valence_state_name(word.text);
  }
  if (names.empty()) {
    reader.error("No element or master species given for concentration input.");
    return false;
  }
  conc.description = reader.intern(names);

  const std::optional<double> amount = to_double(word.text);
  if (!amount) {
    reader.error("Concentration data error for %s in solution input.", str_tolower(names));
    return false;
  }
  conc.input_conc = *amount;
  return true;
}

void read_own_units(Reader& reader, Conc& conc) {
  if (const std::optional<std::string> units = parse_units(reader.peek().text)) {
    conc.units = reader.intern(*units);
    reader.token();
  }
}

// Accepts either "as" with a formula or "gfw" with a number, not both. Any other word is left in
// place and is no error.
bool read_weight(Reader& reader, Conc& conc) {
  const std::string_view word = reader.peek().text;
  if (equal_nocase(word, "as")) {
    reader.token();
    if (!reader.at_end()) conc.as = reader.name();
  } else if (equal_nocase(word, "gfw")) {
    reader.token();
    const std::optional<double> gfw = reader.number();
    if (!gfw) {
      reader.error("Expecting gram formula weight.");
      return false;
    }
    conc.gfw = *gfw;
  }
  return true;
}

// A couple is known by the word "pe" or by a slash. The concentration keeps the index that
// pe_data_store returns, and finish_solution gives the default to those without a couple of their
// own.
bool read_own_couple(Reader& reader, Solution& solution, Conc& conc) {
  const std::string_view word = reader.peek().text;
  if (!equal_nocase(word, "pe") && !contains(word, "/")) return true;
  Name couple;
  read_couple(reader, couple);
  if (couple) conc.n_pe = pe_data_store(solution.pe, couple);
  return static_cast<bool>(couple);
}

// A phase name may stand alone, and phase_si then keeps its initial value. If a second word is
// there it must be a number.
bool read_constraint(Reader& reader, Conc& conc) {
  if (reader.at_end()) return true;
  conc.equation_name = reader.name();
  if (reader.at_end()) return true;
  const std::optional<double> si = reader.number();
  if (!si) reader.error("Expected saturation index.");
  conc.phase_si = si.value_or(0);
  return si.has_value();
}

void read_master_variable(Reader& reader, Solution& solution, double& value,
                          std::string_view master_name) {
  std::optional<Conc> conc = read_conc(reader, solution);
  if (!conc) return;
  value = conc->input_conc;
  conc->description = reader.intern(master_name);
  // Joins the totals only if a constraint was named. A plain "pH 7" just sets the value, while "pH
  // 7 charge" also adds an entry described as H(1). A line that read_conc refuses changes nothing.
  if (conc->equation_name) solution.totals.push_back(*conc);
}

Quantity quantity_of(const Conc& conc) {
  return equal_nocase(conc.description.view().substr(0, 3), "alk") ? Quantity::alkalinity
                                                                   : Quantity::concentration;
}

}  // namespace

void start_solution(Database& db, Solution& solution, const SolutionDefaults& defaults) {
  solution.tc = defaults.tc;
  solution.ph = defaults.ph;
  solution.solution_pe = defaults.pe;
  solution.density = defaults.density;
  solution.mass_water = defaults.mass_water;
  solution.ah2o = 1;
  solution.mu = INITIAL_IONIC_STRENGTH;
  solution.units = defaults.units ? defaults.units : db.names.string_hsave(DEFAULT_UNITS);
  // Comes before the couple is stored, so that default_pe is an index into the list as it stands
  // after the reset.
  pe_data_reset(db, solution.pe);
  if (defaults.redox) solution.default_pe = pe_data_store(solution.pe, defaults.redox);
}

// Must run once the block has been read, because the units and the default couple may be given
// below the concentrations that use them. Units of a concentration's own are checked against those
// of the solution, and if the check yields nothing they stay as read.
void finish_solution(Reader& reader, Solution& solution) {
  for (Conc& conc : solution.totals) {
    if (!conc.units) {
      conc.units = solution.units;
    } else if (const std::optional<std::string> units =
                   check_units(reader.msg, conc.units, quantity_of(conc), solution.units)) {
      conc.units = reader.intern(*units);
    }
    if (conc.n_pe < 0) conc.n_pe = solution.default_pe;
  }
}

std::optional<Conc> read_conc(Reader& reader, Solution& solution) {
  // Starts from the beginning of the line, wherever the cursor stands, and reads a joined copy of
  // it. That copy is local, so the names kept in the Conc are interned and the cursor is pointed
  // at it only for the length of this call. It is declared before the scoped cursor so that it
  // outlives it.
  const std::string line = join_kilogram_units(reader.line());
  const ScopedValue<std::string_view> cursor(reader.rest, line);

  Conc conc;
  if (!read_names_and_amount(reader, conc)) return std::nullopt;
  if (reader.at_end()) return conc;
  read_own_units(reader, conc);
  const bool complete = read_weight(reader, conc) && read_own_couple(reader, solution, conc) &&
                        read_constraint(reader, conc);
  // One bad part discards the whole concentration, including what was read before it.
  if (!complete) return std::nullopt;
  return conc;
}

void read_total(Reader& reader, Solution& solution) {
  if (const std::optional<Conc> conc = read_conc(reader, solution)) {
    solution.totals.push_back(*conc);
  }
}

void read_ph(Reader& reader, Solution& solution) {
  read_master_variable(reader, solution, solution.ph, "H(1)");
}

void read_pe(Reader& reader, Solution& solution) {
  read_master_variable(reader, solution, solution.solution_pe, "E");
}

void read_units(Reader& reader, Name& units) {
  if (reader.at_end()) return;
  if (const std::optional<std::string> checked = check_units(reader.msg, reader.token().text)) {
    units = reader.intern(*checked);
  }
}

void read_couple(Reader& reader, Name& couple) {
  if (reader.at_end()) return;
  const int errors_before = reader.msg.input_error;
  if (const std::optional<std::string> parsed = parse_couple(reader.msg, reader.token().text)) {
    couple = reader.intern(*parsed);
  } else {
    // Makes a refused couple count as exactly one input error, however many parse_couple counted
    // on the way.
    reader.msg.input_error = errors_before + 1;
  }
}

void read_default_couple(Reader& reader, Solution& solution) {
  Name couple;
  read_couple(reader, couple);
  // With no couple, or a refused one, the default stays as it was.
  if (couple) solution.default_pe = pe_data_store(solution.pe, couple);
}

void read_mass_water(Reader& reader, double& mass_water) {
  const std::optional<double> mass = reader.number();
  if (!mass) return reader.error("Expected numeric value for mass of water in solution.");
  // Every concentration is per kilogram of it.
  if (*mass <= 0) return reader.error("Mass of water in solution must be greater than zero.");
  mass_water = *mass;
}

void read_water(Reader& reader, Solution& solution) {
  if (reader.at_end()) {
    // The bare option returns to the default mass, even if another was set before.
    solution.mass_water = SolutionDefaults().mass_water;
  } else {
    read_mass_water(reader, solution.mass_water);
  }
}

// Looks without taking the word, so read_isotope_name can still split it into number and element.
bool expect_isotope_name(Reader& reader) {
  if (reader.peek().type == TokenClass::digit) return true;
  reader.error("Expected isotope name to begin with an isotopic number.");
  return false;
}

std::optional<Isotope> read_isotope_name(Reader& reader) {
  const IsotopeToken name = split_isotope(reader.msg, reader.token().text);
  if (!name.has_element()) {
    reader.line_error("Expecting element name.");
    return std::nullopt;
  }
  return Isotope{.isotope_number = name.number, .elt_name = reader.intern(name.element)};
}

bool read_isotope_ratio(Reader& reader, Isotope& isotope) {
  const std::optional<double> ratio = reader.number();
  if (!ratio) reader.error("Expected numeric value for isotope ratio.");
  // A refused ratio is stored as 0, so the caller has to heed the result and not the value.
  isotope.ratio = ratio.value_or(0);
  return ratio.has_value();
}

// The uncertainty may be left out: at the end of the line it is emptied and the answer is still
// true. Only a word that is no number gives false.
bool read_isotope_uncertainty(Reader& reader, std::optional<double>& uncertainty) {
  const Token word = reader.token();
  uncertainty = to_double(word.text);
  if (uncertainty || !word) return true;
  reader.error("Expected numeric value for uncertainty in isotope ratio.");
  return false;
}

}  // namespace lumivo
