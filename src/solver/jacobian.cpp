#include <algorithm>
#include <cmath>

#include "solver/diffuse_layer.h"
#include "solver/electrostatics.h"
#include "solver/newton_steps.h"
#include "util/numbers.h"
#include "util/scoped_value.h"

// Entry (i, j) of the Newton matrix is minus the derivative of residual i with respect to step j.
namespace lumivo {
namespace {

constexpr double DIFFERENCE_STEP = 1e-6;
constexpr double PHASE_STEP = 1e-8;     // mol
constexpr double MIN_GAS_STEP = 1e-14;  // mol

/// Leaves only the last column, which holds the residuals.
void clear_jacobian(Model& model) {
  const std::size_t n = model.x.size();
  double* const entries = model.array.data();
  std::fill_n(entries, n * (n + 1), 0.0);
  for (std::size_t row = 0; row < n; ++row) entries[row * (n + 1) + n] = model.residual[row];
}

void scale_row(Model& model, int row, double factor) {
  for (double& entry : std::span(&model.at(row, 0), model.x.size())) entry *= factor;
}

void add_ionic_strength_terms(Model& model) {
  const int row = model.mu_unknown->number;
  scale_row(model, row, 0.5);
  model.at(row, row) -= model.mass_water_aq_x;
  if (const Unknown* water = model.mass_oxygen_unknown) {
    model.at(row, water->number) -= model.mu_x * model.mass_water_aq_x;
  }
}

void add_water_activity_terms(Model& model, double ah2o) {
  const int row = model.ah2o_unknown->number;
  scale_row(model, row, -WATER_ACTIVITY_SLOPE);
  model.at(row, row) -= ah2o * model.mass_water_aq_x;
  if (const Unknown* water = model.mass_oxygen_unknown) {
    model.at(row, water->number) -= (ah2o - 1) * model.mass_water_aq_x;
  }
}

void add_gouy_chapman_terms(Model& model) {
  const double constant = gouy_chapman_constant(model.tk_x);
  const double root_mu = std::sqrt(model.mu_x);
  for (const Unknown& x : model.x) {
    if (x.type != UnknownType::surface_charge || !(x.surface_charge->grams > 0)) continue;
    const double potential = ln_activity(x);
    scale_row(model, x.number, F_COULOMB / x.surface_charge->area());
    model.at(x.number, x.number) -= std::cosh(potential) * constant * root_mu;
    if (const Unknown* mu = model.mu_unknown) {
      model.at(x.number, mu->number) -= std::sinh(potential) * constant * 0.5 / root_mu;
    }
  }
}

/// The differences of the residuals from their base, for one unknown.
class ColumnDifference {
 public:
  ColumnDifference(System& sys, Unknown& x, void (*evaluate)(System&))
      : sys_(sys), model_(sys.model), x_(x), evaluate_(evaluate) {}

  void of_logarithm(double& value, double step, double newton_step) {
    const ScopedValue shifted(value, value + step);
    store(newton_step);
  }

  void of_activity(Species& species, double step) { of_logarithm(species.la, step, step * LOG_10); }

  /// The excesses of a diffuse layer follow the potential as they do in a Newton step.
  void of_potential(double step) {
    const Surface* surface = layered_surface(sys_);
    const bool follows = surface && surface->type == SurfaceType::ddl;
    if (follows) extrapolate_excesses(*x_.surface_charge, step * LOG_10);
    of_activity(x_.master_species(), step);
    if (follows) extrapolate_excesses(*x_.surface_charge, -step * LOG_10);
  }

  void of_pe(double step) {
    of_activity(*sys_.db.s_eminus, step);
    // Without redox buffering the difference drowns in rounding; hydrogen gas always responds.
    double& diagonal = model_.at(x_.number, x_.number);
    if (diagonal == 0 && sys_.db.s_h2) diagonal = 2 * exp_10(sys_.db.s_h2->lm);
  }

  void of_ionic_strength(double step) {
    const double mu = model_.mu_x;
    {
      const ScopedValue shifted(model_.mu_x, mu + step * mu);
      gammas(sys_, model_.mu_x);
      store(step * mu);
    }
    gammas(sys_, mu);
  }

  void of_water(double step) {
    const double added = step * model_.mass_water_aq_x;
    double& moles = x_.master_species().moles;
    const ScopedValue shifted_mass(model_.mass_water_aq_x, model_.mass_water_aq_x + added);
    const ScopedValue shifted_moles(moles, moles + added / model_.gfw_water);
    store(std::log1p(step));
  }

  void of_gas(double step) {
    const double added = std::max(step * x_.moles, MIN_GAS_STEP);
    const ScopedValue shifted(x_.moles, x_.moles + added);
    store(added);
  }

  void of_precipitation(double moles) {
    const double step = dissolve(-moles);
    store(step);
    dissolve(-step);
  }

 private:
  /// Answers the step that was taken.
  double dissolve(double moles) {
    std::ranges::fill(model_.delta, 0.0);
    model_.delta[x_.number] = moles;
    reset(sys_);
    return model_.delta[x_.number];
  }

  void store(double newton_step) {
    evaluate_(sys_);
    const std::vector<double>& base = sys_.newton.base_residual;
    for (int row = 0; row < model_.count_unknowns(); ++row) {
      model_.at(row, x_.number) = -(model_.residual[row] - base[row]) / newton_step;
    }
  }

  System& sys_;
  Model& model_;
  Unknown& x_;
  void (*evaluate_)(System&);
};

void evaluate_residuals(System& sys) {
  molalities(sys, Overflow::allow);
  mb_sums(sys.model);
  residuals(sys);
}

/// The redox buffer of a water is what is left when the columns of the pe and of the redox elements
/// cancel. The rounding of difference quotients would drown it, and the pe would step at random.
bool needs_exact_column(const Unknown& x) {
  return x.type == UnknownType::mass_hydrogen ||
         (x.type == UnknownType::mass_balance && x.masters.size() > 1);
}

/// Turns the derivatives of the charges on the three planes of each surface into those of their
/// equations, at fixed excesses of the diffuse layer.
void combine_layered_planes(Model& model, int column) {
  for_each_charge(model, [&](const Unknown& x, int) {
    const double area = x.surface_charge->area();
    const double density = area > 0 ? F_COULOMB / area : 0;
    double enclosed = 0;
    for (int plane = 0; plane < 3; ++plane) {
      double& entry = model.at(x.number + plane, column);
      enclosed += entry;
      entry = plane < 2 ? -density * enclosed : -enclosed;
    }
  });
}

/// Replaces the entries of a column in the equations of the planes, and keeps the others.
void difference_planes(System& sys, Unknown& x) {
  Model& model = sys.model;
  std::vector<double>& summed = model.delta;  // free between two steps
  for (const Unknown& row : model.x) summed[row.number] = model.at(row.number, x.number);
  difference_column(sys, x, DIFFERENCE_STEP, evaluate_residuals);
  for (const Unknown& row : model.x) {
    if (row.type < UnknownType::surface_charge || row.type > UnknownType::surface_charge2) {
      model.at(row.number, x.number) = summed[row.number];
    }
  }
}

/// Adds what the sums do not know of a column: the equations of CD-MUSIC.
void complete_summed_column(System& sys, Unknown& x) {
  const Surface* surface = sys.use.surface.ptr;
  if (!surface || surface->type != SurfaceType::cd_music) return;
  if (layered_surface(sys)) {
    combine_layered_planes(sys.model, x.number);
  } else {
    difference_planes(sys, x);
  }
}

}  // namespace

void jacobian_sums(System& sys) {
  Model& model = sys.model;
  clear_jacobian(model);
  replay(model.sum_jacob0);
  replay(model.sum_jacob1);
  replay(model.sum_jacob2);
  if (model.mu_unknown) add_ionic_strength_terms(model);
  if (model.ah2o_unknown) {
    add_water_activity_terms(model, sys.newton.water_activity(sys.db.s_h2o->la));
  }
  if (model.surface_unknown && model.dl_type_x == DlType::none) add_gouy_chapman_terms(model);
}

void keep_base_residuals(System& sys) { sys.newton.base_residual = sys.model.residual; }

void difference_column(System& sys, Unknown& unknown, double step, void (*evaluate)(System&)) {
  ColumnDifference difference(sys, unknown, evaluate);
  switch (unknown.type) {
    case UnknownType::ionic_strength: difference.of_ionic_strength(step); break;
    case UnknownType::mass_hydrogen: difference.of_pe(step); break;
    case UnknownType::mass_oxygen: difference.of_water(step); break;
    case UnknownType::surface_charge: difference.of_potential(step); break;
    case UnknownType::pure_phase: difference.of_precipitation(PHASE_STEP); break;
    case UnknownType::log_gamma: difference.of_logarithm(unknown.species->lg, step, step); break;
    case UnknownType::gas_moles:
      if (sys.newton.gas_in) difference.of_gas(step);
      break;
    // No step serves a component of which there is little: the balances lose a small one, and a
    // large one changes the composition. Its column stays that of the sums.
    case UnknownType::solid_solution: break;
    default: difference.of_activity(unknown.master_species(), step);
  }
}

void numerical_jacobian(System& sys) {
  const ScopedValue differencing(sys.newton.calculating_deriv, true);
  gammas(sys, sys.model.mu_x);
  evaluate_residuals(sys);
  jacobian_sums(sys);
  keep_base_residuals(sys);
  for (Unknown& x : sys.model.x) {
    if (needs_exact_column(x)) {
      complete_summed_column(sys, x);
    } else {
      difference_column(sys, x, DIFFERENCE_STEP, evaluate_residuals);
    }
  }

  molalities(sys, Overflow::allow);
  mb_sums(sys.model);
  mb_gases(sys);
  mb_s_s(sys);
  residuals(sys);
}

}  // namespace lumivo
