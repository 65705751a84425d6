/*
 * Checks the stiff integrator on equations with known solutions, and its refusals and failures by
 * status and message. A Problem bundles the equations, the state, the captured messages, the
 * linear solver and the integrator, which calls back into it for slopes and progress while run_to
 * advances the state. Tests may swap the slope, the domain or the solver between construction and
 * integration. The last part works on the History alone, comparing the polynomials before and
 * after a change of order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "numerics/stiff/dense_solver.h"
#include "numerics/stiff/integrator.h"
#include "support/capture.h"

namespace lumivo {
namespace {

using ::testing::HasSubstr;
using Values = std::vector<double>;
using Slope = std::function<void(double t, ConstVector y, Vector ydot)>;

/// An integration of equations that exist wherever `exists` says.
struct Problem : OdeSystem {
  // The integrator is created in the body, when all members already exist, because it receives
  // this object and its messages. Refused options leave it null, so a test that expects a refusal
  // has to check before calling run_to.
  Problem(Slope function, Values y0, const StiffOptions& options)
      : slope(std::move(function)), y(std::move(y0)) {
    msg.fileprint = true;
    integrator = StiffIntegrator::create(msg, *this, 0, y, options);
    if (integrator) integrator->attach(solver);
  }

  // False reports that the equations do not exist at this state, and ydot is then left unwritten.
  bool derivative(double t, ConstVector state, Vector ydot) override {
    if (!probe(t, state)) return false;
    slope(t, state, ydot);
    return true;
  }
  bool probe(double t, ConstVector state) override { return exists(t, state); }
  void reached(double t, double fraction) override { progress.push_back({t, fraction}); }

  // The state y is overwritten with the solution at t, so successive calls continue one
  // integration that began at t = 0.
  StiffStatus run_to(double t) { return integrator->integrate(t, y).status; }
  const StiffStatistics& statistics() const { return integrator->statistics(); }
  const std::string& diagnostics() { return out.text(OutputKind::integrator); }

  Slope slope;
  Values y;
  std::function<bool(double, ConstVector)> exists = [](double, ConstVector) { return true; };
  std::vector<std::array<double, 2>> progress;
  Messages msg;
  testing::Capture out{msg};
  // Declared before the integrator, so that it is destroyed after it and an attached solver lives
  // as long as its user.
  DenseSolver solver;
  std::unique_ptr<StiffIntegrator> integrator;
};

void decay(double, ConstVector y, Vector ydot) { ydot[0] = -y[0]; }

/// From (0, 1) the solution is (sin t, cos t).
void oscillator(double, ConstVector y, Vector ydot) {
  ydot[0] = y[1];
  ydot[1] = -y[0];
}

// The middle slope is taken last, from the other two, so that the three sum to zero and y[0] +
// y[1] + y[2] stays at 1. At (1, 0, 0) the slopes are -0.04, 0.04 and 0.
void robertson(double, ConstVector y, Vector ydot) {
  ydot[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
  ydot[2] = 3e7 * y[1] * y[1];
  ydot[1] = -ydot[0] - ydot[2];
}

// The single absolute tolerance serves systems of one or two equations alike; a system whose
// components differ widely in size gives one for each instead.
const Tolerances TIGHT{.relative = 1e-9, .absolute = {1e-11}};
const Tolerances LOOSE{.relative = 1e-6, .absolute = {1e-8}};

// Runs each test under the four pairings of formula and iteration.
class EveryMethod : public ::testing::TestWithParam<std::tuple<Multistep, Iteration>> {
 protected:
  static StiffOptions options(const Tolerances& tolerances) {
    // Functional iteration converges on the stiff equation only with steps of about a thousandth,
    // so reaching t = 5 takes thousands of them and needs a generous limit.
    return {.method = std::get<0>(GetParam()),
            .iteration = std::get<1>(GetParam()),
            .tolerances = tolerances,
            .max_steps = 100000};
  }
};

INSTANTIATE_TEST_SUITE_P(StiffIntegrator, EveryMethod,
                         ::testing::Combine(::testing::Values(Multistep::adams, Multistep::bdf),
                                            ::testing::Values(Iteration::functional,
                                                              Iteration::newton)));

TEST_P(EveryMethod, FollowsAnOscillatorInEitherDirection) {
  // With -1 the integration runs to negative times, where the same sine and cosine still hold.
  for (const double direction : {1, -1}) {
    Problem problem(oscillator, {0, 1}, options(TIGHT));
    for (const double t : {0.5 * direction, 4 * direction, 10 * direction}) {
      ASSERT_EQ(problem.run_to(t), StiffStatus::success);
      EXPECT_NEAR(problem.y[0], std::sin(t), 2e-7);
      EXPECT_NEAR(problem.y[1], std::cos(t), 2e-7);
    }
    // Order 5 is within reach of both formulas; a run stuck at low order would need far more steps
    // for this accuracy.
    EXPECT_GE(problem.statistics().last_order, 5);
    EXPECT_LT(problem.statistics().steps, 600);
  }
}

// Prothero and Robinson (1974): the solution is cos t + exp(-1000 t).
TEST_P(EveryMethod, SettlesOnTheSlowSolutionOfAStiffEquation) {
  const auto slope = [](double t, ConstVector y, Vector ydot) {
    ydot[0] = -1000 * (y[0] - std::cos(t)) - std::sin(t);
  };
  // The start is cos 0 + exp(0) = 2, off the slow solution. At t = 0.002 the transient is still
  // exp(-2), about 0.135, and by t = 1 it has vanished, so both phases are checked.
  Problem problem(slope, {2}, options(LOOSE));
  for (const double t : {0.002, 1.0, 5.0}) {
    ASSERT_EQ(problem.run_to(t), StiffStatus::success);
    EXPECT_NEAR(problem.y[0], std::cos(t) + std::exp(-1000 * t), 1e-5);
  }
}

// Robertson (1966), with the values at t = 40 of an implicit Radau integration.
TEST(StiffIntegrator, SolvesRobertsonsReactionsWithFewJacobians) {
  // Entries (2, 0) and (2, 2) are zero and not written, yet the loop reads them, so the matrix
  // must arrive zeroed. Row 1 comes last because it is minus the sum of the other two, as in the
  // slopes.
  const auto exact_jacobian = [](const NewtonPoint& point, DenseMatrix& jacobian) {
    jacobian(0, 0) = -0.04;
    jacobian(0, 1) = 1e4 * point.y[2];
    jacobian(0, 2) = 1e4 * point.y[1];
    jacobian(2, 1) = 6e7 * point.y[1];
    for (int j = 0; j < 3; ++j) jacobian(1, j) = -jacobian(0, j) - jacobian(2, j);
  };
  // The empty function leaves the solver to manage without a supplied Jacobian, and both ways must
  // meet the same bounds.
  for (const JacobianFunction& jacobian : {JacobianFunction(), JacobianFunction(exact_jacobian)}) {
    // The middle component stays near 1e-5, so it gets a much smaller absolute tolerance than the
    // others.
    Problem problem(robertson, {1, 0, 0}, {.tolerances = {1e-8, {1e-10, 1e-14, 1e-10}}});
    problem.solver.set_jacobian(jacobian);
    ASSERT_EQ(problem.run_to(40), StiffStatus::success);
    EXPECT_NEAR(problem.y[0], 0.7158270687, 2e-7);
    EXPECT_NEAR(problem.y[1], 9.185534765e-6, 1e-11);
    EXPECT_NEAR(problem.y[2], 0.2841637457, 2e-7);
    // A Jacobian is meant to serve many steps; one evaluated at every step would still give the
    // right solution but fail here.
    EXPECT_LT(problem.solver.jacobian_evaluations(), problem.statistics().steps / 10);
  }
}

// Problem B5 of Enright, Hull and Lindberg (1975), whose eigenvalues -10 +- 100i lie where the
// higher orders are unstable.
TEST(StiffIntegrator, LowersTheOrderAtTheEdgeOfStability) {
  const auto slope = [](double, ConstVector y, Vector ydot) {
    ydot[0] = -10 * y[0] + 100 * y[1];
    ydot[1] = -100 * y[0] - 10 * y[1];
    const std::array rates = {4.0, 1.0, 0.5, 0.1};
    // Four independent decays follow the oscillating pair. The slowest, at rate 0.1, is y[5],
    // which at t = 20 is exp(-2).
    for (std::size_t i = 0; i < rates.size(); ++i) ydot[i + 2] = -rates[i] * y[i + 2];
  };
  StiffOptions options{.tolerances = {0, {1e-4}}, .max_steps = 10000};
  Problem blind(slope, Values(6, 1), options);
  // Set between the two constructions, so the problems differ in this option alone.
  options.detect_stability_limit = true;
  Problem watchful(slope, Values(6, 1), options);
  ASSERT_EQ(blind.run_to(20), StiffStatus::success);
  ASSERT_EQ(watchful.run_to(20), StiffStatus::success);

  EXPECT_NEAR(watchful.y[5], std::exp(-2), 1e-3);
  EXPECT_GT(watchful.statistics().stability_reductions, 0);
  EXPECT_LT(watchful.statistics().steps, blind.statistics().steps / 3);
}

TEST(StiffIntegrator, InterpolatesWithinTheLastStepOnly) {
  Problem problem(oscillator, {0, 1}, {.tolerances = TIGHT});
  ASSERT_EQ(problem.run_to(1), StiffStatus::success);
  // Progress is reported at the start with fraction 0 and at the target with fraction 1.
  EXPECT_EQ(problem.progress.front(), (std::array{0.0, 0.0}));
  EXPECT_EQ(problem.progress.back(), (std::array{1.0, 1.0}));

  Values derivative(2);
  // The second derivative of sin t is -sin t. Differentiating the interpolant costs accuracy,
  // hence the wider tolerance than for the solution itself.
  ASSERT_EQ(problem.integrator->interpolate(1, 2, derivative), InterpolationStatus::ok);
  EXPECT_NEAR(derivative[0], -std::sin(1), 1e-5);
  EXPECT_EQ(problem.integrator->interpolate(1, 6, derivative), InterpolationStatus::bad_derivative);

  const StiffStatistics before = problem.statistics();
  // The midpoint of the last step is covered by the history, so the next call interpolates and the
  // step count stays put. The time 0.1 lies before that step, out of reach, and is refused.
  const double inside = before.time - before.last_step / 2;
  ASSERT_EQ(problem.run_to(inside), StiffStatus::success);
  EXPECT_NEAR(problem.y[0], std::sin(inside), 1e-7);
  EXPECT_EQ(problem.statistics().steps, before.steps);
  EXPECT_EQ(problem.run_to(0.1), StiffStatus::illegal_input);
  EXPECT_THAT(problem.diagnostics(), HasSubstr("Trouble interpolating at tout = 0.1."));
}

TEST(StiffIntegrator, KeepsToItsLimitsStepByStep) {
  Problem problem(decay, {1},
                  {.tolerances = LOOSE, .max_order = 2, .first_step = 1e-4, .max_step = 0.01});
  // In one_step mode the call returns after a single step instead of going on to the target, which
  // shows the requested first step unchanged.
  EXPECT_EQ(problem.integrator->integrate(1, problem.y, StiffTask::one_step).t, 1e-4);
  for (double t = 1e-4; t < 1;) {
    const StiffResult result = problem.integrator->integrate(1, problem.y, StiffTask::one_step);
    ASSERT_EQ(result.status, StiffStatus::success);
    // The slack above 0.01 allows for rounding in the difference of two times.
    ASSERT_LE(result.t - t, 0.0100001);
    ASSERT_LE(problem.statistics().last_order, 2);
    // The error weight is 1e-6 * |y| + 1e-8, at most 1.01e-6 as y decays from 1.
    ASSERT_LE(std::abs(problem.integrator->local_error()[0]), 1.01e-6);
    t = result.t;
    ASSERT_NEAR(problem.y[0], std::exp(-t), 1e-4);
  }
  // Steps of at most 0.01 make a hundred calls or more, yet progress is reported only once.
  EXPECT_EQ(problem.progress.size(), 1U);
}

TEST(StiffIntegrator, StartsAfreshFromTheLastGoodState) {
  StiffOptions options{.tolerances = LOOSE, .max_order = 3, .max_steps = 20};
  Problem problem(decay, {1}, options);
  StiffIntegrator& integrator = *problem.integrator;
  // Twenty steps are too few to reach t = 3, so the run stops with a checkpoint part of the way
  // along.
  ASSERT_EQ(problem.run_to(3), StiffStatus::step_limit);
  const Checkpoint& good = integrator.last_good();
  EXPECT_GT(good.t, integrator.previous_good().t);
  EXPECT_NEAR(good.y[0], std::exp(-good.t), 1e-5);

  // Zero lifts the limit of 20 rather than forbidding steps, as the run below then reaches t = 3.
  options.max_steps = 0;
  // The starting state is the integrator's own checkpoint, so a restart must take it in before
  // overwriting its history.
  ASSERT_TRUE(integrator.reinit(problem, good.t, good.y, options));
  ASSERT_EQ(problem.run_to(3), StiffStatus::success);
  EXPECT_NEAR(problem.y[0], std::exp(-3), 1e-5);

  // The integrator was created for order 3, and a restart may not ask for more.
  options.max_order = 4;
  EXPECT_FALSE(integrator.reinit(problem, 0, problem.y, options));
  EXPECT_THAT(problem.diagnostics(), HasSubstr("increase maximum method order from 3 to 4."));
}

// An integrator keeps its storage from one problem to the next, and nothing else.
TEST(StiffIntegrator, RestartedOnAnotherProblemGoesAsANewOneWould) {
  const StiffOptions stiff{.tolerances = {1e-8, {1e-10, 1e-14, 1e-10}}};
  const StiffOptions loose{.tolerances = LOOSE, .max_order = 3};
  Problem reused(robertson, {1, 0, 0}, stiff);
  ASSERT_EQ(reused.run_to(40), StiffStatus::success);

  const auto solve_again = [&](Slope slope, const Values& y0, const StiffOptions& options) {
    Problem fresh(slope, y0, options);
    ASSERT_EQ(fresh.run_to(10), StiffStatus::success);
    reused.slope = slope;
    reused.y = y0;
    ASSERT_TRUE(reused.integrator->reinit(reused, 0, reused.y, options));
    // The number of equations goes from 3 to 2 and back, so the solver is attached again to be set
    // up for the new size.
    reused.integrator->attach(reused.solver);
    ASSERT_EQ(reused.run_to(10), StiffStatus::success);
    // Equality is exact on purpose: a leftover from the earlier problem that shifted even the last
    // bit or one evaluation would show.
    EXPECT_EQ(reused.y, fresh.y);
    EXPECT_EQ(reused.statistics().steps, fresh.statistics().steps);
    EXPECT_EQ(reused.statistics().evaluations, fresh.statistics().evaluations);
    EXPECT_EQ(reused.integrator->last_good().y, fresh.integrator->last_good().y);
  };
  solve_again(oscillator, {0, 1}, loose);
  // Returning from max_order 3 to the first options is allowed, because the integrator was created
  // with them.
  solve_again(robertson, {1, 0, 0}, stiff);
}

TEST(StiffIntegrator, CheckpointIsAnAcceptedStateWhenAttemptsFail) {
  // The slope jumps at t = 1, so an attempt across it ends far from the solution.
  const auto slope = [](double t, ConstVector, Vector ydot) { ydot[0] = t < 1 ? 1 : 1e6; };
  // Up to t = 1 the solution is y = t. Attempts across the jump fail the error test, and steps
  // cannot shrink below 0.01 to creep up to it, so the last accepted time lies just short of 1.
  Problem problem(slope, {0}, {.tolerances = LOOSE, .min_step = 0.01});
  EXPECT_EQ(problem.run_to(2), StiffStatus::error_test_failed);
  EXPECT_THAT(problem.out.warnings(), HasSubstr("the error test\nfailed repeatedly"));
  const Checkpoint& good = problem.integrator->last_good();
  EXPECT_GT(good.t, 0.98);
  // A state left over from a failed attempt would contain part of the 1e6 slope and be far from t.
  EXPECT_NEAR(good.y[0], good.t, 1e-9);
}

TEST(StiffIntegrator, GivesUpWhereTheEquationsEnd) {
  Problem problem(decay, {1}, {.tolerances = LOOSE});
  // Only the starting point exists, so every attempted step fails. After 10 convergence failures
  // the integrator gives up, and y must still hold its initial value.
  problem.exists = [](double t, ConstVector) { return t == 0; };
  EXPECT_EQ(problem.run_to(1), StiffStatus::corrector_failed);
  EXPECT_EQ(problem.statistics().convergence_failures, 10);
  EXPECT_EQ(problem.y[0], 1);
  EXPECT_THAT(problem.out.warnings(), HasSubstr("the corrector\nconvergence failed repeatedly"));
}

TEST(StiffIntegrator, ReportsALinearSolverThatFails) {
  struct Broken : LinearSolver {
    bool init(std::size_t) override { return true; }
    LinearResult setup(const NewtonPoint&, SetupReason, bool&) override { return of_setup; }
    // Solving always fails, so the outcome depends on what setup returned: after ok the solve is
    // reached and reported, a recoverable setup is retried until the corrector gives up, and an
    // unrecoverable one ends the run directly.
    LinearResult solve(const NewtonPoint&, Vector) override { return LinearResult::unrecoverable; }
    LinearResult of_setup = LinearResult::ok;
  } solver;
  for (const auto& [of_setup, status] :
       {std::pair(LinearResult::ok, StiffStatus::solve_failed),
        std::pair(LinearResult::recoverable, StiffStatus::corrector_failed),
        std::pair(LinearResult::unrecoverable, StiffStatus::setup_failed)}) {
    Problem problem(decay, {1}, {.tolerances = LOOSE});
    solver.of_setup = of_setup;
    // Takes the place of the dense solver attached when the problem was constructed.
    problem.integrator->attach(solver);
    EXPECT_EQ(problem.run_to(1), status);
    EXPECT_EQ(problem.msg.count_warnings, 1);
  }
}

TEST(StiffIntegrator, ExplainsWhatItRefuses) {
  struct Case {
    StiffOptions options;
    double tout;
    const char* text;
  };
  // Each row breaks one rule. With both tolerances 0 the error weight is 0 * 1 + 0 = 0, a divisor
  // that cannot be used; and 1e-20 asks for less error than the rounding of y = 1, about 1e-16.
  const Case cases[] = {
      {{.tolerances = {-1, {1}}}, 1, "*reltol=-1 < 0 illegal"},
      {{.tolerances = {0, {-1}}}, 1, "Some abstol component < 0.0 illegal"},
      {{.tolerances = {0, {0}}}, 1, "Some initial ewt component = 0.0 illegal"},
      {{.tolerances = LOOSE}, 0, "tout=0 too close to t0=0"},
      {{.tolerances = LOOSE, .first_step = -1}, 1, "h0=-1 and tout-t0=1 inconsistent"},
      {{.tolerances = LOOSE, .min_step = 2, .max_step = 1}, 1, "Inconsistent step size limits"},
      {{.tolerances = {0, {1e-20}}}, 1, "too much accuracy requested"},
  };
  for (const Case& each : cases) {
    Problem problem(decay, {1}, each.options);
    // Some options are refused at creation and others only at the first integration. Testing for
    // null first keeps run_to from using an integrator that does not exist.
    EXPECT_TRUE(!problem.integrator || problem.run_to(each.tout) != StiffStatus::success);
    EXPECT_THAT(problem.diagnostics(), HasSubstr(each.text));
  }
}

/// A history of order 5 after uneven steps, with arbitrary terms.
History uneven_history(Multistep method) {
  // Room for order 6, one above the order reached, lets the test raise the order once more.
  History history(0, Values{1}, 6);
  history.start(Values{2}, 0.1);
  for (const double ratio : {1.5, 0.7, 2.0, 1.2, 0.6}) {
    // The order rises before the first four steps, from 1 to 5, and the fifth step keeps it.
    if (history.order() < 5) history.raise_order(method, Values{0.3});
    history.rescale(ratio);
    history.predict();
    // Order 5 takes six coefficients, one for each term of the polynomial.
    history.correct({1, 0.9, -0.8, 0.7, 0.6, -0.5}, Values{ratio});
  }
  return history;
}

TEST(History, ChangeOfOrderKeepsWhatTheFormulaRestsOn) {
  for (const Multistep method : {Multistep::adams, Multistep::bdf}) {
    const History before = uneven_history(method);
    History lower = before;
    lower.lower_order(method);
    History higher = before;
    higher.raise_order(method, Values{0.4});

    // Adams formulas rest on past slopes and BDF on past values, so the first derivative is
    // compared for one and the value itself for the other.
    const int derivative = method == Multistep::adams ? 1 : 0;
    double t = before.time();
    // Walks back from the current time over the points that the lower order still uses, four after
    // a drop from 5. The increment inside past_step moves age on only after the step of that age
    // has been subtracted.
    for (int age = 1; age <= lower.order(); t -= before.past_step(age++)) {
      Values expected(1);
      Values value(1);
      before.evaluate(t, derivative, expected);
      for (const History* changed : {&lower, &higher}) {
        changed->evaluate(t, derivative, value);
        EXPECT_NEAR(value[0], expected[0], 1e-9) << "point " << age;
      }
    }
  }
}

}  // namespace
}  // namespace lumivo
