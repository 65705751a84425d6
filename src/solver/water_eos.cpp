/*
 * Finds the density of water at a temperature and, from it, the dielectric constant and the
 * Debye-Huckel slope. `DW` first chooses the pressure, then solves for the density at which the
 * base function, the polynomial and the local terms add up to that pressure. Every part returns
 * its derivative by density as well, since the Newton iteration relies on it. The state from `DW`
 * then goes to `osmotic_slope`, which calls `DC` with its pressure in atm.
 */
#include "solver/water_eos.h"

#include <algorithm>
#include <array>
#include <cmath>

// The equation of state is in K, g/cm3 and MPa.
namespace lumivo {
namespace {

constexpr double TZ = 647.073;
constexpr double R_WATER = 0.461522;  // J/(g K)
constexpr double ATM_PER_MPA = 9.869232667;
constexpr double BAR_PER_ATM = 1.01325;
constexpr double MIN_DENSITY = 1e-8;
constexpr double MAX_DENSITY = 1.9;

/// g (Tz/T)^(l - 1) (1 - exp(-rho))^k
struct PolynomialTerm {
  double g;
  int k;
  int l;
};

// `MAX_K` and `MAX_L` size the arrays in `polynomial_pressure`, so a term beyond them would write
// or read out of bounds. The order of terms is free, and a power without a term, such as k = 7,
// keeps a coefficient of zero.
constexpr int MAX_K = 8;
constexpr int MAX_L = 7;
constexpr std::array<PolynomialTerm, 36> POLYNOMIAL_TERMS = {{
    {-530.62968529023, 0, 2}, {2274.4901424408, 0, 3},  {787.79333020687, 0, 5},
    {-69.830527374994, 0, 7}, {17863.832875422, 1, 2},  {-39514.731563338, 1, 3},
    {33803.884280753, 1, 5},  {-13855.050202703, 1, 7}, {-256374.3661326, 2, 2},
    {482125.75981415, 2, 3},  {-341830.1696966, 2, 5},  {122231.56417448, 2, 7},
    {1179743.3655832, 3, 2},  {-2173481.0110373, 3, 3}, {1082995.216862, 3, 5},
    {-254419.98064049, 3, 7}, {-3137777.4947767, 4, 2}, {5291191.0757704, 4, 3},
    {-1380257.7177877, 4, 5}, {-251099.14369001, 4, 7}, {4656182.6115608, 5, 2},
    {-7275277.3275387, 5, 3}, {417742.46148294, 5, 5},  {1401635.8244614, 5, 7},
    {-3155523.1392127, 6, 2}, {4792966.6384584, 6, 3},  {409126.64781209, 6, 5},
    {-1362636.9388386, 6, 7}, {696252.20862664, 8, 2},  {-1083490.0096447, 8, 3},
    {-227228.27401688, 8, 5}, {383654.8600066, 8, 7},   {6883.3257944332, 2, 1},
    {21757.245522644, 2, 4},  {-2662.794482977, 0, 4},  {-70730.418082074, 4, 4},
}};

/// A correction around one state: of width alpha in temperature and beta in density.
struct LocalTerm {
  double g;
  int k;
  int l;
  double tk;
  double rho;
  double alpha;
  double beta;
};

constexpr std::array<LocalTerm, 4> LOCAL_TERMS = {{
    {-0.225, 2, 0, 640.0, 0.319, 20000, 34},
    {-1.68, 2, 2, 640.0, 0.319, 20000, 40},
    {0.055, 2, 0, 641.6, 0.319, 40000, 30},
    {-93.0, 4, 0, 270.0, 1.55, 25, 1050},
}};

/// A pressure with its derivative by the density.
struct Pressure {
  double value = 0;
  double slope = 0;

  Pressure& operator+=(const Pressure& other) {
    value += other.value;
    slope += other.slope;
    return *this;
  }
};

/// The excluded volume b and the second virial coefficient B of the base function, cm3/g.
struct BaseCoefficients {
  double b;
  double virial;
};

// Depends on temperature alone, so `find_density` computes it once before its passes.
BaseCoefficients water_eos_base(double tk) {
  const double tau = TZ / tk;
  const double tau2 = tau * tau;
  return {
      .b = 0.7478629 - 0.3540782 * std::log(tk / TZ) +
           tau * tau2 * (0.007159876 - 0.003528426 * tau2),
      .virial = 1.1278334 - 0.5944001 * tau - 5.010996 * tau2 + 0.63684256 * tau2 * tau2,
  };
}

Pressure base_pressure(const BaseCoefficients& base, double tk, double rho) {
  constexpr double ALPHA = 11;
  constexpr double BETA = 44.333333333333;
  constexpr double GAMMA = 3.5;
  const double y = base.b * rho / 4;
  const double free_volume = 1 - y;
  const double cube = free_volume * free_volume * free_volume;
  const double hard_bodies = (1 + ALPHA * y + BETA * y * y) / cube;
  const double attraction = 4 * (base.virial / base.b - GAMMA);
  // The compressibility factor: it tends to 1 as the density goes to zero, which leaves the ideal
  // gas law.
  const double z = hard_bodies + y * attraction;
  const double dz = (ALPHA + 2 * BETA * y) / cube + 3 * hard_bodies / free_volume + attraction;
  // J/cm3 equals MPa, so no conversion is needed. The slope uses that rho dz/drho equals y dz/dy.
  return {R_WATER * tk * rho * z, R_WATER * tk * (z + y * dz)};
}

Pressure polynomial_pressure(double tk, double rho) {
  std::array<double, MAX_L> tau_power{1};
  for (int i = 1; i < MAX_L; ++i) tau_power[i] = tau_power[i - 1] * TZ / tk;
  std::array<double, MAX_K + 1> coefs{};
  for (const PolynomialTerm& term : POLYNOMIAL_TERMS) {
    // Gathers the terms by k, which leaves one polynomial in 1 - exp(-rho) at this temperature.
    coefs[term.k] += term.g * tau_power[term.l - 1];
  }

  const double decay = std::exp(-rho);
  double sum = 0;
  double derivative = 0;
  for (int k = MAX_K; k >= 0; --k) {
    // Horner's scheme with its derivative, which must come first because it needs the sum before
    // this step.
    derivative = derivative * (1 - decay) + sum;
    sum = sum * (1 - decay) + coefs[k];
  }
  return {rho * rho * decay * sum, rho * decay * ((2 - rho) * sum + rho * decay * derivative)};
}

Pressure local_pressure(const LocalTerm& term, double tk, double rho) {
  constexpr double MIN_DELTA = 1e-10;
  constexpr double MIN_EXPONENT = -88.028;
  double delta = rho / term.rho - 1;
  // At the centre of the term the distance would be zero, and it is divided by below.
  if (std::abs(delta) < MIN_DELTA) delta = MIN_DELTA;
  const double theta = tk / term.tk - 1;
  const double spread = term.beta * std::pow(delta, term.k);
  const double exponent = -spread - term.alpha * theta * theta;
  // A term this far from its centre is dropped, its exponential being below about 6e-39. At 300 K
  // the first term has theta = -0.531, and 20000 theta^2 is about 5640, so it adds nothing.
  if (exponent <= MIN_EXPONENT) return {};

  // The term's Helmholtz energy, with the first two derivatives of its logarithm by the density.
  const double energy = term.g * std::pow(delta, term.l) * std::exp(exponent);
  const double distance = delta * term.rho;
  const double first = (term.l - term.k * spread) / distance;
  const double second = -(term.l + term.k * (term.k - 1) * spread) / (distance * distance);
  // The pressure is rho^2 times the derivative of the energy by density; the slope is that product
  // differentiated once more.
  return {rho * rho * energy * first, rho * energy * (2 * first + rho * (first * first + second))};
}

Pressure water_eos_residual(double tk, double rho) {
  Pressure pressure = polynomial_pressure(tk, rho);
  for (const LocalTerm& term : LOCAL_TERMS) pressure += local_pressure(term, tk, rho);
  return pressure;
}

double ambient_pressure(double tk) {
  constexpr double BOILING_POINT = 373.149;
  constexpr double ONE_ATMOSPHERE = 0.10132500000164399;
  if (tk <= BOILING_POINT) return ONE_ATMOSPHERE;

  constexpr std::array<double, 8> SATURATION_COEFS = {-7.8889166, 2.5514255, -6.716169,  33.239495,
                                                      -105.38479, 174.35319, -148.39348, 48.631602};
  const double v = tk / 647.25;
  // The absolute value keeps the square root real above 647.25 K. The powers of w then rise by
  // halves: 1, 1.5, 2 and so on.
  const double w = std::abs(1 - v);
  double sum = 0;
  double power = w;
  for (const double coef : SATURATION_COEFS) {
    sum += coef * power;
    power *= std::sqrt(w);
  }
  return 22.093 * std::exp(sum / v);
}

/// A fit to the volume of the liquid or, above the critical point, that of a gas.
double first_density(double tk, double pressure) {
  // The ideal gas law with 0.4 in place of 0.461522, which starts somewhat denser than an ideal
  // gas.
  if (tk >= TZ) return pressure / tk / 0.4;
  // The sum is a volume in cm3/g, about 0.999 at 298.15 K. The branch above keeps tk below the
  // pole at 650.
  return 1 / (-15.9259 + tk * (0.0657886 + tk * (-0.000112666 + tk * 7.33191e-8)) + 1602.29 / tk +
              2.88572 / (650 - tk));
}

/// The denser the fluid, the less an error in its pressure matters to its density.
double pressure_tolerance(double rho) { return rho > 0.7 ? 1e-6 : rho > 0.3 ? 1e-7 : 1e-8; }

/// Newton's method, damped, and walking out of the unstable region toward the phase it started in.
std::optional<double> find_density(double tk, double pressure) {
  constexpr int MAX_PASSES = 30;
  constexpr double LIQUID_DENSITY = 0.2967;
  constexpr double DAMPING = 1.1;
  constexpr double MIN_SLOPE = 0.1;
  constexpr double MAX_STEP = 0.1;

  const BaseCoefficients base = water_eos_base(tk);
  const double start = first_density(tk, pressure);
  double rho = start;
  for (int pass = 0; pass < MAX_PASSES; ++pass) {
    // Brings the last step back into range before the pressure is evaluated and then divided by.
    rho = rho <= 0 ? MIN_DENSITY : std::min(rho, MAX_DENSITY);
    Pressure found = base_pressure(base, tk, rho);
    found += water_eos_residual(tk, rho);
    if (found.slope <= 0) {
      // A pressure that doesn't rise with density gives Newton no usable direction, so the density
      // moves by 2 percent: up from a liquid start, down from a gas.
      rho *= start >= LIQUID_DENSITY ? 1.02 : 0.98;
    } else if (std::abs(1 - found.value / pressure) < pressure_tolerance(start)) {
      return rho;
    } else {
      // The floor on the slope and the clamp keep a flat curve from throwing the density far off:
      // an error of 0.02 MPa at slope 0.05 asks for a step of 0.2 and gets 0.1.
      const double step = (pressure - found.value) / std::max(DAMPING * found.slope, MIN_SLOPE);
      rho += std::clamp(step, -MAX_STEP, MAX_STEP);
    }
  }
  // The passes ran out before the pressure was met; `DW` hands this on as an empty result.
  return std::nullopt;
}

}  // namespace

std::optional<WaterState> DW(double tk) {
  const double pressure = ambient_pressure(tk);
  const std::optional<double> density = find_density(tk, pressure);
  if (!density) return std::nullopt;
  return WaterState{*density, pressure * ATM_PER_MPA};
}

double DC(double tk, double pressure) {
  const double at_1000_bar = 342.79 * std::exp(-0.0050866 * tk + 9.469e-7 * tk * tk);
  const double c = 3115.9 / (tk - 182.89) - 2.0525;
  const double b = 4214200 / tk - 8032.5 + 2.1417 * tk;
  // The logarithm vanishes at 1000 bar, leaving the first term. At 298.15 K and 1 atm the result
  // is about 81.8 - 3.5 = 78.4.
  return at_1000_bar + c * std::log((b + BAR_PER_ATM * pressure) / (b + 1000));
}

// `water` must be the state at this same tk. With a density of 0.997 and a dielectric constant of
// 78.4 at 298.15 K the slope is about 0.39.
double osmotic_slope(double tk, const WaterState& water) {
  const double product = DC(tk, water.VP) * tk;
  return 1400684 * std::sqrt(water.DW0 / (product * product * product));
}

}  // namespace lumivo
