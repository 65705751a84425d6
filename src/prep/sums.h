#pragma once

#include <string_view>

#include "prep/model.h"
#include "store/store.h"
#include "util/numbers.h"

// The compilation of a model's equations into the flat sums that the solver replays.
namespace lumivo {

/// The log activity of a valence state that a phase holds but the system lacks.
constexpr double LA_ABSENT = -999.9;

/// Decides which species and phases take part, rewrites their reactions and compiles every sum.
void build_model_equations(Store& store, Model& model);

/// The mass action, mass balances and derivatives of one species of the model.
void build_species_equations(Store& store, Model& model, Species& species);

/// Appends the potentials of its surface to the mass action of a surface species.
void add_potential_factors(Store& store, Rxn& rxn);
/// Appends the planes of its surface to the elements that a surface species counts toward.
void add_charge_to_elements(Store& store, const Species& species, EltList& elts);

/// Enters a species into `species_list`, under each master that it counts toward.
void list_species(Database& db, Model& model, Species& species);
/// Takes a phase out of the model.
void leave_out(Phase& phase);
/// Sets the content of a phase by valence state, unless it has been set since tidying.
void write_phase_sys_total(Database& db, Phase& phase);

void build_phase_boundary_equations(Store& store, Model& model);
void build_pure_phase_equations(Store& store, Model& model);
/// The transfers of the exchangers and surfaces whose sites live on equilibrium phases.
void build_related_site_equations(Store& store, Model& model);
void build_gas_phase_equations(Store& store, Model& model);
void build_solid_solution_equations(Store& store, Model& model);

/// The elements of a formula as the balances count them; valid until the next call.
const EltList& balance_elements(Database& db, Model& model, const EltList& formula);
/// The master of an element that is in the model, else the valence state of its primary species.
Master* balance_master(const Element& element);

/// Whether a species is one of the three that every model has: the hydrogen ion, water, the
/// electron.
inline bool is_of_water(const Database& db, const Species* species) {
  return species == db.s_hplus || species == db.s_h2o || species == db.s_eminus;
}

/// Adds `coef` times the source to the sum of an equation.
inline void store_mb(Model& model, const double* source, Unknown& equation, double coef) {
  if (equal(coef, 1, COEF_TOLERANCE)) {
    model.sum_mb1.push_back({source, &equation.calculated});
  } else {
    model.sum_mb2.push_back({source, &equation.calculated, coef});
  }
}

inline void add_jacobian_constant(Model& model, const Unknown& row, const Unknown& column,
                                  double coef) {
  model.sum_jacob0.push_back({&model.at(row.number, column.number), coef});
}

/// Adds `coef` times the step of a phase to the target.
inline void add_transfer(Model& model, const Unknown& phase, double* target, double coef) {
  model.sum_delta.push_back({&model.delta[phase.number], target, coef});
}

/// A step that dissolves one mole of a phase adds `coef` to a balance.
inline void add_dissolution(Model& model, const Unknown& phase, Unknown& balance, double coef) {
  add_jacobian_constant(model, balance, phase, -coef);
  add_transfer(model, phase, &balance.delta, coef);
}

/// Adds the variable terms of the derivatives of one equation.
class JacobianRow {
 public:
  JacobianRow(Store& store, Model& model, const Unknown& equation)
      : model_(model),
        trace_(store.knobs.debug_prep ? &store.msg : nullptr),
        number_(equation.number),
        row_(&model.at(equation.number, 0)) {}

  /// `label` names the term in the trace.
  void add_jacobian_term(const double* source, const Unknown& column, double coef,
                         std::string_view label = {}) {
    const bool is_unit = equal(coef, 1, COEF_TOLERANCE);
    if (trace_) trace(label, coef, column, is_unit);
    if (is_unit) {
      model_.sum_jacob1.push_back({source, row_ + column.number});
    } else {
      model_.sum_jacob2.push_back({source, row_ + column.number, coef});
    }
  }

 private:
  void trace(std::string_view label, double coef, const Unknown& column, bool is_unit) const;

  Model& model_;
  Messages* trace_;
  int number_;
  double* row_;
};

}  // namespace lumivo
