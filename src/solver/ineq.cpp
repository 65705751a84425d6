#include <algorithm>
#include <cmath>

#include "solver/newton_steps.h"
#include "store/headings.h"
#include "util/numbers.h"
#include "util/scoped_value.h"

// The Newton step as a constrained L1 problem: the equations of phases, which may be absent, are
// met as well as possible, the balances exactly, and no amount goes below zero.
namespace lumivo {
namespace {

constexpr double MIN_HYDROGEN_DIAGONAL = 1e-25;
constexpr double FAINT_REDOX_BUFFER = 1000;  // times the tolerance of the L1 solver
constexpr double EMPTY_COLUMN_SHARE = 1e-5;  // of the unknown's moles, put on the diagonal
constexpr double MAX_COMPONENT_LOSS = 0.99;  // of a solid-solution component, per step
constexpr double MAX_WATER_LOSS = 0.5;       // to the phases of a brine, per step
/// The L1 solver takes numbers below its tolerance for zero. The residual that a balance may keep
/// is a share of its total, which for a trace lies below that, so its row is enlarged until the
/// residual is this many times the tolerance; an equation keeps its solutions when it is scaled.
constexpr double RESOLVED_RESIDUAL = 10;

bool is_sorbent(UnknownType type) {
  return type >= UnknownType::exchanger && type <= UnknownType::surface_charge2;
}

/// Whether a phase reacts as itself, in both directions.
bool is_ordinary(const Unknown& phase) {
  return !phase.pure_phase->add_formula && !phase.dissolve_only;
}

bool stays_absent(const Unknown& phase) {
  return phase.moles <= 0 && phase.calculated > 0 && !phase.pure_phase->add_formula;
}

/// A phase that may only dissolve, is supersaturated and has nothing to win back.
bool stays_whole(const Unknown& phase) {
  return phase.dissolve_only && phase.calculated < 0 &&
         phase.moles >= phase.pure_phase->initial_moles;
}

bool takes_part(const Unknown& phase) {
  return phase.phase->in_model && !stays_absent(phase) && !stays_whole(phase);
}

bool carrier_is_gone(const Unknown& site) {
  const Unknown& carrier = *site.related_phase_unknown;
  return carrier.moles + carrier.set_aside_moles <= MIN_RELATED_SITES &&
         !carrier.pure_phase->add_formula;
}

/// Whether a row has a say in the scale of a column.
bool sets_scale(UnknownType column, UnknownType row) {
  switch (column) {
    case UnknownType::surface: return row != UnknownType::surface_charge;
    case UnknownType::surface_charge1: return row != UnknownType::surface_charge2;
    case UnknownType::mass_hydrogen:
      return row == UnknownType::mass_balance || row == UnknownType::mass_hydrogen ||
             row == UnknownType::mass_oxygen || is_sorbent(row);
    default: return true;
  }
}

void trace_entry(Messages& msg, int index, const Unknown& x, double value) {
  msg.report("%6d  %-12.12s %10.2e", index, x.description, value);
}

void dissolve_unstable_phases(System& sys) {
  Model& model = sys.model;
  for (const Unknown& x : model.x) {
    const double residual = model.residual[x.number];
    const bool unstable =
        x.type == UnknownType::pure_phase && residual > 0 && x.moles > 0 && is_ordinary(x);
    const bool unstable_gas = x.type == UnknownType::gas_moles && gas_is_unstable(sys, x, residual);
    model.delta[x.number] = unstable ? x.moles : unstable_gas ? -x.moles : 0;
  }
  if (sys.knobs.debug_model) {
    sys.msg.report("\nSolution vector for removing unstable phases:\n");
    for (const Unknown& x : model.x) {
      trace_entry(sys.msg, x.number, x, model.delta[x.number]);
      sys.msg.report("\n");
    }
  }
  sys.newton.remove_unstable_phases = false;
}

/// Takes out the equations that the Pitzer and SIT models solve outside this iteration.
void blank_brine_equations(System& sys) {
  Model& model = sys.model;
  const int n = model.count_unknowns();
  for (const Unknown& x : model.x) {
    const bool of_activity_model =
        x.type == UnknownType::water_activity || x.type == UnknownType::log_gamma;
    if (x.type == UnknownType::ionic_strength || (of_activity_model && !sys.brine.full_pitzer) ||
        (x.type == UnknownType::mass_hydrogen && pe_is_fixed(sys))) {
      std::fill_n(&model.at(x.number, 0), n + 1, 0.0);
      for (int row = 0; row < n; ++row) model.at(row, x.number) = 0;
    }
  }
}

class StepProblem {
 public:
  explicit StepProblem(System& sys)
      : sys_(sys),
        model_(sys.model),
        knobs_(sys.knobs),
        work_(sys.newton.step),
        n_(sys.model.count_unknowns()),
        jacobian_(sys.model.array.data()) {
    // An unknown has at most one equation and two bounds.
    const std::size_t max_rows = 3 * model_.x.size();
    if (work_.res.size() < max_rows) {
      work_.ineq_array.resize(max_rows * stride());
      work_.back_eq.resize(max_rows);
      work_.res.resize(max_rows);
      work_.row_scale.resize(max_rows);
    }
    work_.delta1.resize(n_);
    work_.normal.resize(n_);
    std::fill_n(work_.delta1.data(), n_, 0.0);
    std::fill_n(work_.normal.data(), n_, 1.0);
    work_.scaled.clear();
    array_ = work_.ineq_array.data();
    back_eq_ = work_.back_eq.data();
  }

  L1Status solve(SignConstraints signs) {
    choose_column_scales();
    if (model_.iterations >= knobs_.aqueous_only) add_optimised_rows(signs);
    const int k = rows_;
    add_equalities();
    const int l = rows_ - k;
    add_bounds();
    scale_columns();
    if (knobs_.debug_model) trace_problem(k, l);

    const L1Result result = cl1({.k = k,
                                 .l = l,
                                 .m = rows_ - k - l,
                                 .n = n_,
                                 .q = work_.ineq_array,
                                 .sign_constraints = true,
                                 .x = work_.delta1,
                                 .res = work_.res,
                                 .toler = knobs_.ineq_tol,
                                 .max_iter = rows_ + n_},
                                work_.l1);
    if (result.kode == L1Status::iteration_limit) {
      sys_.msg.fatal_msg("Too many iterations in Cl1. Should not have done this.");
    }
    for (int j = 0; j < n_; ++j) model_.delta[j] = work_.delta1[j] * work_.normal[j];
    if (result.kode != L1Status::optimal) nudge_unmet_balances();
    if (knobs_.debug_model) trace_solution(result);
    return result.kode;
  }

 private:
  std::size_t stride() const { return n_ + 2; }
  double* row(int index) { return array_ + index * stride(); }
  /// The row of the Newton matrix, with the residual last.
  double* equation(const Unknown& x) const {
    return jacobian_ + std::ptrdiff_t{x.number} * (n_ + 1);
  }

  void choose_column_scales() {
    for (const Unknown& x : model_.x) {
      double& scale = work_.normal[x.number];
      if (x.type == UnknownType::pure_phase || x.type == UnknownType::solid_solution) {
        scale = knobs_.pp_column_scale;
      } else if (const double size = column_size(x); size > 0 && size < knobs_.min_value) {
        scale = knobs_.min_value / size;
        if (knobs_.debug_model) {
          sys_.msg.report("Scaling column for %s, max= %e\n", x.description, size);
        }
      }
      if (scale != 1) work_.scaled.push_back(x.number);
    }
  }

  /// The magnitude that a column is scaled by, or 0 when it is not. An empty column is given a
  /// diagonal element.
  double column_size(const Unknown& x) {
    if (x.type > UnknownType::alkalinity && !is_sorbent(x.type) &&
        x.type != UnknownType::mass_hydrogen) {
      return 0;
    }
    double& diagonal = equation(x)[x.number];
    if (x.type == UnknownType::mass_hydrogen) {
      if (pe_is_fixed(sys_)) return 0;
      diagonal += MIN_HYDROGEN_DIAGONAL;
      if (std::abs(diagonal) < MIN_HYDROGEN_DIAGONAL) diagonal = MIN_HYDROGEN_DIAGONAL;
      return largest_entry(x);
    }
    const bool sites = x.type == UnknownType::exchanger || x.type == UnknownType::surface;
    if (sites && x.moles <= MIN_RELATED_SITES) return 0;
    if (std::abs(diagonal) >= knobs_.min_value) return 0;

    const double size = knobs_.diagonal_scale ? std::abs(diagonal) : largest_entry(x);
    if (size != 0) return size;
    diagonal = EMPTY_COLUMN_SHARE * x.moles;
    return std::abs(diagonal);
  }

  double largest_entry(const Unknown& column) {
    double largest = 0;
    const double* entry = jacobian_ + column.number;
    for (int i = 0; i < n_ && largest <= knobs_.min_value; ++i) {
      const double size = std::abs(entry[std::ptrdiff_t{i} * (n_ + 1)]);
      const Unknown& row = model_.x[i];
      // The equation of an absent phase is left out, and must not hide how small a trace is.
      if (size <= largest || (row.type == UnknownType::pure_phase && !takes_part(row))) continue;
      if (sets_scale(column.type, row.type)) largest = size;
    }
    return largest;
  }

  void scale_columns() {
    for (const int column : work_.scaled) {
      const double scale = work_.normal[column];
      double* entry = array_ + column;
      for (int i = 0; i < rows_; ++i, entry += stride()) *entry *= scale;
    }
  }

  double* new_row(const Unknown& x) {
    back_eq_[rows_] = x.number;
    work_.row_scale[rows_] = 1;
    return row(rows_++);
  }

  double* add_equation(const Unknown& x) {
    double* const entries = new_row(x);
    std::copy_n(equation(x), n_ + 1, entries);
    return entries;
  }

  /// coefficient * step of x <= limit
  void add_bound(const Unknown& x, double coefficient, double limit) {
    double* const entries = new_row(x);
    std::fill_n(entries, n_, 0.0);
    entries[x.number] = coefficient;
    entries[n_] = limit;
  }

  /// An inequality on what the reactants, as opposed to the solution, add to a balance.
  double* add_reactant_row(const Unknown& balance) {
    double* const entries = add_equation(balance);
    for (const Unknown& x : model_.x) {
      if (x.type <= UnknownType::mass_oxygen) entries[x.number] = 0;
    }
    return entries;
  }

  void remove_column(const Unknown& x) {
    double* entry = array_ + x.number;
    for (int i = 0; i < rows_; ++i, entry += stride()) *entry = 0;
  }

  bool is_optimised(const Unknown& x) const {
    switch (x.type) {
      case UnknownType::alkalinity:
      case UnknownType::phase_boundary: return true;
      case UnknownType::pure_phase: return !x.pure_phase->force_equality && takes_part(x);
      case UnknownType::gas_moles: return sys_.newton.gas_in;
      case UnknownType::solid_solution: return x.s_s_present;
      default: return false;
    }
  }

  void add_optimised_rows(SignConstraints signs) {
    for (const Unknown& x : model_.x) {
      if (!is_optimised(x)) continue;
      const bool phase = x.type == UnknownType::pure_phase;
      const bool never_supersaturated = phase ? is_ordinary(x) : x.type >= UnknownType::gas_moles;
      work_.res[rows_] = signs == SignConstraints::on && never_supersaturated ? 1 : 0;
      double* const entries = add_equation(x);
      if (phase && knobs_.pp_scale != 1) {
        for (int j = 0; j <= n_; ++j) entries[j] *= knobs_.pp_scale;
      }
    }
  }

  bool is_equality(const Unknown& x) const {
    switch (x.type) {
      case UnknownType::alkalinity:
      case UnknownType::phase_boundary:
      case UnknownType::gas_moles:
      case UnknownType::solid_solution: return false;
      case UnknownType::pure_phase: return x.pure_phase->force_equality;
      case UnknownType::mass_hydrogen: return !pe_is_fixed(sys_);
      case UnknownType::mass_oxygen: return !knobs_.mass_water_switch;
      case UnknownType::exchanger: return x.moles > MIN_RELATED_SITES;
      case UnknownType::surface:
        return x.related_phase_unknown ? !carrier_is_gone(x) : x.moles > MIN_RELATED_SITES;
      case UnknownType::surface_charge:
      case UnknownType::surface_charge1:
      case UnknownType::surface_charge2: return x.surface_charge->grams > MIN_RELATED_SITES;
      default: return true;
    }
  }

  void add_equalities() {
    for (const Unknown& x : model_.x) {
      if (!is_equality(x)) continue;
      double* const entries = add_equation(x);
      if (x.type == UnknownType::mass_hydrogen && knobs_.mass_water_switch) {
        const double* const oxygen = equation(*model_.mass_oxygen_unknown);
        for (int j = 0; j < n_; ++j) entries[j] -= 2 * oxygen[j];
      }
      if (x.type == UnknownType::mass_balance) resolve_trace(entries, x);
    }
  }

  /// Enlarges the row of a balance whose residual is too small for the L1 solver to see, but too
  /// large to be left.
  void resolve_trace(double* entries, const Unknown& x) {
    const double allowed = knobs_.convergence_tolerance * x.moles;
    const double resolved = RESOLVED_RESIDUAL * knobs_.ineq_tol;
    const double residual = std::abs(entries[n_]);
    if (!(allowed > 0 && residual > allowed && residual < resolved)) return;
    const double scale = resolved / allowed;
    for (int j = 0; j <= n_; ++j) entries[j] *= scale;
    work_.row_scale[rows_ - 1] = scale;
  }

  void add_bounds() {
    for (const Unknown& x : unknowns_from(model_, model_.pure_phase_unknown)) bound_phase(x);
    const Unknown* const water = model_.mass_oxygen_unknown;
    if (water && sys_.db.brine.active()) {
      add_reactant_row(*water)[n_] = MAX_WATER_LOSS * water->moles;
    }
    for (const Unknown& x : unknowns_from(model_, model_.pure_phase_unknown)) {
      if (!takes_part(x)) remove_column(x);
    }
    if (sys_.use.exchange.ptr || sys_.use.surface.ptr) remove_empty_sorbents();
    if (model_.gas_unknown) bound_gas(*model_.gas_unknown);
    for (const Unknown& x : unknowns_from(model_, model_.s_s_unknown)) bound_component(x);
    if (knobs_.negative_concentrations) {
      for (const Unknown& x : model_.x) {
        if (x.type == UnknownType::mass_balance && x.moles < 0) add_reactant_row(x);
      }
    }
    if (water && knobs_.mass_water_switch) remove_column(*water);
  }

  void bound_phase(const Unknown& x) {
    if (!takes_part(x)) return;
    if (x.moles > 0) {
      add_bound(x, 1, x.moles);
    } else {
      work_.delta1[x.number] = -1;  // it can only precipitate
    }
    if (x.dissolve_only) add_bound(x, -1, x.pure_phase->initial_moles - x.moles);
  }

  void bound_gas(const Unknown& x) {
    if (sys_.newton.gas_in) {
      add_bound(x, -1, x.moles);
    } else {
      remove_column(x);
    }
  }

  void bound_component(const Unknown& x) {
    if (x.phase->in_model && x.s_s_present) {
      add_bound(x, 1, MAX_COMPONENT_LOSS * x.moles - MIN_TOTAL);
    } else {
      remove_column(x);
    }
  }

  void remove_empty_sorbents() {
    const Unknown* site = nullptr;  // a charge follows the first site type of its surface
    for (const Unknown& x : model_.x) {
      if (x.type == UnknownType::surface) site = &x;
      if (is_sorbent(x.type) && is_empty_sorbent(x, site)) remove_column(x);
    }
  }

  bool is_empty_sorbent(const Unknown& x, const Unknown* site) const {
    if (x.type == UnknownType::exchanger) {
      const Exchange& exchange = *sys_.use.exchange.ptr;
      return (exchange.related_phases || exchange.related_rate) && x.moles <= 0;
    }
    const Unknown* const carrier = site->related_phase_unknown;
    if (x.type == UnknownType::surface) {
      return carrier ? carrier_is_gone(x) : x.moles <= MIN_RELATED_SITES;
    }
    return x.surface_charge->grams <= MIN_RELATED_SITES &&
           !(carrier && carrier->pure_phase->add_formula);
  }

  /// After a failed solve, a balance that got no step at least moves in the right direction.
  void nudge_unmet_balances() {
    for (int i = 0; i < rows_; ++i) {
      const int j = work_.back_eq[i];
      if (model_.x[j].type == UnknownType::mass_balance && model_.delta[j] == 0 &&
          std::abs(work_.res[i] / work_.row_scale[i]) > knobs_.ineq_tol) {
        model_.delta[j] = work_.res[i] > 0 ? 1 : -1;
      }
    }
  }

  void trace_problem(int k, int l) {
    sys_.msg.report("\nA and B arrays:\n\n");
    array_print(sys_.msg, work_.ineq_array, rows_, n_ + 1, n_ + 2);
    sys_.msg.report("k, l, m\t%d\t%d\t%d\n", k, l, rows_ - k - l);
  }

  void trace_solution(const L1Result& result) {
    Messages& msg = sys_.msg;
    msg.report("kode: %d\titer: %d\terror: %e\n", result.kode, result.iter, result.error);
    msg.report("\nsolution vector:\n");
    for (const Unknown& x : model_.x) {
      trace_entry(msg, x.number, x, model_.delta[x.number]);
      if (x.type == UnknownType::pure_phase) {
        msg.report("   -SI %10.2e   Moles %10.2e", x.calculated, x.moles);
        if (x.calculated < 0 || x.moles > 0) msg.report(" **");
      }
      msg.report("\n");
    }
    msg.report("\nresidual vector:\n");
    for (int i = 0; i < rows_; ++i) {
      trace_entry(msg, i, model_.x[work_.back_eq[i]], work_.res[i] / work_.row_scale[i]);
      msg.report("\n");
    }
  }

  System& sys_;
  Model& model_;
  const Knobs& knobs_;
  StepWork& work_;
  const int n_;
  double* const jacobian_;
  double* array_ = nullptr;  // the rows of the problem
  int* back_eq_ = nullptr;
  int rows_ = 0;
};

}  // namespace

L1Status ineq(System& sys, SignConstraints signs) {
  if (sys.newton.remove_unstable_phases) {
    dissolve_unstable_phases(sys);
    return L1Status::optimal;
  }
  if (sys.db.brine.active()) blank_brine_equations(sys);
  const L1Status outcome = StepProblem(sys).solve(signs);
  const Unknown* hydrogen = sys.model.mass_hydrogen_unknown;
  if (outcome == L1Status::optimal || !hydrogen || pe_is_fixed(sys)) return outcome;

  // Between two redox buffers no balance responds to the pe by as much as the tolerance, so a
  // surplus of electrons cannot be placed and the iteration would stall. A faint buffer takes it
  // up, and sends the pe toward the next real one.
  double& diagonal = sys.model.at(hydrogen->number, hydrogen->number);
  const ScopedValue buffered(diagonal, diagonal + FAINT_REDOX_BUFFER * sys.knobs.ineq_tol);
  return StepProblem(sys).solve(signs);
}

}  // namespace lumivo
