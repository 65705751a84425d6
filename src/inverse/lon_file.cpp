/*
 * Writes a text file with one block per solution, in which the same labelled lines follow in the
 * same order. write_lon_file picks the solutions, print_well walks the WELL_LINES table, and
 * value_of fetches the number for a line. A line without a value is still written, with a blank
 * field, so that the lines keep their places.
 */
#include "inverse/lon_file.h"

#include <algorithm>
#include <optional>

#include "inverse/export_file.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

// Converts pe to Eh in volts: pe 4 gives 0.236. The factor, which fits about 25 degrees C, is used
// whatever the solution's temperature.
constexpr double VOLTS_PER_PE = 0.059;

enum class Source { none, temperature, ph, eh, concentration, isotope };

// A label alone makes a line that stays blank. The array has room for five names, which manganese
// uses up, so a longer list needs a larger array.
struct WellLine {
  std::string_view label;
  Source source = Source::none;
  std::array<std::string_view, 5> names{};  // of the isotope, or of the concentrations to add up
};

using enum Source;
// The order here is the order of the lines in the file. Iron and manganese are listed both as
// totals and by valence state, since a solution may hold them either way; what it has is summed.
constexpr WellLine WELL_LINES[] = {
    {"Address1"},
    {"Address2"},
    {"Address3"},
    {"Address4"},
    {"Address5"},
    {"Temperature", temperature},
    {"pH", ph},
    {"Dissolved Oxygen", concentration, {"O(0)"}},
    {"TDIC", concentration, {"C(4)"}},
    {"Tritium", isotope, {"3H(1)"}},
    {"H2S", concentration, {"S(-2)"}},
    {"Calcium", concentration, {"Ca"}},
    {"Eh", eh},
    {"Magnesium", concentration, {"Mg"}},
    {"Sodium", concentration, {"Na"}},
    {"Potassium", concentration, {"K"}},
    {"Chloride", concentration, {"Cl"}},
    {"Sulfate", concentration, {"S(6)"}},
    {"Fluoride", concentration, {"F"}},
    {"Silica", concentration, {"Si"}},
    {"Bromide", concentration, {"Br"}},
    {"Boron", concentration, {"B"}},
    {"Barium", concentration, {"Ba"}},
    {"Lithium", concentration, {"Li"}},
    {"Strontium", concentration, {"Sr"}},
    {"Iron", concentration, {"Fe", "Fe(2)", "Fe(3)"}},
    {"Manganese", concentration, {"Mn", "Mn(2)", "Mn(3)", "Mn(6)", "Mn(7)"}},
    {"Nitrate", concentration, {"N(5)"}},
    {"Ammonium", concentration, {"N(-3)", "Amm"}},
    {"Phosphate", concentration, {"P"}},
    {"DOC", concentration, {"Fulvate", "Humate"}},
    {"Sp. Cond."},
    {"Density"},
    {"Delta C-13 TDIC", isotope, {"13C(4)"}},
    {"C-14 TDIC", isotope, {"14C(4)"}},
    {"Delta S-34 (SO4)", isotope, {"34S(6)"}},
    {"Delta S-34 (H2S)", isotope, {"34S(-2)"}},
    {"Delta Deuterium", isotope, {"2H(1)"}},
    {"Delta O-18", isotope, {"18O(-2)"}},
    {"CH4 (aq)", concentration, {"C(-4)"}},
    {"Sr 87/86", isotope, {"87Sr"}},
    {"Alumninum", concentration, {"Al"}},  // spelt as the file format has it
    {"N2 (aq)", concentration, {"N(0)"}},
    {"N-15 of N2 (aq)", isotope, {"15N(0)"}},
    {"N-15 of Nitrate", isotope, {"15N(5)"}},
    {"N-15 of Ammonium", isotope, {"15N(-3)"}},
    {"Formation"},
};

/// mmol/kgw; none when the solution has none of the names.
std::optional<double> summed_concentration(const Solution& solution,
                                           std::span<const std::string_view> names) {
  std::optional<double> sum;
  for (const Conc& conc : solution.totals) {
    if (std::ranges::find(names, conc.description.view()) == names.end()) continue;
    // The sum starts only at a match, so an absent element leaves a blank rather than 0. For 0.002
    // mol in 0.5 kg of water: 0.002 * 1000 / 0.5 = 4.
    sum = sum.value_or(0) + conc.moles * 1000 / solution.mass_water;
  }
  return sum;
}

std::optional<double> isotope_ratio(const Solution& solution, std::string_view name) {
  for (const Isotope& entry : solution.isotopes) {
    // The name must agree in full, valence included: 13C does not find 13C(4).
    if (entry.isotope_name == name) return entry.ratio;
  }
  return std::nullopt;
}

std::optional<double> value_of(const Solution& solution, const WellLine& line) {
  switch (line.source) {
    case temperature: return solution.tc;
    case ph: return solution.ph;
    case eh: return solution.solution_pe * VOLTS_PER_PE;
    case concentration: return summed_concentration(solution, line.names);
    case isotope: return isotope_ratio(solution, line.names.front());
    case none: break;
  }
  return std::nullopt;
}

void print_line(ExportFile& file, std::string_view field, std::string_view label) {
  // A field of up to 59 characters puts the # in column 60.
  file.print("%-59s# %s\n", field, label);
}

void print_well(ExportFile& file, const Solution& solution, int count_wells) {
  file.print("4020%s\n", well_name(solution));
  print_line(file, "", "Lat/lon");
  print_line(file, sformat("%15d", solution.n_user), "Well number");
  print_line(file, sformat("%15d", count_wells), "Total wells");
  for (const WellLine& line : WELL_LINES) {
    const std::optional<double> value = value_of(solution, line);
    print_line(file, value ? sformat("%15g", *value) : "", line.label);
  }
}

}  // namespace

void write_lon_file(Store& store, std::string_view root) {
  ExportFile file(store.msg, with_suffix(root, ".lon"), root);
  // The list gets the root without the suffix.
  add_name_to_list_file(store.msg, "varloke.fil", root);

  // Collected before the first is printed, because each well states the total number.
  std::vector<const Solution*> wells;
  for (const Solution& solution : store.entities.solution) {
    // Negative numbers belong to auxiliary solutions, which are no wells of the user.
    if (solution.n_user >= 0) wells.push_back(&solution);
  }
  print_line(file, "2.14", "File format");
  for (const Solution* well : wells) print_well(file, *well, isize(wells));
  file.commit();
}

}  // namespace lumivo
