#pragma once

#include <vector>

#include "store/entity.h"
#include "store/solution.h"

namespace lumivo {

struct InverseElt {
  Name name;
  Master* master = nullptr;
  std::vector<double> uncertainties;  // per solution
};

enum class PhaseConstraint { precipitate = -1, either = 0, dissolve = 1 };

struct InversePhase {
  Name name;
  Phase* phase = nullptr;
  PhaseConstraint constraint = PhaseConstraint::either;
  bool force = false;  // appears in every model
  std::vector<Isotope> isotopes;
};

struct InverseIsotope {
  double isotope_number = 0;
  Name elt_name;
  std::vector<double> uncertainties;  // per solution
};

/// An INVERSE_MODELING definition. The last of its solutions is the one to be explained.
struct Inverse {
  int n_user = 0;
  Description description;
  bool new_def = true;
  bool minimal = false;
  bool range = false;
  double range_max = 1000;
  double tolerance = 1e-10;
  bool mp = false;
  double mp_censor = 1e-20;
  double mp_tolerance = 1e-12;
  std::vector<double> uncertainties;     // default, per solution
  std::vector<double> ph_uncertainties;  // per solution
  double water_uncertainty = 0;
  bool mineral_water = true;
  bool carbon = false;  // carbonate takes part; set by tidying
  std::vector<int> solns;
  std::vector<bool> force_solns;
  std::vector<InverseElt> elts;
  std::vector<InversePhase> phases;
  int count_redox_rxns = 0;
  std::vector<InverseIsotope> isotopes;  // the distinct isotopes named
  std::vector<InverseIsotope> i_u;       // one per line of -isotopes
  Name lon_root;
  Name pat_root;
};

/// By element name ignoring case, then by mass number.
bool inverse_isotope_compare(const InverseIsotope& a, const InverseIsotope& b);

/// The inverse definitions, in the order in which they were read.
class InverseStore {
 public:
  /// Appends a fresh definition, dropping any older one of that number.
  Inverse& define(int n_user);
  Inverse* search(int n_user);
  void remove(int n_user);
  void sort();

  auto begin() { return definitions_.begin(); }
  auto end() { return definitions_.end(); }
  bool empty() const { return definitions_.empty(); }

 private:
  std::vector<Inverse> definitions_;
};

}  // namespace lumivo
