/*
 * Checks the Newton matrix, built analytically or by forward differences, against central
 * differences of the residuals. check_jacobians runs a problem with a hook on calculate_values;
 * once a calculation in the wanted state has iterated, expect_derivatives builds the matrix and
 * moves one unknown at a time. The moves act on the live system of the running solver, so each one
 * has to be undone before the next.
 */
#include <cmath>

#include "solver/newton_steps.h"
#include "support/test_run.h"
#include "util/scoped_value.h"

namespace lumivo::testing {
namespace {

void evaluate_residuals(System& sys) {
  gammas(sys, sys.model.mu_x);
  molalities(sys, Overflow::allow);
  mb_sums(sys.model);
  residuals(sys);
}

/// The residuals after one unknown has taken a Newton step.
std::vector<double> residuals_after(System& sys, const Unknown& x, double step) {
  // The flag holds for this scope, so that reset takes the tiny step as given, and the old value
  // comes back on return.
  const ScopedValue unlimited(sys.newton.calculating_deriv, true);
  std::ranges::fill(sys.model.delta, 0.0);
  sys.model.delta[x.number] = step;
  reset(sys);
  evaluate_residuals(sys);
  return sys.model.residual;
}

// Ionic strength and amounts in moles are moved by a share of their own value, the rest by 1e-4
// outright. A phase of 0.1 mol moves by 1e-5 mol. The amount must not be zero, because the step is
// a divisor later.
double small_step(const Model& model, const Unknown& x) {
  constexpr double SHARE = 1e-4;
  switch (x.type) {
    case UnknownType::ionic_strength: return SHARE * model.mu_x;
    case UnknownType::pure_phase:
    case UnknownType::gas_moles:
    case UnknownType::solid_solution: return SHARE * x.moles;
    default: return SHARE;
  }
}

bool takes_part(const System& sys, const Unknown& x) {
  return x.type != UnknownType::gas_moles || sys.newton.gas_in;
}

/// Compares the Newton matrix that `build` makes with central differences.
void expect_derivatives(System& sys, void (*build)(System&), double tolerance) {
  Model& model = sys.model;
  evaluate_residuals(sys);
  evaluate_residuals(sys);  // the derivatives of the activity coefficients lag one evaluation
  build(sys);
  const std::vector<double> matrix = model.array;
  for (const Unknown& x : model.x) {
    if (!takes_part(sys, x)) continue;
    // An analysis finds the activity of water by substitution.
    if (x.type == UnknownType::water_activity && !sys.progress.reacting()) continue;
    const double step = small_step(model, x);
    const std::vector<double> above = residuals_after(sys, x, step);
    // The system already stands at +step, so moving by -2 * step lands it at -step.
    const std::vector<double> below = residuals_after(sys, x, -2 * step);
    // Called for its effect alone: it brings the unknown back to where it started.
    residuals_after(sys, x, step);
    for (const Unknown& equation : model.x) {
      if (!takes_part(sys, equation)) continue;
      const int row = equation.number;
      // The matrix holds the negated derivative, hence below minus above. A residual of -2x gives
      // (2h + 2h) / 2h = 2.
      const double expected = (below[row] - above[row]) / (2 * step);
      // Estimates the rounding error of the quotient. With 1 mol and a step of 1e-4 it is 2e-11,
      // which at a tolerance of 1e-4 allows an absolute error of 2e-10.
      const double rounding = 1e-15 * (1 + std::abs(equation.moles)) / step;
      // A row is one longer than the number of unknowns, so the stride is size + 1.
      EXPECT_NEAR(matrix[row * (model.x.size() + 1) + x.number], expected,
                  tolerance * (std::abs(expected) + 1e5 * rounding))
          << equation.description.str() << " by " << x.description.str();
    }
  }
}

/// Checks the Jacobian of each solved calculation in one state.
void check_jacobians(const std::string& problem, State state, void (*build)(System&),
                     double tolerance, const std::string& database = "waters.txt") {
  SCOPED_TRACE(problem);
  TestRun run(database);
  int checked = 0;
  run.hooks.calculate_values = [&] {
    if (run.progress.state != state || run.model.iterations <= 0) return;
    expect_derivatives(run, build, tolerance);
    ++checked;
  };
  run.simulate(problem);
  // Without this a hook that never met its conditions would let the test pass unchecked.
  EXPECT_GT(checked, 0);
}

const std::string WATER = R"(
SOLUTION 1
  temp 40
  pH 7.4
  pe -3
  -water 0.7
  Na 60
  Ca 4
  Zn 0.05
  Fe 0.02
  Cl 60 charge
  C(4) 5
  S(6) 3
  S(-2) 0.5
)";

const std::string SURFACE = "SURFACE\nHfo_wOH 2e-3 600 1\nHfo_sOH 5e-5\n-equilibrate 1\n";

const std::string REACTANTS[] = {
    "EQUILIBRIUM_PHASES\nGypsum 0 1\nCalcite 0 1\nCO2(g) -1.5 1",
    "EXCHANGE_SPECIES\nCa+2 + 2X- = CaX2\n-log_k 0.8\n-gamma 5 0.165\n"
    "EXCHANGE\nX 0.1\n-equilibrate 1",
    SURFACE,
    SURFACE + "-no_edl",
    SURFACE + "-diffuse_layer 1e-8",
    "GAS_PHASE\n-fixed_pressure\nCO2(g) 0.3\nN2(g) 0.7",
    "GAS_PHASE\n-fixed_volume\nCO2(g) 0.3\nN2(g) 0.7",
};

TEST(Jacobian, IsExactForAnAnalysis) {
  check_jacobians(WATER, State::initial_solution, jacobian_sums, 1e-4);
  check_jacobians("SOLUTION\npH 8\nNa 9\nAlkalinity 4\nCa 1 Calcite\nS(6) 2 charge",
                  State::initial_solution, jacobian_sums, 1e-4);
}

TEST(Jacobian, IsExactForEachReactant) {
  for (const std::string& reactant : REACTANTS) {
    check_jacobians(WATER + reactant, State::reaction, jacobian_sums, 1e-4);
  }
}

TEST(Jacobian, IsExactForSolidSolutions) {
  for (const char* members :
       {"-comp Aragonite 0.1\n-comp Strontianite 0.05\n-comp Siderite 0.02",
        "-comp1 Aragonite 0.1\n-comp2 Strontianite 0.05\n-Gugg_nondim 0.8 0.4"}) {
    check_jacobians(WATER + "SOLID_SOLUTIONS\nCarbonate\n" + members, State::reaction,
                    jacobian_sums, 1e-4);
  }
}

TEST(Jacobian, ByForwardDifferencesIsClose) {
  for (const std::string& reactant : REACTANTS) {
    // Forward differences have an error of first order in the step, so the tolerance is a hundred
    // times wider than for the analytic matrix.
    check_jacobians(WATER + reactant, State::reaction, numerical_jacobian, 1e-2);
  }
}

}  // namespace
}  // namespace lumivo::testing
