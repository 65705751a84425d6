/*
 * Keeps the solution as scaled derivatives and moves, corrects, rescales and evaluates that
 * polynomial in place. A step is a prediction followed by either a correction or a retraction. The
 * correction also records the step length, and the changes of order rely on those lengths to
 * account for uneven spacing.
 */
#include "numerics/stiff/history.h"

#include <algorithm>

#include "numerics/powers.h"

namespace lumivo {

void History::reset(double t0, ConstVector y0, int max_order) {
  size_ = y0.size();
  max_order_ = max_order;
  order_ = 1;
  time_ = t0;
  time_before_prediction_ = t0;
  step_ = 0;
  past_steps_ = {};
  terms_.assign(size_ * (max_order + 1), 0);
  std::ranges::copy(y0, terms_.begin());
}

void History::start(ConstVector slope, double step) {
  order_ = 1;
  step_ = step;
  vector_scale(step, slope, writable(1));
}

void History::rescale(double ratio) {
  double factor = 1;
  // Term j carries step^j, so halving the step multiplies term 2 by 0.25.
  for (int j = 1; j <= order_; ++j) {
    factor *= ratio;
    vector_scale(factor, term(j), writable(j));
  }
  step_ *= ratio;
}

void History::add_to_term(int j, double factor, ConstVector x) {
  vector_linear_sum(1, term(j), factor, x, writable(j));
}

// Horner's scheme for moving the origin of a polynomial by one.
void History::shift(double direction) {
  // At order 2 and direction 1, terms a, b, c become a + b + c, b + 2c, c; direction -1 undoes
  // this up to rounding.
  for (int k = 1; k <= order_; ++k) {
    for (int j = order_; j >= k; --j) add_to_term(j - 1, direction, term(j));
  }
}

void History::predict() {
  // Saved because subtracting the step again might not give back the same time.
  time_before_prediction_ = time_;
  time_ += step_;
  shift(1);
}

void History::retract() {
  time_ = time_before_prediction_;
  shift(-1);
}

void History::correct(const Polynomial& weights, ConstVector correction) {
  for (int j = 0; j <= order_; ++j) add_to_term(j, weights[j], correction);
  std::shift_right(past_steps_.begin(), past_steps_.end(), 1);
  past_steps_[0] = step_;
}

Polynomial History::vanishing_at_past_points(int count) const {
  Polynomial p{0, 1};
  double elapsed = 0;
  for (int age = 1; age <= count; ++age) {
    elapsed += past_step(age);
    const double distance = elapsed / step_;
    // Multiplies p by (x + distance), from the top down because p[i - 1] must still be the old
    // one. Two even steps give x(x + 1)(x + 2), or 2x + 3x^2 + x^3.
    for (int i = age + 1; i >= 1; --i) p[i] = p[i] * distance + p[i - 1];
  }
  return p;
}

// A change of order adds a multiple of a monic polynomial that leaves alone what the formula rests
// on: the past values and the present slope under BDF, the present value and past slopes under
// Adams.
void History::lower_order(Multistep method) {
  const Polynomial p = vanishing_at_past_points(order_ - 2);
  for (int j = 2; j < order_; ++j) {
    // At order 3 with even steps p is x + x^2, so term 2 loses 1 times term 3 under BDF and 1.5
    // times under Adams.
    const double coefficient = method == Multistep::bdf ? p[j - 1] : order_ * p[j - 1] / j;
    add_to_term(j, -coefficient, term(order_));
  }
  --order_;
}

void History::raise_order(Multistep method, ConstVector correction) {
  // The storage ends at term max_order_, so the order must be below that on entry.
  const int top = order_ + 1;
  if (method == Multistep::adams) {
    vector_const(0, writable(top));
  } else {
    double defect = 0;  // of the actual spacing against an even one
    double product = 1;
    double elapsed = step_;
    for (int age = 2; age <= order_; ++age) {
      elapsed += past_step(age);
      const double distance = elapsed / step_;
      product *= distance;
      // Even steps make this 0, and the new term with it. At order 2, with the step before half as
      // long, distance is 1.5 and the defect -1/6.
      defect += 1.0 / age - 1 / distance;
    }
    vector_scale(defect / product, correction, writable(top));
    const Polynomial p = vanishing_at_past_points(order_ - 1);
    for (int j = 2; j < top; ++j) add_to_term(j, p[j - 1], term(top));
  }
  order_ = top;
}

void History::evaluate(double t, int k, Vector result) const {
  // The comparison also avoids 0 / 0 while no step has been set.
  const double s = t == time_ ? 0 : (t - time_) / step_;
  vector_const(0, result);
  for (int j = order_; j >= k; --j) {
    double falling_factorial = 1;
    // Differentiating s^j k times leaves this factor: for k = 1 and order 2 the sum is term 1 + 2
    // s term 2, then divided by the step.
    for (int i = j; i > j - k; --i) falling_factorial *= i;
    vector_linear_sum(falling_factorial, term(j), s, result, result);
  }
  if (k > 0) vector_scale(power_int(step_, -k), result, result);
}

}  // namespace lumivo
