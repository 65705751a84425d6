/*
 * Prints the surface block of the report from the values the solver left in the unknowns and the
 * charge records. print_surface walks the model's unknowns and chooses among three forms: a site
 * without electrostatics, a double layer surface, and a CD-MUSIC surface with three planes. The
 * two electrostatic forms give charge, sigma and psi in their own way, then meet in
 * print_area_layer_and_sites for the area, the diffuse layer if there is one, and the sites tied
 * to that charge unknown. The element totals of the diffuse layer are summed here from the
 * species.
 */
#include <array>
#include <cmath>

#include "report/blocks.h"
#include "report/report.h"
#include "report/reported.h"
#include "solver/electrostatics.h"
#include "solver/queries.h"
#include "store/headings.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// What differs between the blocks of the two families of surface model.
struct Style {
  std::string_view area_unit;
  // Passed as the star width of the format, so the headings and the rows of print_site_species
  // stay aligned.
  int name_width;
};
constexpr Style STANDARD = {"m**2", 15};
constexpr Style CD_MUSIC = {"m^2", 20};

constexpr int PLANES = 3;
constexpr double M3_PER_KG_WATER = 1e-3;

/// A line of a surface's summary: the value, then what it is.
template <class... Args>
void print_value(Messages& msg, double value, Format<Args...> label, const Args&... args) {
  // The label is a format of its own, filled in first. A newline at the end of a label leaves a
  // blank line after the value.
  msg.report("\t%11.3e  %s\n", value, sformat<Args...>(label, args...));
}

void print_site_species(System& sys, const Unknown& site, const Style& style) {
  Messages& msg = sys.msg;
  const int width = style.name_width;
  msg.report("\t%-*s%12s%12s%12s%12s\n", width, " ", " ", "Mole", " ", "Log");
  msg.report("\t%-*s%12s%12s%12s%12s\n\n", width, "Species", "Moles", "Fraction", "Molality",
             "Molality");
  for (const SpeciesListEntry& entry : sorted_species(sys.model)) {
    if (entry.master_species != &site.master_species()) continue;
    const Species& species = *entry.species;
    // The share of the sites that the species occupies: 2e-4 mol taking 2 equivalents each on 1e-3
    // mol of sites gives 0.4. Below MIN_RELATED_SITES the share is given as 0, which avoids
    // dividing by a vanishing amount.
    const double fraction =
        site.moles >= MIN_RELATED_SITES ? species.moles / site.moles * species.equivalents : 0;
    const double molality = species.moles / sys.model.mass_water_aq_x;
    msg.report("\t%-*s%12.3e%12.3f%12.3e%12.3f\n", width, species.name, species.moles, fraction,
               molality, std::log10(molality));
  }
  msg.report("\n");
}

void print_sites_of(System& sys, const Unknown& charge_unknown, const Style& style) {
  Messages& msg = sys.msg;
  for (const Unknown& site : sys.model.x) {
    // A site belongs to the surface whose charge unknown it names as its potential_unknown; the
    // comparison is by address.
    if (site.type != UnknownType::surface || site.potential_unknown != &charge_unknown) continue;
    const SurfaceComp& comp = *site.surface_comp;
    msg.report("%-14s\n\t%11.3e  moles", site.description, site.moles);
    if (comp.phase_name) {
      msg.report("\t[%g mol/(mol %s)]", comp.phase_proportion, comp.phase_name);
    } else if (comp.rate_name) {
      msg.report("\t[%g mol/(mol kinetic reactant %s)]", comp.phase_proportion, comp.rate_name);
    }
    msg.report("\n");
    print_site_species(sys, site, style);
  }
}

void print_area(Messages& msg, const Unknown& charge_unknown, std::string_view unit) {
  const SurfaceCharge& charge = *charge_unknown.surface_charge;
  const SurfaceComp& comp = *charge_unknown.surface_comp;
  // The carrier is the phase or, failing that, the kinetic reactant that the surface is tied to.
  // With a carrier the field grams holds moles and the specific area is per mole; with neither
  // name both are in grams.
  if (const Name carrier = comp.phase_name ? comp.phase_name : comp.rate_name) {
    print_value(msg, charge.specific_area, "specific area, %s/mol %s", unit, carrier);
    print_value(msg, charge.area(), "%s for %11.3e moles of %s\n", unit, charge.grams, carrier);
  } else {
    print_value(msg, charge.specific_area, "specific area, %s/g", unit);
    print_value(msg, charge.area(), "%s for %11.3e g\n", unit, charge.grams);
  }
}

void print_layer_water(System& sys, const SurfaceCharge& charge) {
  const Model& model = sys.model;
  const double all_layers = model.mass_water_surfaces_x;
  sys.msg.report("\tWater in diffuse layer: %8.3e kg, %4.1f%% of total DDL-water.\n",
                 charge.mass_water, all_layers == 0 ? 0 : 100 * charge.mass_water / all_layers);

  const Surface& surface = *sys.use.surface.ptr;
  if (!(surface.debye_lengths > 0)) return;
  // The pore is shared, so the areas of all charged surfaces are added up, not just that of the
  // surface being printed.
  double area = 0;
  for (const Unknown& unknown : model.x) {
    if (unknown.type == UnknownType::surface_charge) area += unknown.surface_charge->area();
  }
  // For a cylinder the volume over the wall area is r/2, hence r = 2V/A. One kg of bulk water on
  // 1000 m2 gives 2 * 1e-3 / 1000 = 2e-6 m. The free pore is narrower by the thickness of the
  // layer.
  const double radius = 2 * M3_PER_KG_WATER * model.mass_water_bulk_x / area;  // of a cylinder
  sys.msg.report("\tRadius of total pore:   %8.3e m; of free pore: %8.3e m.\n", radius,
                 radius - surface.thickness);
}

/// The position of a charge record among the species' diffuse layers.
std::size_t layer_of(System& sys, const SurfaceCharge& charge) {
  // The position is the count of surface_charge unknowns that come before this one, so the
  // species' diff_layer must be filled in the order of model.x. Nothing is returned after
  // fatal_msg, which therefore must not come back.
  std::size_t layer = 0;
  for (const Unknown& unknown : sys.model.x) {
    if (unknown.type != UnknownType::surface_charge) continue;
    if (unknown.surface_charge == &charge) return layer;
    ++layer;
  }
  sys.msg.fatal_msg("In print_diffuse_layer: component not found, %s.", charge.name);
}

// Looks up g through two indices, the layer in the species and then g_index in the charge record.
// An index out of range at either step means no excess, given as 0.
double excess_factor(const Species& species, const SurfaceCharge& charge, std::size_t layer) {
  if (layer >= species.diff_layer.size()) return 0;
  const int index = species.diff_layer[layer].g_index;
  return index >= 0 && index < isize(charge.g) ? charge.g[index].g : 0;
}

void print_diffuse_layer(System& sys, const SurfaceCharge& charge) {
  Messages& msg = sys.msg;
  const std::size_t layer = layer_of(sys, charge);
  const bool traced = sys.knobs.debug_diffuse_layer;
  print_layer_water(sys, charge);
  if (traced) {
    msg.report("\n\t\tDistribution of species in diffuse layer\n\n");
    msg.report("\n\tSpecies     \t    Moles   \tMoles excess\t      g\n");
  }

  EltList totals;
  for (const Species* species : sys.model.s_x) {
    if (!species->is_solute()) continue;
    const double molality = under(species->lm);
    const double g = excess_factor(*species, charge, layer);
    // The excess over what the layer's water would hold at the bulk molality. With molality 0.01,
    // 1 kg of bulk water, g = 0.5, erm_ddl = 1 and 0.1 kg in the layer, the excess is 0.005 mol
    // and the moles below come to 0.006.
    const double excess = molality * (sys.model.mass_water_aq_x * species->erm_ddl * g +
                                      charge.mass_water * (species->erm_ddl - 1));
    // Strong exclusion can make the sum negative, and the layer cannot hold less than nothing.
    const double moles = std::max(excess + molality * charge.mass_water, 0.0);
    if (traced) msg.report("\t%-12s\t%12.3e\t%12.3e\t%12.3e\n", species->name, moles, excess, g);
    add_elt_list(totals, species->elts, moles);
  }
  // Many species carry the same element, so their entries are combined before the loop below
  // prints one line for each.
  elt_list_combine(totals);

  msg.report("\n\tTotal moles in diffuse layer (excluding water)%s\n\n",
             sys.use.surface.ptr->dl_type == DlType::donnan ? ", Donnan calculation " : "");
  msg.report("\tElement       \t     Moles\n");
  for (const auto& [element, moles] : totals) msg.report("\t%-14s\t%12.4e\n", element->name, moles);
}

/// The end of the block of an electrostatic surface.
void print_area_layer_and_sites(System& sys, const Unknown& charge_unknown, const Style& style) {
  print_area(sys.msg, charge_unknown, style.area_unit);
  if (sys.model.dl_type_x != DlType::none) print_diffuse_layer(sys, *charge_unknown.surface_charge);
  sys.msg.report("\n");
  print_sites_of(sys, charge_unknown, style);
}

/// Writes the name and the charge of the surface of an unknown, and answers the charge, eq.
double print_surface_charge(System& sys, const Unknown& unknown) {
  const std::string_view name = surface_of(unknown);
  const bool has_layer = sys.model.dl_type_x != DlType::none;
  // With a diffuse layer, calculated holds the charge of surface and layer together, so the
  // surface's own charge has to be worked out separately. The same is done for a plain site;
  // otherwise calculated is already the surface charge.
  const double charge = has_layer || unknown.type == UnknownType::surface
                            ? calc_surface_charge(sys, name)
                            : unknown.calculated;
  sys.msg.report("%-14s\n", name);
  if (has_layer) print_value(sys.msg, unknown.calculated, "Surface + diffuse layer charge, eq");
  print_value(sys.msg, charge, "Surface charge, eq");
  return charge;
}

void print_double_layer_surface(System& sys, const Unknown& unknown) {
  Messages& msg = sys.msg;
  const double charge = print_surface_charge(sys, unknown);
  if (const double area = unknown.surface_charge->area(); area > 0) {
    // Equivalents times the Faraday constant over the area: 1e-5 eq on 10 m2 gives 0.0965 C/m2.
    print_value(msg, charge * F_COULOMB / area, "sigma, C/m**2");
  } else {
    msg.report("\tundefined  sigma, C/m**2\n");
  }
  // The master's la is half the log10 of exp(F*psi/RT), hence the factor -2. With la = 1 at 25 C,
  // log_factor is -2, psi is 0.118 V, -F*psi/RT is -4.61 and its exponential 0.01.
  const double log_factor = -2 * unknown.master_species().la;
  print_value(msg, -log_factor * nernst_slope(sys.model.tk_x), "psi, V");
  print_value(msg, log_factor * LOG_10, "-F*psi/RT");
  print_value(msg, std::exp(log_factor * LOG_10), "exp(-F*psi/RT)");
  print_area_layer_and_sites(sys, unknown, STANDARD);
}

void print_uncharged_site(System& sys, const Unknown& site) {
  print_surface_charge(sys, site);
  sys.msg.report("%-14s\n", site.description);
  print_value(sys.msg, site.moles, "moles");
  print_site_species(sys, site, STANDARD);
}

void print_plane_charges(System& sys, const Unknown& plane0) {
  Messages& msg = sys.msg;
  const SurfaceCharge& record = *plane0.surface_charge;
  const double eq_per_sigma = record.area() / F_COULOMB;
  std::array<double, PLANES> charge{};
  for (int plane = 0; plane < PLANES; ++plane) {
    charge[plane] = outer_plane(plane0, plane).calculated;
  }
  // The calculated value of plane 0 lacks the charge of the sites' master species, which is added
  // here: 1e-3 mol with z = -0.5 adds -5e-4 eq.
  for (const Unknown* site : plane0.site_unknowns) {
    charge[0] += site->moles * site->master_species().z;
  }
  // At this point charge[2] still includes the diffuse layer. It has to be printed as part of the
  // total before sigma2 replaces it, so the sum over the planes at the end leaves the layer out.
  if (sys.model.dl_type_x != DlType::none) {
    print_value(msg, (record.sigma0 + record.sigma1) * eq_per_sigma + charge[2],
                "Surface + diffuse layer charge, eq\n");
    charge[2] = record.sigma2 * eq_per_sigma;
  }
  for (int plane = 0; plane < PLANES; ++plane) {
    print_value(msg, charge[plane], "Surface charge, plane %d, eq", plane);
  }
  print_value(msg, charge[0] + charge[1] + charge[2], "Sum of surface charge, all planes, eq\n");
}

void print_cd_music_surface(System& sys, const Unknown& plane0) {
  Messages& msg = sys.msg;
  const SurfaceCharge& charge = *plane0.surface_charge;
  const auto la = [&](int plane) { return outer_plane(plane0, plane).master_species().la; };

  msg.report("%-14s\n", surface_of(plane0));
  print_plane_charges(sys, plane0);
  if (charge.area() > 0) {
    print_value(msg, charge.sigma0, "sigma, plane 0, C/m**2");
    print_value(msg, charge.sigma1, "sigma, plane 1, C/m**2");
    print_value(msg, charge.sigma2, "sigma, plane 2, C/m**2");
    print_value(msg, charge.sigmaddl, "sigma, diffuse layer, C/m**2\n");
  } else {
    msg.report("\tundefined  sigma, C/m**2\n");
  }
  for (int plane = 0; plane < PLANES; ++plane) {
    // Unlike in print_double_layer_surface, la here is the whole log10 of exp(-F*psi/RT). With la
    // = 1 at 25 C, psi is -0.0592 V and the factor printed below is 10.
    print_value(msg, -la(plane) * nernst_slope(sys.model.tk_x), "psi, plane %d, V", plane);
  }
  msg.report("\n");
  for (int plane = 0; plane < PLANES; ++plane) {
    print_value(msg, std::pow(10.0, la(plane)), "exp(-F*psi/RT), plane %d", plane);
  }
  msg.report("\n");
  print_value(msg, charge.capacitance0, "capacitance 0-1, F/m^2");
  print_value(msg, charge.capacitance1, "capacitance 1-2, F/m^2");
  print_area_layer_and_sites(sys, plane0, CD_MUSIC);
}

}  // namespace

void print_surface(System& sys) {
  const Surface* surface = sys.use.surface.ptr;
  if (!sys.pr.all || !sys.pr.surface || !surface) return;
  if (sys.progress.reacting()) print_centered(sys.msg, "Surface composition");

  for (const Unknown& unknown : sys.model.x) {
    // Sites of an electrostatic surface are passed over here, because print_sites_of lists them
    // under their charge unknown.
    if (unknown.type == UnknownType::surface && !surface->is_electrostatic()) {
      print_uncharged_site(sys, unknown);
    } else if (unknown.type == UnknownType::surface_charge) {
      if (surface->type == SurfaceType::cd_music) {
        print_cd_music_surface(sys, unknown);
      } else {
        print_double_layer_surface(sys, unknown);
      }
    }
  }
}

}  // namespace lumivo
