/*
 * Writes one model as a text file: a title, the well numbers, the constraints, a line per phase
 * and a fixed block of settings. write_model_file calls the printers in that order, which is the
 * layout of the file. Elements and isotopes go out under short codes, and valences are condensed
 * into the single term RS. Exchange phases are turned round, so their signs differ from those of
 * other phases.
 */
#include "inverse/model_file.h"

#include <algorithm>

#include "inverse/export_file.h"

namespace lumivo {
namespace {

/// An exchange reaction is written as one against sodium, so NaX itself is no phase.
constexpr std::string_view EXCHANGER = "X";
constexpr std::string_view REFERENCE_EXCHANGE_PHASE = "NaX";

struct IsotopeCode {
  std::string_view isotope;
  std::string_view code;
};

constexpr IsotopeCode ISOTOPE_CODES[] = {
    {"13C", "I1"}, {"14C", "I2"}, {"34S", "I3"}, {"87Sr", "I4"},
    {"15N", "I9"}, {"2H", "D "},  {"3H", "TR"},  {"18O", "18"},
};

/// Empty for an isotope that the format does not know.
std::string_view isotope_code(const IsotopeKey& isotope) {
  const std::string label = isotope.label();
  const auto found = std::ranges::find(ISOTOPE_CODES, label, &IsotopeCode::isotope);
  return found == std::end(ISOTOPE_CODES) ? "" : found->code;
}

/// The format balances these through the redox state, or not at all.
bool is_implicit(std::string_view element) {
  return element == "Alkalinity" || element == "H" || element == "O" || element == "E";
}

void print_constraints(ExportFile& file, const Database& db, const InverseProblem& problem) {
  for (const Master* master : db.master) {
    // Goes by primary master, so an element balanced as Fe(2) and Fe(3) is listed once, as FE.
    const Name element = master->element->name;
    if (is_implicit(element) || element == EXCHANGER) continue;
    if (std::ranges::any_of(problem.def.elts, [&](const InverseElt& elt) {
          return elt.master->element->primary == master;
        })) {
      file.print(" %-2s", str_toupper(element));
    }
  }
  file.print(" %-2s", "RS");
  for (const IsotopeKey& isotope : problem.isotopes) {
    const std::string_view code = isotope_code(isotope);
    if (!code.empty()) file.print(" %-2s", code);
  }
  file.print("\n");
}

/// The valence with which a product of dissolution counts toward the redox state.
double valence_of(const Database& db, const Species* species) {
  if (species == db.s_eminus) return -1;
  if (species == db.s_hplus || species == db.s_h2o || !species->secondary) return 0;
  // O2 and H2 need values of their own, since the names O(0) and H(0) would yield 0.
  if (species == db.s_o2) return 4;
  if (species == db.s_h2) return -2;
  const std::string_view name = species->secondary->element->name;
  // Reads the number in brackets: S(-2) gives -2. Without a bracket, find returns npos, npos + 1
  // wraps to 0, and the whole name is scanned; where that yields no number, the valence is 0.
  std::string_view valence = name.substr(name.find('(') + 1);
  return scan_double(valence).value_or(0);
}

void print_term(ExportFile& file, std::string_view code, double value) {
  file.print(" %-2s%12.7f", code, value);
}

void print_phase_name(ExportFile& file, const InversePhase& phase, int direction) {
  // An exchange reaction is written backwards, so its constraint changes sign too.
  const int sign = direction * static_cast<int>(phase.constraint);
  // The name is cut or padded to eight characters, so that the force flag and the sign keep their
  // columns.
  file.print("%-8.8s%s%s", phase.name, phase.force ? "F" : " ",
             sign > 0   ? "+"
             : sign < 0 ? "-"
                        : " ");
}

void print_stoichiometry(ExportFile& file, const Database& db, const Phase& phase, int direction) {
  for (const EltCoef& part : phase.elts) {
    const Master* primary = part.element->primary;
    const Name element = primary ? primary->element->name : part.element->name;
    if (element == EXCHANGER) {
      // Sodium moves against the rest, so its sign is not turned. CaX2 with direction -1 gives CA
      // -1 and NA 2: one calcium is taken up and two sodium are released.
      print_term(file, "NA", part.coef);
    } else if (!is_implicit(element)) {
      print_term(file, str_toupper(element), direction * part.coef);
    }
  }
  // Pyrite dissolving to Fe(2) and two S(-2) with an uptake of two electrons gives 2 - 4 + 2 = 0,
  // and the RS term is left out.
  double redox_state = 0;
  for (const RxnToken& term : phase.rxn_secondary.terms()) {
    redox_state += term.coef * valence_of(db, term.species);
  }
  if (redox_state != 0) print_term(file, "RS", redox_state);
}

void print_phase_isotopes(ExportFile& file, const ModelView& view, int p) {
  for (const Isotope& entry : view.problem.def.phases[p].isotopes) {
    const std::string_view code = isotope_code({entry.isotope_number, entry.master});
    if (code.empty()) continue;
    const int i = find_key(view.problem.isotopes, entry);
    // The tableau holds the adjustment of the ratio times the transfer, so a phase that is not
    // transferred has none to show and keeps the ratio as entered.
    const bool adjusted = i >= 0 && view.transfer(p) != 0;
    print_term(file, code, entry.ratio + (adjusted ? view.phase_isotope_adjustment(i, p) : 0));
    if (code == "I3") print_term(file, "I7", 0);
  }
}

void print_phase(ExportFile& file, const Database& db, const ModelView& view, int p) {
  const InversePhase& phase = view.problem.def.phases[p];
  if (equal_nocase(phase.name, REFERENCE_EXCHANGE_PHASE)) return;
  // An exchange phase is known by the X in its formula, not by its name.
  const int direction = elt_list_coef(phase.phase->elts, EXCHANGER) != 0 ? -1 : 1;
  print_phase_name(file, phase, direction);
  print_stoichiometry(file, db, *phase.phase, direction);
  print_phase_isotopes(file, view, p);
  file.print("\n");
}

/// The settings of the program that reads the file, the same for every model.
void print_run_parameters(ExportFile& file, const InverseProblem& problem, int count_wells) {
  file.print("\n 3%2d 1 0 0  1.0000  0.0000000000 1.000\n", problem.isotopes.empty() ? 0 : 1);
  file.print(
      "   0.000 100.000   0.000   0.000 -25.000 100.000 100.000\n"
      "   0.000   0.000      0.      0.   0.000   0.000  \n"
      " -40.000 -25.000   0.000   0.000   0.000\n");
  // Starts at 1, so three wells give two of these lines.
  for (int well = 1; well < count_wells; ++well) {
    file.print(" -40.000 -25.000   0.000   0.000   0.000 100.000\n");
  }
  file.print("\n");
}

}  // namespace

void write_model_file(Database& db, const ModelView& view, std::string_view root, int number,
                      std::span<const int> wells) {
  const std::string name = sformat("%s-%d.mod", root, number);
  // Messages about this file name the root, not the numbered file.
  ExportFile file(db.msg, name, root);
  file.print("%s\n", root);
  for (const int well : wells) file.print("%3d", well);
  file.print("\n");
  print_constraints(file, db, view.problem);
  for (int p = 0; p < view.problem.count_phases(); ++p) print_phase(file, db, view, p);
  print_run_parameters(file, view.problem, isize(wells));
  file.commit();
  // Listed only after the commit, so a file that could not be written is not added to model.fil.
  add_name_to_list_file(db.msg, "model.fil", name);
}

}  // namespace lumivo
