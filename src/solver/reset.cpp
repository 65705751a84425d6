/*
 * Carries one Newton step into the state of the chemical system. After limit_step, reset takes the
 * unknowns in order through a switch on their type, which moves log activities, amounts of phases,
 * ionic strength, water or surface potentials. Order matters: surfaces are reached before the
 * phases that carry them, so they work out the coming amount from the phase's pending step. When
 * there are phase unknowns, a second pass adds the mass they exchanged to the balances. Running
 * out of water ends the work at once and sets stop_program, which check_residuals reports.
 */
#include <algorithm>
#include <cmath>

#include "solver/diffuse_layer.h"
#include "solver/newton_steps.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

constexpr double MIN_LOG_ACTIVITY = -297;
constexpr double MIN_LOG_WATER_ACTIVITY = -1;
constexpr double MIN_MASS_WATER = 1e-10;     // kg
constexpr double LOW_IONIC_STRENGTH = 1e-7;  // below it the linear step is not trusted
constexpr double EMPTY_SITE_DROP = 5;        // log units

/// Applies the limited step to the unknowns, one by one.
class Update {
 public:
  explicit Update(System& sys) : sys_(sys), model_(sys.model), debug_(sys.knobs.debug_model) {}

  /// False when the water has run out.
  bool apply(Unknown& x) {
    // A reference, not a copy: ionic_strength writes the step it settled on back into
    // model_.delta.
    double& step = model_.delta[x.number];
    switch (x.type) {
      case UnknownType::mass_balance:
      case UnknownType::alkalinity: total(x, step); break;
      case UnknownType::exchanger:
        if (x.moles <= MIN_RELATED_SITES) empty_sites(x);
        total(x, step);
        break;
      case UnknownType::surface:
        if (x.related_phase_unknown) follow_carrier(x);
        total(x, step);
        break;
      case UnknownType::charge_balance:
      case UnknownType::phase_boundary: activity(x, x.master_species().la, step, "la"); break;
      case UnknownType::ionic_strength: ionic_strength(x, step); break;
      case UnknownType::water_activity: water_activity(x, step); break;
      case UnknownType::mass_hydrogen: activity(x, sys_.db.s_eminus->la, step, "pe"); break;
      // With mass_water_switch set the mass of water is held: water() is not called and the step
      // is ignored.
      case UnknownType::mass_oxygen: return sys_.knobs.mass_water_switch || water(x, step);
      case UnknownType::pure_phase: pure_phase(x, step); break;
      case UnknownType::surface_charge:
      case UnknownType::surface_charge1:
      case UnknownType::surface_charge2: potential(x, step); break;
      case UnknownType::gas_moles: gas(x, step); break;
      case UnknownType::solid_solution: component(x, step); break;
      case UnknownType::log_gamma:
        if (sys_.brine.full_pitzer) log_gamma(x, step);
        break;
    }
    return true;
  }

  /// Adds to a balance what the phases have given up.
  void receive_mass(Unknown& x) {
    switch (x.type) {
      case UnknownType::surface: x.delta = 0; [[fallthrough]];  // its sites follow their phase
      case UnknownType::mass_balance:
      case UnknownType::charge_balance:
      case UnknownType::mass_hydrogen:
      case UnknownType::mass_oxygen:
      case UnknownType::exchanger:
        if (debug_) trace_amount(x, "mole", x.moles + x.delta, x.delta);
        x.moles += x.delta;
        break;
      default: break;
    }
  }

 private:
  void activity(const Unknown& x, double& la, double step, const char* quantity) {
    // Steps are in natural logarithms and la in decimal ones: a step of 2.303 raises la by about
    // 1.
    const double change = step / LOG_10;
    if (debug_) trace_logarithm(x, quantity, la, step, "delta/c", change);
    la += change;
  }

  void total(const Unknown& x, double step) {
    double& la = x.master_species().la;
    activity(x, la, step, "la");
    la = std::max(la, MIN_LOG_ACTIVITY);
  }

  static void empty_sites(Unknown& x) {
    x.moles = 0;
    // If the last calculated amount still puts species on the vanished sites, la falls by 5, a
    // factor of 1e5 in activity, so that it can shrink towards the zero just set.
    if (std::abs(x.calculated) > MIN_RELATED_SITES) x.master_species().la -= EMPTY_SITE_DROP;
  }

  /// The phases come later among the unknowns, so theirs have not been applied yet.
  double carrier_moles(const Unknown& x) const {
    const Unknown& carrier = *x.related_phase_unknown;
    // Subtracting the pending step anticipates pure_phase: with nothing set aside, a carrier of
    // 0.010 mol and a step of 0.002 counts as 0.008 mol, the amount it will have after its own
    // turn.
    return carrier.moles + carrier.set_aside_moles - model_.delta[carrier.number];
  }

  void follow_carrier(Unknown& x) const {
    const double carrier = carrier_moles(x);
    if (carrier <= MIN_RELATED_SITES) return empty_sites(x);
    // Must be read before moles is overwritten. The la of sites that come back from zero is out of
    // date, so it restarts five units below the log of their total: 1e-3 mol gives -3 - 5 = -8,
    // before total adds the step.
    const bool was_empty = x.moles <= 0;
    x.moles = carrier * x.surface_comp->phase_proportion;
    if (was_empty && x.moles > 0) x.master_species().la = std::log10(x.moles) - EMPTY_SITE_DROP;
  }

  void ionic_strength(const Unknown& x, double& step) {
    const double old = model_.mu_x;
    double mu = old + step;
    if (mu < LOW_IONIC_STRENGTH) {
      // The geometric mean of the old value and the summed one stays positive where the linear
      // step could pass zero. An old 1e-3 and a sum of 1e-5 give 1e-4, and step becomes -9e-4.
      mu = std::sqrt(summed_ionic_strength(model_) * old);
      step = mu - old;
    }
    if (debug_) {
      sys_.msg.report("Calculated mu: %e\n", summed_ionic_strength(model_));
      trace_value(x, "mu", old, mu, step);
    }
    model_.mu_x = std::max(MIN_IONIC_STRENGTH, mu);
  }

  void water_activity(const Unknown& x, double step) {
    double& la = sys_.db.s_h2o->la;
    activity(x, la, step, "la");
    if (!sys_.db.brine.active()) la = std::max(la, MIN_LOG_WATER_ACTIVITY);
  }

  bool water(const Unknown& x, double step) {
    // The step is a change in ln(mass), so a negative one shrinks the water without passing zero:
    // -0.1 multiplies it by about 0.905.
    const double factor = std::exp(step);
    model_.mass_water_aq_x *= factor;
    model_.mass_water_bulk_x = model_.mass_water_aq_x + model_.mass_water_surfaces_x;
    if (debug_) trace_water(x, step, factor);
    const Surface* surface = sys_.use.surface.ptr;
    // With a layer thickness given in Debye lengths, the water unknown also covers the water at
    // the surfaces, hence the bulk mass, which has to be updated first.
    const bool shared = surface && surface->debye_lengths > 0;
    x.master_species().moles =
        (shared ? model_.mass_water_bulk_x : model_.mass_water_aq_x) / model_.gfw_water;
    if (!(model_.mass_water_aq_x < MIN_MASS_WATER)) return true;
    sys_.msg.warning_msg(
        "Mass of water is less than 1e-10 kilogram.\n"
        "The aqueous phase may not be stable relative to given masses of minerals.");
    return false;
  }

  void pure_phase(Unknown& x, double step) {
    if (debug_) trace_amount(x, "mass", x.moles - step, step);
    const double tol = sys_.knobs.ineq_tol;
    // A positive step dissolves the phase. Amounts equal within the tolerance give exactly 0, so
    // that rounding leaves no tiny remainder of either sign.
    x.moles = equal(x.moles, step, tol) ? 0 : x.moles - step;
    const double initial = x.pure_phase->initial_moles;
    if (x.dissolve_only && equal(x.moles, initial, tol)) x.moles = initial;
  }

  void potential(Unknown& x, double step) {
    SurfaceCharge& charge = *x.surface_charge;
    if (x.related_phase_unknown) charge.grams = carrier_moles(x);
    if (charge.grams <= MIN_RELATED_SITES) charge.grams = 0;
    x.related_phase_moles = charge.grams;

    double& la = x.master_species().la;
    if (debug_) trace_value(x, "f*psi", la, la + step / LOG_10, step / LOG_10);
    la += step / LOG_10;

    const Surface* surface = layered_surface(sys_);
    // For a surface that is not ddl, the excesses are updated with surface_charge2 and not with
    // the other two potentials.
    if (!surface || (surface->type != SurfaceType::ddl && x.type != UnknownType::surface_charge2)) {
      return;
    }
    // The excesses lag the molalities, and catching up would spoil the quotient of a phase.
    if (sys_.newton.calculating_deriv && step == 0) return;
    if (debug_) trace_excesses(charge, step);
    if (surface->dl_type == DlType::donnan) {
      calc_all_donnan(sys_);
    } else {
      extrapolate_excesses(charge, step);
    }
  }

  void gas(Unknown& x, double step) {
    if (debug_) trace_amount(x, "mol", x.moles + step, step);
    x.moles = std::max(x.moles + step, MIN_TOTAL);
  }

  void component(Unknown& x, double step) {
    if (debug_) trace_amount(x, "mol", x.moles - step, step);
    x.moles -= step;
    // The floor is lifted while derivatives are taken, since clipping would alter the change being
    // measured; calc_s_s_fractions uses MIN_TOTAL in place of negative moles.
    if (!sys_.newton.calculating_deriv) x.moles = std::max(x.moles, MIN_TOTAL);
    x.s_s_comp->moles = x.moles;
  }

  void log_gamma(const Unknown& x, double step) {
    if (debug_) trace_logarithm(x, "lg", x.species->lg, step, "delta", step);
    x.species->lg += step;
  }

  // A label is "old " or "new " and the quantity, nine characters in all.
  void trace_logarithm(const Unknown& x, const char* quantity, double old, double step,
                       const char* label, double change) {
    sys_.msg.report("%-10.10s old %-5s%10.5f   new %-5s%10.5f   delta %10.2e   %-8s%10.2e\n",
                    x.description, quantity, old, quantity, old + change, step, label, change);
  }

  void trace_value(const Unknown& x, const char* quantity, double old, double now, double step) {
    sys_.msg.report("%-10.10s old %-5s%10.5f   new %-5s%10.5f   delta %10.2e\n", x.description,
                    quantity, old, quantity, now, step);
  }

  // Reads the old amount from x.moles, so it has to be called before the new one is stored.
  void trace_amount(const Unknown& x, const char* quantity, double now, double step) {
    sys_.msg.report("%-10.10s old %-5s%10.2e   new %-5s%10.2e   delta %10.2e\n", x.description,
                    quantity, x.moles, quantity, now, step);
  }

  void trace_water(const Unknown& x, double step, double factor) {
    const double mass = model_.mass_water_aq_x;
    sys_.msg.report("%-10.10s old MH2O %10.2e   new MH2O %10.2e   delta %10.2e   10**d/c %10.2e\n",
                    x.description, mass / factor, mass, step, factor);
    if (model_.dl_type_x != DlType::none) {
      sys_.msg.report("mass_water bulk: %e\taq: %e\tsurfaces: %e\n", model_.mass_water_bulk_x, mass,
                      model_.mass_water_surfaces_x);
    }
  }

  void trace_excesses(const SurfaceCharge& charge, double step) {
    sys_.msg.report("\ncharge, old g, new g, dg*delta, dg, delta\n");
    for (const DiffuseLayerG& entry : charge.g) {
      sys_.msg.report("%12f\t%12.4e\t%12.4e\t%12.4e\t%12.4e\t%12.4e\n", entry.charge, entry.g,
                      entry.g + entry.dg * step, entry.dg * step, entry.dg, step);
    }
  }

  System& sys_;
  Model& model_;
  const bool debug_;
};

}  // namespace

void reset(System& sys) {
  // Has to come first: apply reads model.delta, and surfaces also look ahead at the delta of their
  // phase, so both must see the same final steps.
  limit_step(sys);
  Update update(sys);
  for (Unknown& x : sys.model.x) {
    if (!update.apply(x)) {
      // Later unknowns keep their old values and no phase mass is passed on, so the state is then
      // part new, part old.
      sys.newton.stop_program = true;
      return;
    }
  }
  if (has_phase_unknowns(sys.model)) {
    for (Unknown& x : sys.model.x) update.receive_mass(x);
  }
}

}  // namespace lumivo
