#pragma once

#include <optional>
#include <string_view>

#include "input/reader.h"
#include "store/constants.h"

// The lines that SOLUTION and SOLUTION_SPREAD have in common.
namespace lumivo {

/// What a solution has unless its definition says otherwise.
struct SolutionDefaults {
  double tc = DEFAULT_CELSIUS;
  double ph = 7;
  double pe = 4;
  double density = 1;
  double mass_water = 1;
  Name units;  // none: mMol/kgw
  Name redox;  // none: pe
};

/// Gives a new solution its defaults.
void start_solution(Database& db, Solution& solution, const SolutionDefaults& defaults);
/// Gives the default units and couple to the concentrations without their own, and checks the rest.
void finish_solution(Reader& reader, Solution& solution);

/// The current line: names, amount, [units] [as formula | gfw weight] [couple] [phase [SI]].
/// Couples are added to the solution's list.
std::optional<Conc> read_conc(Reader& reader, Solution& solution);
/// Appends the concentration of the current line to the totals.
void read_total(Reader& reader, Solution& solution);

// Each is a concentration line; it joins the totals only when a phase or the charge is to fix it.
void read_ph(Reader& reader, Solution& solution);
void read_pe(Reader& reader, Solution& solution);

// Without a word, these change nothing.
void read_units(Reader& reader, Name& units);
void read_couple(Reader& reader, Name& couple);
void read_default_couple(Reader& reader, Solution& solution);

/// A word that must be a number.
void read_mass_water(Reader& reader, double& mass_water);
/// The same, but 1 kg without a word.
void read_water(Reader& reader, Solution& solution);

// The steps of an isotope line such as "13C -12.5 0.1". Each reports what it misses.
bool expect_isotope_name(Reader& reader);
std::optional<Isotope> read_isotope_name(Reader& reader);
bool read_isotope_ratio(Reader& reader, Isotope& isotope);
/// The end of the line means that there is none.
bool read_isotope_uncertainty(Reader& reader, std::optional<double>& uncertainty);

}  // namespace lumivo
