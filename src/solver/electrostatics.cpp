/*
 * Computes how far each charge equation of a surface is from balance, for the solver to drive to
 * zero. surface_charge_residual picks the formula by the kind of unknown and, for plane 0, by the
 * kind of surface. In CD-MUSIC the planes work through shared values in the surface charge record:
 * plane 0 writes the three potentials and sigma0, plane 1 adds sigma1, and plane 2 reads both
 * densities, so they must be evaluated in that order.
 */
#include "solver/electrostatics.h"

namespace lumivo {
namespace {

/// C/m2 of a charge in equivalents.
double charge_density(double eq, const SurfaceCharge& charge) {
  // Divides by the area, so the residual functions return or branch off for a surface of zero
  // grams before they get here.
  return eq * F_COULOMB / charge.area();
}

// The potential is F psi / 2RT, not psi in volts.
double gouy_chapman_density(const Model& model, double potential) {
  return std::sqrt(model.mu_x) * gouy_chapman_constant(model.tk_x) * std::sinh(potential);
}

void trace_double_layer(System& sys, const Unknown& x) {
  Messages& msg = sys.msg;
  const SurfaceCharge& charge = *x.surface_charge;
  const double potential = ln_activity(x);
  msg.report("Charge/Potential\n");
  if (charge.grams > 0) {
    msg.report("\tSum of surface charge %e eq\n", x.calculated);
  } else {
    msg.report("\tResidual %e\n", x.calculated);
  }
  msg.report("\t\t\t\t\tgrams %g\n", charge.grams);
  msg.report("\tCharge from potential %e eq\n",
             gouy_chapman_density(sys.model, potential) * charge.area() / F_COULOMB);
  msg.report("\t\t\t\t FPsi/2RT %e\n", potential);
  msg.report("\t\t   Sinh(FPsi/2RT) %e\n", std::sinh(potential));
  msg.report("\t\t   Cosh(FPsi/2RT) %e\n", std::cosh(potential));
  msg.report("\t\t\t   Sqrt(mu_x) %e\n", std::sqrt(sys.model.mu_x));
}

double double_layer_residual(System& sys, const Unknown& x) {
  if (sys.knobs.debug_model) trace_double_layer(sys, x);
  if (x.surface_charge->grams == 0) return 0;
  // An explicit layer balances the surface within the equation's own sum, which must therefore
  // vanish; this residual is in eq, while the one below is in C/m2.
  if (sys.model.dl_type_x != DlType::none) return -x.calculated;
  return gouy_chapman_density(sys.model, ln_activity(x)) -
         charge_density(x.calculated, *x.surface_charge);
}

double plane0_residual(const Model& model, const Unknown& x) {
  SurfaceCharge& charge = *x.surface_charge;
  if (charge.grams == 0) return 0;
  // ln activity is -F psi / RT on each plane, so a value of -2 at 25 Celsius stands for about
  // +0.051 V. All three potentials are set here because the plane 1 residual reads psi1 and psi2.
  const double volts = -thermal_voltage(model.tk_x);
  charge.psi = volts * ln_activity(x);
  charge.psi1 = volts * ln_activity(outer_plane(x, 1));
  charge.psi2 = volts * ln_activity(outer_plane(x, 2));
  double bare_sites = 0;
  // Adds the charge that the sites have as their master species, moles times z, to the equation's
  // sum before it becomes a density.
  for (const Unknown* site : x.site_unknowns) bare_sites += site->moles * site->master_species().z;
  charge.sigma0 = charge_density(bare_sites + x.calculated, charge);
  // Planes 0 and 1 act as a capacitor: its charge density is the voltage across it times the
  // capacitance.
  return charge.sigma0 - (charge.psi - charge.psi1) * charge.capacitance0;
}

double plane1_residual(const Unknown& x) {
  SurfaceCharge& charge = *x.surface_charge;
  if (charge.grams == 0) return 0;
  charge.sigma1 = charge_density(x.calculated, charge);
  // The second capacitor carries the charge of both planes on its inner side, so sigma0 must be
  // current.
  return charge.sigma1 + charge.sigma0 - (charge.psi1 - charge.psi2) * charge.capacitance1;
}

/// With an explicit layer the equation's sum holds the layer's charge too; the residual is in eq.
double explicit_plane2_residual(const Model& model, const Unknown& x) {
  SurfaceCharge& charge = *x.surface_charge;
  double bound = 0;
  for (const Species* s : model.s_x) {
    if (s->type == SpeciesType::surface) bound += s->moles * s->dz[2];
  }
  charge.sigma2 = charge_density(bound, charge);
  // What the bound species do not account for belongs to the layer: a sum of 3e-6 eq with 1e-6 eq
  // bound leaves 2e-6 eq.
  charge.sigmaddl = charge_density(x.calculated - bound, charge);
  return x.calculated + (charge.sigma0 + charge.sigma1) * charge.area() / F_COULOMB;
}

/// The sum of m (exp(z u) - 1) of the Grahame equation, with a monovalent counter-ion that makes
/// the solution neutral; u is -F psi / RT.
double grahame_sum(const Model& model, double u) {
  double sum = 0;
  double imbalance = 0;
  for (const Species* s : model.s_x) {
    if (!s->is_solute() || s->z == 0) continue;
    const double molality = s->moles / model.mass_water_aq_x;
    sum += molality * std::expm1(s->z * u);
    imbalance += molality * s->z;
  }
  // With 0.10 mol/kgw of Na+ and 0.12 of Cl- the imbalance is -0.02, so 0.02 of a monovalent
  // cation is added. For a neutral solution the sum cannot be negative beyond rounding, as exp(x)
  // - 1 >= x and the terms m z u cancel.
  return sum + std::abs(imbalance) * std::expm1(imbalance < 0 ? u : -u);
}

void trace_planes(System& sys, const Unknown& plane0, double residual2, double sum) {
  Messages& msg = sys.msg;
  const SurfaceCharge& charge = *plane0.surface_charge;
  const double psi[] = {charge.psi, charge.psi1, charge.psi2};
  const double sigma[] = {charge.sigma0, charge.sigma1, charge.sigma2};
  const double* const residual = &sys.model.residual[plane0.number];
  msg.report("CD_music Charge/Potential 2\n");
  msg.report("\tgrams\t      %g\n", charge.grams);
  msg.report("\tCapacitances       %g\t%g\n", charge.capacitance0, charge.capacitance1);
  msg.report("\t-F/(RT)\t    %g\n", -1 / thermal_voltage(sys.model.tk_x));
  for (int i = 0; i < 3; ++i) {
    // The first two residuals come from the model's array; that of plane 2 is passed in because
    // plane2_residual has yet to return it.
    msg.report("\tResidual %d\t %14e\n", i, i == 2 ? residual2 : residual[i]);
  }
  for (int i = 0; i < 3; ++i) {
    msg.report("\texp(-FPsi%d/RT)     %14e", i, std::exp(ln_activity(outer_plane(plane0, i))));
    msg.report("\tPsi%d\t       %14e\n", i, psi[i]);
  }
  for (int i = 0; i < 3; ++i) {
    msg.report("\tf %d\t\t%14e", i, outer_plane(plane0, i).calculated);
    msg.report("\tsigma %d\t    %14e\n", i, sigma[i]);
  }
  msg.report("\tsigma ddl\t  %14e\n", charge.sigmaddl);
  msg.report("\texp sum\t    %14e\n", sum);
}

ChargeResidual plane2_residual(System& sys, const Unknown& x) {
  const Model& model = sys.model;
  SurfaceCharge& charge = *x.surface_charge;
  double residual = 0;
  double sum = 0;
  if (charge.grams != 0 && model.dl_type_x != DlType::none) {
    residual = explicit_plane2_residual(model, x);
  } else if (charge.grams != 0) {
    const double u = ln_activity(x);
    sum = grahame_sum(model, u);
    charge.sigma2 = charge_density(x.calculated, charge);
    charge.sigmaddl =
        (u < 0 ? -0.5 : 0.5) * gouy_chapman_constant(model.tk_x) * std::sqrt(std::abs(sum));
    residual = charge.sigmaddl + charge.sigma0 + charge.sigma1 + charge.sigma2;
  }
  // Relies on the unknowns of planes 0, 1 and 2 standing next to each other in model.x.
  if (sys.knobs.debug_model) trace_planes(sys, model.x[x.number - 2], residual, std::abs(sum));
  // The root above was taken of the absolute value, so a negative sum still yields a number; the
  // flag tells the caller about it.
  return {residual, !(sum < 0)};
}

}  // namespace

std::optional<ChargeResidual> surface_charge_residual(System& sys, const Unknown& x) {
  // Planes 1 and 2 are recognised by the unknown alone. Any other unknown is taken as plane 0, and
  // a surface type without such an equation gives no residual.
  if (x.type == UnknownType::surface_charge1) return ChargeResidual{plane1_residual(x)};
  if (x.type == UnknownType::surface_charge2) return plane2_residual(sys, x);
  switch (sys.use.surface.ptr->type) {
    case SurfaceType::ddl: return ChargeResidual{double_layer_residual(sys, x)};
    case SurfaceType::cd_music: return ChargeResidual{plane0_residual(sys.model, x)};
    default: return std::nullopt;
  }
}

}  // namespace lumivo
