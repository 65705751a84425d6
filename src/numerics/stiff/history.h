#pragma once

#include <array>
#include <vector>

#include "numerics/stiff/problem.h"

namespace lumivo {

/// Coefficients by rising power.
using Polynomial = std::array<double, MAX_ADAMS_ORDER + 2>;

/// The solution near the current time as a polynomial in (t - time) / step (Nordsieck 1962): term j
/// is step^j / j! times the j-th derivative.
class History {
 public:
  History(double t0, ConstVector y0, int max_order) { reset(t0, y0, max_order); }

  /// Starts afresh at y0, keeping the storage when it is large enough.
  void reset(double t0, ConstVector y0, int max_order);

  int order() const { return order_; }
  int max_order() const { return max_order_; }
  double time() const { return time_; }
  double step() const { return step_; }
  /// The length of an earlier step; 1 is the last one taken.
  double past_step(int age) const { return past_steps_[age - 1]; }
  ConstVector term(int j) const { return ConstVector(terms_).subspan(j * size_, size_); }

  /// Makes it the straight line of that slope, for a step of that length.
  void start(ConstVector slope, double step);
  void rescale(double ratio);

  /// Moves one step ahead by extrapolation.
  void predict();
  /// Takes the prediction back.
  void retract();
  /// Completes the predicted step by adding a correction, spread over the terms by `weights`.
  void correct(const Polynomial& weights, ConstVector correction);

  /// `correction` is that of the last step.
  void raise_order(Multistep method, ConstVector correction);
  void lower_order(Multistep method);

  /// The k-th derivative at a time.
  void evaluate(double t, int k, Vector result) const;

 private:
  Vector writable(int j) { return Vector(terms_).subspan(j * size_, size_); }
  void add_to_term(int j, double factor, ConstVector x);
  void shift(double direction);
  /// Has a root at 0 and at each of the last `count` points before it.
  Polynomial vanishing_at_past_points(int count) const;

  std::size_t size_ = 0;
  int max_order_ = 0;
  int order_ = 1;
  double time_ = 0;
  double time_before_prediction_ = 0;
  double step_ = 0;
  std::array<double, MAX_ADAMS_ORDER + 1> past_steps_{};
  std::vector<double> terms_;
};

}  // namespace lumivo
