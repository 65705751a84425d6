#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include "numerics/cl1.h"
#include "numerics/romberg.h"
#include "solver/debye_huckel.h"
#include "store/sorbents.h"
#include "util/numbers.h"

namespace lumivo {

struct Species;

/// The parameters of the ion-association activity models at one temperature.
struct ActivityConstants {
  double tc = std::numeric_limits<double>::quiet_NaN();
  int db_revision = -1;
  DebyeHuckel water;
  DebyeHuckel llnl;  // from the tables of the B-dot model
  double bdot = 0;
  double co2_g = 0;  // ln gamma of CO2 is g mu - h mu / (mu + 1)
  double co2_h = 0;
};

/// The storage of the L1 problem of a Newton step.
struct StepWork {
  std::vector<double> ineq_array;
  std::vector<int> back_eq;  // the unknown that each row belongs to
  std::vector<double> res;
  std::vector<double> row_scale;  // of each row, by which its residual in `res` is multiplied
  std::vector<double> delta1;     // the step in scaled columns
  std::vector<double> normal;     // the scale of each column
  std::vector<int> scaled;        // the columns whose scale is not 1
  L1Workspace l1;
};

/// The solutes of one ionic charge.
struct ChargeGroup {
  double z = 0;
  double moles = 0;
  double eq = 0;  // weighted by the enrichment in a diffuse layer
};

/// The storage of the integration of an explicit diffuse layer.
struct LayerWork {
  std::vector<DiffuseLayerG> excesses;  // of every charge of a surface
  std::vector<double> charges;          // that are integrated
  std::vector<int> groups;              // of those in `NewtonWork::charge_group`, or -1
  std::vector<double> enrichment;       // x^z - 1 of each charge group at one point
  std::vector<std::size_t> positions;   // of those in `excesses`
  std::vector<double> integrals;        // of each of them, from the solution to the surface
  std::vector<double> part;             // of each over one part of the range
  std::vector<int> stages;              // of every integral of the range
  std::vector<int> slope_stages;        // of the integral over a small potential
  RombergWork romberg;
};

/// A function of a number that seldom changes, evaluated again only when the number does.
template <double (*function)(double)>
class Remembered {
 public:
  double operator()(double number) {
    if (number != number_) {
      number_ = number;
      value_ = function(number);
    }
    return value_;
  }

 private:
  double number_ = std::numeric_limits<double>::quiet_NaN();
  double value_ = 0;
};

inline double natural_log(double number) { return std::log(number); }
using RememberedLog = Remembered<natural_log>;
using RememberedPower10 = Remembered<exp_10>;

/// What the Newton iteration keeps between its steps, and scratch that it keeps between solves.
struct NewtonWork {
  bool stop_program = false;
  bool remove_unstable_phases = false;  // set by `check_residuals`, cleared by `ineq`
  bool gas_in = false;
  bool calculating_deriv = false;
  bool hold_back_specks = false;  // no solid solution forms again from a speck
  double step_size_now = 0;
  double pe_step_size_now = 0;
  // Their natural logarithms, which bound the steps of log activities.
  RememberedLog log_step_size;
  RememberedLog log_pe_step_size;
  // The activity of water from its logarithm, which only a step changes.
  RememberedPower10 water_activity;

  int g_iterations = 0;  // passes of the last diffuse-layer calculation
  std::vector<ChargeGroup> charge_group;
  LayerWork layer;

  ActivityConstants activity;
  StepWork step;
  std::vector<double> base_residual;        // of the difference quotients
  std::vector<Species*> rewritten_species;  // of the masters that are not solved for
  int rewritten_revision = -1;
};

}  // namespace lumivo
