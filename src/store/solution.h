#pragma once

#include <optional>
#include <vector>

#include "store/entity.h"
#include "store/species.h"

namespace lumivo {

class Database;

/// A redox couple, or "pe", with the reaction that gives its pe.
struct PeData {
  Name name;
  Rxn rxn;
};

/// One concentration line.
struct Conc {
  Name description;            // "Ca", "S(6)", "S(6) S(-2)", "Alkalinity"
  Element* element = nullptr;  // in a saved solution, the element or valence state of that name
  double moles = 0;
  double input_conc = 0;
  Name units;
  Name equation_name;  // the phase, or "charge", that fixes the concentration
  Phase* phase = nullptr;
  double phase_si = 0;
  int n_pe = -1;  // couple of the solution's `pe`; -1 is the default one
  Name as;        // formula that the amount is weighed as
  double gfw = 0;
};

struct Isotope {
  double isotope_number = 0;
  Name elt_name;
  Name isotope_name;  // "13C(4)"
  double total = 0;   // mol
  double ratio = 0;
  std::optional<double> ratio_uncertainty;
  double inverse_uncertainty = 0;
  Master* master = nullptr;
  Master* primary = nullptr;
  double coef = 0;  // of the element, in a phase of an inverse problem
};

/// The log activity of the master species of an element or valence state.
struct MasterActivity {
  Element* element = nullptr;
  double la = 0;
};

struct SpeciesGamma {
  Species* species = nullptr;
  double lg = 0;
};

/// A water as defined (amounts in input units) or as saved (amounts in moles, with the log
/// activities from which the next calculation starts).
struct Solution : Entity {
  bool new_def = true;
  double tc = 0;  // Celsius
  double ph = 0;
  double solution_pe = 0;
  double mu = 0;  // ionic strength, mol/kgw
  double ah2o = 0;
  double density = 0;           // g/cm3
  double total_h = 0;           // mol
  double total_o = 0;           // mol
  double cb = 0;                // eq
  double mass_water = 0;        // kg
  double total_alkalinity = 0;  // eq
  Name units;
  std::vector<PeData> pe;  // entry 0 is "pe"; see `pe_data_reset`
  int default_pe = 0;
  std::vector<Conc> totals;
  std::vector<MasterActivity> master_activity;
  std::vector<Isotope> isotopes;
  std::vector<SpeciesGamma> species_gamma;  // under the Pitzer or SIT model
};

/// Makes the list the default one, of "pe" alone, defining the electron if need be.
void pe_data_reset(Database& db, std::vector<PeData>& couples);
/// The index of the couple of that name, which is appended when new.
int pe_data_store(std::vector<PeData>& couples, Name name);

// Orders for sorting; names are compared ignoring case.
bool conc_compare(const Conc& a, const Conc& b);
bool isotope_compare(const Isotope& a, const Isotope& b);

}  // namespace lumivo
