/*
 * Gives each species of the model its log10 activity coefficient and the matching derivative term
 * at a given ionic strength. Species are dispatched on their gamma_model to formulas that share
 * one set of constants, which is kept in sys.newton.activity and renewed when the temperature or
 * the database revision changes. Exchange and surface species also need the total of their sites,
 * taken from the unknown of their master species. With a brine model active, all of this is left
 * to gammas_brine.
 */
#include <algorithm>
#include <cmath>

#include "solver/brine_solver.h"
#include "solver/debye_huckel.h"
#include "solver/newton_steps.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

// Interpolates linearly between the two tabulated temperatures around tc. The table must not be
// empty, which the caller checks.
void interpolate_llnl(System& sys, ActivityConstants& constants) {
  const AqueousModelTables& tables = sys.db.llnl;
  const double tc = sys.model.tc_x;
  // Written as a negation so that a NaN temperature is refused too. Within the range, the search
  // below cannot run past the last entry.
  if (!(tc >= tables.temp.front() && tc <= tables.temp.back())) {
    sys.msg.fatal_msg("Temperature out of range of LLNL_AQUEOUS_MODEL parameters");
  }
  std::size_t above = 0;
  while (tables.temp[above] < tc) ++above;
  // An exact hit uses one entry for both ends, which also keeps the index from falling below 0 at
  // the first temperature. Between 25 and 60, a tc of 39 gives a share of 14/35 = 0.4.
  const std::size_t below = tables.temp[above] == tc ? above : above - 1;
  const double share =
      above == below ? 0 : (tc - tables.temp[below]) / (tables.temp[above] - tables.temp[below]);
  const auto at_tc = [&](const std::vector<double>& values) {
    return (1 - share) * values[below] + share * values[above];
  };
  constants.llnl = {at_tc(tables.adh), at_tc(tables.bdh)};
  constants.bdot = at_tc(tables.bdot);

  const std::vector<double>& c = tables.co2_coefs;
  const double tk = tc + ZERO_CELSIUS;
  constants.co2_g = c[0] + c[1] * tk + c[2] / tk;
  constants.co2_h = c[3] + c[4] * tk;
}

const ActivityConstants& activity_constants(System& sys) {
  ActivityConstants& constants = sys.newton.activity;
  if (constants.tc != sys.model.tc_x || constants.db_revision != sys.db.revision) {
    constants.water = debye_huckel_parameters(sys.model.tc_x);
    if (!sys.db.llnl.temp.empty()) interpolate_llnl(sys, constants);
    // The keys are stored after the constants, so they never vouch for values that were not
    // computed.
    constants.tc = sys.model.tc_x;
    constants.db_revision = sys.db.revision;
  }
  return constants;
}

/// Chooses the formula of each species at one temperature and ionic strength.
class ActivityModel {
 public:
  ActivityModel(System& sys, double mu)
      : sys_(sys),
        constants_(activity_constants(sys)),
        ionic_(mu),
        unit_davies_(davies(constants_.water.a, ionic_)) {}

  // The value is a log10 and the slope its derivative by ionic strength. A neutral species with
  // gamma_b 0.1 at mu 0.5 gets 0.05 and 0.1.
  LogGamma of(Species& s) const {
    switch (s.gamma_model) {
      case GammaModel::neutral: return {s.gamma_b * ionic_.mu, s.gamma_b};
      case GammaModel::davies: return davies_of(s.z);
      case GammaModel::debye_huckel: return debye_huckel_of(s, s.z);
      case GammaModel::unity: return {};
      case GammaModel::exchange: return of_exchange_species(s);
      case GammaModel::surface: return {surface_lg(s), 0};
      case GammaModel::llnl: require_llnl(); return s.z == 0 ? LogGamma{} : b_dot_of(s, s.z);
      case GammaModel::llnl_co2: require_llnl(); return of_co2();
      case GammaModel::water: return {water_lg(sys_), 0};
    }
    return {};
  }

 private:
  // The Davies term grows with the square of the charge, so it is computed once for charge 1; a
  // charge of 2 takes four times that.
  LogGamma davies_of(double z) const {
    return {z * z * unit_davies_.value, z * z * unit_davies_.slope};
  }

  // The charge is passed separately because exchange species use their equivalents in its place.
  LogGamma debye_huckel_of(const Species& s, double z) const {
    return extended_debye_huckel(constants_.water, z, s.gamma_a, s.gamma_b, ionic_);
  }

  LogGamma b_dot_of(const Species& s, double z) const {
    return extended_debye_huckel(constants_.llnl, z, s.gamma_a, constants_.bdot, ionic_);
  }

  LogGamma of_co2() const {
    const double mu = ionic_.mu;
    // The fit is in natural logarithms, hence the division. The slope follows from the derivative
    // of mu / (mu + 1), which is 1 / (mu + 1)^2.
    return {(mu * constants_.co2_g - constants_.co2_h * mu / (mu + 1)) / LOG_10,
            (constants_.co2_g - constants_.co2_h / ((mu + 1) * (mu + 1))) / LOG_10};
  }

  void require_llnl() const {
    if (sys_.db.llnl.temp.empty()) sys_.msg.fatal_msg("LLNL_AQUEOUS_MODEL_PARAMETERS not defined.");
  }

  /// The activity is the fraction of the sites, or under CD-MUSIC the mole fraction.
  double surface_lg(Species& s) const {
    const double sites = site_total(s);
    if (!(sites > 0)) return 0;
    const Surface* surface = sys_.use.surface.ptr;
    const bool cd_music = surface && surface->type == SurfaceType::cd_music;
    // For 2 equivalents on 0.01 mol of sites this is log10(200) = 2.3, which makes 0.001 mol an
    // activity of 0.2.
    return std::log10((cd_music ? 1 : s.equivalents) / sites);
  }

  /// The activity is the equivalent fraction, times the coefficient of an ion of that charge.
  LogGamma of_exchange_species(Species& s) const {
    const double sites = site_total(s);
    if (!(sites > 0)) return {};
    LogGamma gamma;
    switch (s.exch_gamma_model) {
      case GammaModel::davies: gamma = davies_of(s.equivalents); break;
      case GammaModel::debye_huckel: gamma = debye_huckel_of(s, s.equivalents); break;
      case GammaModel::llnl:
        require_llnl();
        gamma = b_dot_of(s, s.equivalents);
        break;
      default: return {s.primary ? 0 : std::log10(std::abs(s.equivalents) / sites), 0};
    }
    // The site fraction does not depend on the ionic strength, so the slope stays that of the ion.
    gamma.value += std::log10(std::abs(s.equivalents) / sites);
    if (s.gamma_frac_coef != 0 && !s.primary && s.exch_gamma_model != GammaModel::llnl) {
      gamma.value = with_active_fraction(s, gamma.value, sites);
    }
    return gamma;
  }

  /// The Jacobian does not know of this term, so it is approached in damped steps.
  double with_active_fraction(const Species& s, double lg, double sites) const {
    constexpr int EARLY_ITERATIONS = 10;
    const double fraction = std::min(s.moles * s.equivalents / sites, 1.0);
    const double kept = sys_.model.iterations < EARLY_ITERATIONS ? 0.7 : 0.89;
    // Needs s.lg from the previous call. With an old value of 1 and a new one of 2, the result is
    // 1.3 in the early iterations and 1.11 later. On fully occupied sites the correction vanishes.
    return s.lg * kept + (lg - s.gamma_frac_coef * (1 - fraction)) * (1 - kept);
  }

  System& sys_;
  // Members are initialised in the order declared here; unit_davies_ reads constants_ and ionic_
  // and must stay behind them.
  const ActivityConstants constants_;
  const IonicStrength ionic_;
  const LogGamma unit_davies_;
};

}  // namespace

// Looks in the reaction for a master species of the same type that has an unknown, and stores its
// moles in species.alk. Without one, the value stored earlier is returned.
double site_total(Species& species) {
  for (const RxnToken& term : species.rxn_model.terms()) {
    const Master* master = term.species->primary;
    if (term.species->type == species.type && master && master->unknown) {
      species.alk = master->unknown->moles;
      break;
    }
  }
  return species.alk;
}

// gfw_water is in kg/mol, so the molality of water is 1 / gfw_water, and la minus its logarithm is
// the sum below.
double water_lg(const System& sys) { return sys.db.s_h2o->la + std::log10(sys.model.gfw_water); }

void gammas(System& sys, double mu) {
  if (sys.db.brine.active()) return gammas_brine(sys);
  const ActivityModel activity(sys, mu);
  for (Species* species : sys.model.s_x) {
    const LogGamma gamma = activity.of(*species);
    species->lg = gamma.value;
    // Moles times the derivative of ln gamma, so species->moles must be current when this runs.
    species->dg = gamma.slope * LOG_10 * species->moles;
  }
}

}  // namespace lumivo
