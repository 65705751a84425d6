/*
 * Evaluates the integral J and its scaled derivative from two Chebyshev series, one on each side
 * of x = 1, and combines three such values into the mixing term and its derivative. The pair of
 * ions supplies one argument for the unlike pair and one for each ion with itself.
 */
#include "solver/unsymmetric_mixing.h"

#include <array>
#include <cmath>

namespace lumivo {
namespace {

using Series = std::array<double, 21>;

constexpr Series UP_TO_ONE = {
    1.925154014814667, -0.060076477753119, -0.029779077456514, -0.007299499690937,
    0.000388260636404, 0.000636874599598,  3.6583601823e-05,   -4.5036975204e-05,
    -4.53789571e-06,   2.937706971e-06,    3.96566462e-07,     -2.02099617e-07,
    -2.5267769e-08,    1.352261e-08,       1.229405e-09,       -8.21969e-10,
    -5.0847e-11,       4.6333e-11,         1.943e-12,          -2.563e-12,
    -1.0991e-11,
};
constexpr Series ABOVE_ONE = {
    0.628023320520852,  0.462762985338493,  0.150044637187895, -0.028796057604906,
    -0.036552745910311, -0.001668087945272, 0.006519840398744, 0.001130378079086,
    -0.000887171310131, -0.000242107641309, 8.7294451594e-05,  3.4682122751e-05,
    -4.583768938e-06,   -3.548684306e-06,   -2.5045388e-07,    2.16991779e-07,
    8.077957e-08,       4.558555e-09,       -6.944757e-09,     -2.849257e-09,
    2.37816e-10,
};

struct SeriesValue {
  double value;
  double slope;
};

/// Clenshaw's recurrence for t in [-2, 2], with its derivative.
SeriesValue clenshaw(const Series& coefs, double t) {
  std::array<double, 3> bk{};  // the last three values, the latest first
  std::array<double, 3> dk{};
  for (auto coef = coefs.rbegin(); coef != coefs.rend(); ++coef) {
    // `dk` must be updated before `bk`, because it needs the value of `bk[0]` from the previous
    // step.
    dk = {bk[0] + t * dk[0] - dk[1], dk[0], dk[1]};
    bk = {t * bk[0] - bk[1] + *coef, bk[0], bk[1]};
  }
  // Taking half the difference counts the first coefficient by half, as the tables expect.
  return {(bk[0] - bk[2]) / 2, (dk[0] - dk[2]) / 2};
}

}  // namespace

MixingIntegral jay_chebyshev(double x) {
  const bool small = x <= 1;
  const double exponent = small ? 0.2 : -0.1;
  const double scaled = (small ? 4 : 40.0 / 9) * std::pow(x, exponent);
  // Maps x to the range of the recurrence: 0 goes to -2 and 1 to 2 on the first branch; on the
  // second, 1 goes to 2 and 1e10 to -2.
  const SeriesValue sum = clenshaw(small ? UP_TO_ONE : ABOVE_ONE, scaled - (small ? 2 : 22.0 / 9));
  // By the chain rule, x times the derivative of `scaled` is `exponent * scaled`, so no division
  // by x is needed.
  return {x / 4 - 1 + sum.value, x / 4 + exponent * scaled * sum.slope};
}

UnsymmetricMixing unsymmetric_mixing(double zj, double zk, double a_phi, double mu) {
  // For equal charges the three integrals cancel, and a zero ionic strength would be divided by
  // below.
  if (zj == zk || mu <= 0) return {};
  const double unit = 6 * a_phi * std::sqrt(mu);
  const MixingIntegral jk = jay_chebyshev(zj * zk * unit);
  const MixingIntegral jj = jay_chebyshev(zj * zj * unit);
  const MixingIntegral kk = jay_chebyshev(zk * zk * unit);
  const double etheta = zj * zk / (4 * mu) * (jk.JAY - jj.JAY / 2 - kk.JAY / 2);
  // Each argument grows with sqrt(mu), which turns the 4 into 8 and adds a power of mu; the last
  // term comes from the factor 1/mu.
  return {etheta,
          zj * zk / (8 * mu * mu) * (jk.JPRIME - jj.JPRIME / 2 - kk.JPRIME / 2) - etheta / mu};
}

}  // namespace lumivo
