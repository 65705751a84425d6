#include <cmath>

#include "numerics/halve.h"
#include "prep/solid_solution.h"
#include "solver/newton_steps.h"
#include "util/numbers.h"

// The derivative terms of a component are minus the derivatives of ln(x lambda) with respect to the
// moles of the components.
namespace lumivo {
namespace {

constexpr double MIN_PRESENT_MOLES = 1e-13;
constexpr double NO_ACTIVITY_PRODUCT = 1e-99;
constexpr double TRACE_FRACTION = 1e-20;
constexpr int SCAN_INTERVALS = 10;
constexpr double FRACTION_TOLERANCE = 1e-8;

/// The model with one end member of a binary as its component 1.
Guggenheim seen_from(const SS& s_s, int index) { return {s_s.a0, index == 0 ? s_s.a1 : -s_s.a1}; }

double ln_gamma1_slope(Guggenheim model, double y) {
  return y * (2 * model.a0 - model.a1 * (6 - 12 * y));
}

bool is_nonideal_binary(const SS& s_s) { return !s_s.is_ideal() && s_s.comps.size() >= 2; }

double amount(const SSComp& comp) { return comp.moles < 0 ? MIN_TOTAL : comp.moles; }

void set_fraction(SSComp& comp, Unknown& x, double fraction) {
  comp.fraction_x = fraction;
  x.ss_log10_fraction = comp.log10_fraction_x = std::log10(fraction);
}

void set_ideal_terms(SS& s_s, Unknown* x) {
  s_s.dn = 1 / s_s.total_moles;
  for (SSComp& comp : s_s.comps) {
    // Summed afresh: taken off the total, a trace of the others would be lost to rounding.
    double others = 0;
    for (const SSComp& other : s_s.comps) others += &other == &comp ? 0 : amount(other);
    x->ss_log10_gamma = comp.log10_lambda = 0;
    x->ss_deriv0 = comp.dn = s_s.dn;
    x->ss_deriv1 = comp.dnc = -others / (s_s.total_moles * amount(comp));
    ++x;
  }
}

/// Inside the miscibility gap the activities are those at its first limit, whatever the amounts.
void set_binary_terms(SS& s_s, Unknown* x) {
  const double x2 = s_s.comps[1].fraction_x;
  const bool in_gap = s_s.miscibility && s_s.xb1 < x2 && x2 < s_s.xb2;
  if (in_gap) {
    set_fraction(s_s.comps[0], x[0], 1 - s_s.xb1);
    set_fraction(s_s.comps[1], x[1], s_s.xb1);
  }
  for (int i = 0; i < 2; ++i) {
    SSComp& comp = s_s.comps[i];
    const Guggenheim member = seen_from(s_s, i);
    const double y = s_s.comps[1 - i].fraction_x;
    x[i].ss_log10_gamma = comp.log10_lambda = member.ln_gamma1(y) / LOG_10;
    if (in_gap) {
      x[i].ss_deriv1 = x[i].ss_deriv2 = comp.dnb = comp.dnc = 0;
      continue;
    }
    const double slope = ln_gamma1_slope(member, y);
    const double by_own = -y / amount(comp) + y * slope / s_s.total_moles;
    const double by_other = (1 - comp.fraction_x * slope) / s_s.total_moles;
    x[i].ss_deriv2 = i == 0 ? by_own : by_other;
    x[i].ss_deriv1 = i == 0 ? by_other : by_own;
  }
}

/// The terms of a solid that has yet to form are so large that the rest of the Newton matrix would
/// drown in their rounding. Those of a speck of the same composition give the same step.
void scale_terms_to_speck(const SS& s_s, Unknown* first) {
  const double share = s_s.total_moles / MIN_PRESENT_MOLES;
  for (Unknown& x : std::span(first, s_s.comps.size())) {
    x.ss_deriv0 *= share;
    x.ss_deriv1 *= share;
    x.ss_deriv2 *= share;
  }
}

/// The binary solid that the solution would first precipitate (Lippmann, 1980).
class IncipientBinary {
 public:
  explicit IncipientBinary(const SS& s_s)
      : model_{s_s.a0, s_s.a1},
        q1_(activity_product(*s_s.comps[0].phase)),
        q2_(activity_product(*s_s.comps[1].phase)),
        k1_(exp_10(s_s.comps[0].phase->lk)),
        k2_(exp_10(s_s.comps[1].phase->lk)) {}

  bool is_supersaturated() const {
    // The scan for the composition cannot see a root at either end.
    if (q1_ > k1_ || q2_ > k2_) return true;
    const double x = composition();
    return q1_ + q2_ > (1 - x) * solubility1(x) + x * solubility2(x);
  }

 private:
  static double activity_product(const Phase& phase) {
    return phase.in_model ? exp_10(log_activity_product(phase.rxn_model)) : NO_ACTIVITY_PRODUCT;
  }

  double solubility1(double x) const { return k1_ * std::exp(model_.ln_gamma1(x)); }
  double solubility2(double x) const { return k2_ * std::exp(model_.ln_gamma2(x)); }

  /// Zero where the solidus and the solutus give the same total solubility product.
  double mismatch(double x) const {
    const double x1 = x == 1 ? TRACE_FRACTION : 1 - x;
    const double x2 = x == 0 ? TRACE_FRACTION : x;
    const double ratio = solubility1(x2) / solubility2(x2);
    return ((x1 + x2 / ratio) * q1_ + (x2 + x1 * ratio) * q2_) / (q1_ + q2_) - 1;
  }

  double composition() const {
    double left = 0;
    double at_left = mismatch(left);
    for (int i = 1; i <= SCAN_INTERVALS; ++i) {
      const double right = static_cast<double>(i) / SCAN_INTERVALS;
      const double at_right = mismatch(right);
      if (at_left * at_right < 0) {
        return halve([this](double x) { return mismatch(x); }, left, right, FRACTION_TOLERANCE);
      }
      left = right;
      at_left = at_right;
    }
    return 0;
  }

  Guggenheim model_;
  double q1_;
  double q2_;
  double k1_;
  double k2_;
};

/// A solid that has dissolved to a speck does not form again while specks are held back: judged on
/// an iterate that it holds at its own saturation, it would come and go from one step to the next.
bool is_present(SS& s_s, bool specks_held_back) {
  double moles = 0;
  for (const SSComp& comp : s_s.comps) moles += comp.moles;
  if (moles > MIN_PRESENT_MOLES) return s_s.formed = true;
  if (specks_held_back && s_s.formed) return false;
  if (is_nonideal_binary(s_s)) return IncipientBinary(s_s).is_supersaturated();
  double saturation = 0;
  for (const SSComp& comp : s_s.comps) {
    const Phase& phase = *comp.phase;
    if (phase.in_model) saturation += exp_10(model_saturation_index(phase));
  }
  return saturation > 1;
}

}  // namespace

void calc_s_s_fractions(System& sys) {
  Unknown* x = sys.model.s_s_unknown;
  if (!x) return;
  for (SS& s_s : sys.use.s_s_assemblage.ptr->s_s) {
    s_s.total_moles = 0;
    for (const SSComp& comp : s_s.comps) s_s.total_moles += amount(comp);
    for (int i = 0; i < isize(s_s.comps); ++i) {
      set_fraction(s_s.comps[i], x[i], amount(s_s.comps[i]) / s_s.total_moles);
    }
    if (is_nonideal_binary(s_s)) {
      set_binary_terms(s_s, x);
    } else {
      set_ideal_terms(s_s, x);
    }
    if (s_s.total_moles < MIN_PRESENT_MOLES) scale_terms_to_speck(s_s, x);
    x += s_s.comps.size();
  }
}

void mb_s_s(System& sys) {
  if (!sys.model.s_s_unknown || !sys.use.s_s_assemblage.ptr) return;
  for (SS& s_s : sys.use.s_s_assemblage.ptr->s_s) {
    s_s.ss_in = is_present(s_s, sys.newton.hold_back_specks);
  }
  for (Unknown& x : unknowns_from(sys.model, sys.model.s_s_unknown)) x.s_s_present = x.s_s->ss_in;
}

}  // namespace lumivo
