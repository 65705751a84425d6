/*
 * Turns a SURFACE block into a Surface in the store: its sites, the charges that the sites share,
 * and the settings of the electrostatic and diffuse layer models. Option lines go through the
 * table to their handlers and data lines go to read_site_line, which finds or adds the charge of
 * the site. A site refers to its charge by an index into surface.charge, so whatever reorders that
 * list has to renumber the sites. Checks that weigh several settings against each other wait until
 * the block has been read, when the order of the options no longer matters.
 */
#include <algorithm>

#include "input/blocks.h"
#include "input/entity_header.h"
#include "input/options.h"
#include "input/sites.h"
#include "store/formula.h"

namespace lumivo {
namespace {

// Fills in the messages of read_site, which is worded for whichever block calls it.
constexpr SiteWording WORDING = {
    .site = "surface", .sorbent = "surface", .amount = "number of surface sites in moles"};

// Goes with zero grams into the charge of an unrelated site; the numbers on a site line can
// replace both.
constexpr double DEFAULT_SPECIFIC_AREA = 600;  // m2/g
constexpr double DEFAULT_CAPACITANCE0 = 1;     // F/m2
constexpr double DEFAULT_CAPACITANCE1 = 5;

// Needs the index that join_charge sets. The reference may dangle once another charge is added to
// the list.
SurfaceCharge& charge_of(Surface& surface, const SurfaceComp& site) {
  return surface.charge[static_cast<std::size_t>(site.charge)];
}

/// The index of the charge of that name, or the number of charges.
int find_charge(const Surface& surface, Name name) {
  const auto found = std::ranges::find(surface.charge, name, &SurfaceCharge::name);
  return static_cast<int>(found - surface.charge.begin());
}

// Parses a local view, so the formula of the site stays whole. Formulas that yield no element fall
// back to the same empty text and so end up under one name.
Name charge_name(Reader& reader, const SurfaceComp& site) {
  std::string_view formula = site.formula;
  return reader.intern(surface_name_of(get_elt(reader.msg, formula).value_or("")));
}

// Site lines.

void join_charge(Reader& reader, Surface& surface, SurfaceComp& site) {
  const Name name = charge_name(reader, site);
  // For a new name the result is the size of the list, which is also the index that push_back
  // gives the new charge below. With two charges present, a third name gets 2 and needs no second
  // search.
  site.charge = find_charge(surface, name);
  if (site.charge < std::ssize(surface.charge)) return;

  const bool related = site.is_related();
  // The charge takes its starting area and mass from the site that first names it: 0 m2/g and 1
  // gram if that site is related, 600 m2/g and 0 grams if not. Later sites of the same name join
  // it as it is.
  surface.charge.push_back({.name = name,
                            .specific_area = related ? 0 : DEFAULT_SPECIFIC_AREA,
                            .grams = related ? 1.0 : 0.0,
                            .capacitance0 = DEFAULT_CAPACITANCE0,
                            .capacitance1 = DEFAULT_CAPACITANCE1});
}

void read_site_mobility(Reader& reader, Surface& surface, SurfaceComp& site) {
  if (!equal_nocase(reader.peek().text, "dw")) return;
  reader.token();
  const std::optional<double> dw = reader.number();
  if (!dw) return reader.error("Expected surface diffusion coefficient (m2/s).\n");
  site.dw = *dw;
  // A coefficient of zero or less is stored but does not turn on transport.
  if (site.dw <= 0) return;
  surface.transport = true;
  // These flags already cover the present site, because read_site_line calls note_relation first.
  if (surface.related_rate || surface.related_phases) {
    reader.error("Can't transport surfaces related to phases or rates (yet).");
  }
}

/// site [specific area [grams] [dw coefficient]] [sites moles]
void read_site_line(Reader& reader, Surface& surface) {
  SurfaceComp read;
  if (!read_site(reader, WORDING, read)) return;
  // The site moves into the list before the rest of the line is read, so the steps below change
  // the stored element.
  SurfaceComp& site = surface.comps.emplace_back(std::move(read));
  note_relation(surface, site);
  join_charge(reader, surface, site);

  SurfaceCharge& charge = charge_of(surface, site);
  // Grams and dw are looked for only behind an area. The area belongs to the charge, so a second
  // site that gives one overwrites it for the sites that share the charge, while a line without
  // numbers here leaves it alone.
  if (reader.optional_number(charge.specific_area)) {
    reader.optional_number(charge.grams);
    read_site_mobility(reader, surface, site);
  }
  read_moles_held(reader, site);
}

// Options.

void read_diffuse_layer(Reader& reader, Surface& surface) {
  surface.dl_type = DlType::diffuse_layer;
  // Without a number the thickness returns to that of a fresh Surface, not to one set earlier in
  // the block.
  surface.thickness = option_number(reader).value_or(Surface().thickness);
}

/// The number after a word of -donnan, which may be left out at the end of the line.
bool read_donnan_value(Reader& reader, double& value, const char* expected) {
  if (reader.at_end() || reader.optional_number(value)) return true;
  reader.line_error("Expected number %s.", expected);
  return false;
}

// Takes the number along with its word, or read_donnan would store that number as the thickness.
// In "-donnan 1e-8 viscosity 0.5" the loop stores 1e-8 and sets thickness_given, then this stores
// 0.5 as the viscosity. With thickness_given set, a word in d is refused. False ends the line.
bool read_donnan_word(Reader& reader, Surface& surface, bool thickness_given) {
  switch (reader.token().initial()) {
    case 'd':
      if (!thickness_given) {
        return read_donnan_value(reader, surface.debye_lengths, "of Debye lengths (1/k)");
      }
      reader.line_error(
          "You must enter EITHER thickness OR Debye lengths (1/k),\n"
          "\t   and relative DDL viscosity, DDL limit.\n"
          "Correct is (for example): -donnan 1e-8 viscosity 0.5\n"
          " or (default values):     -donnan debye_lengths 1 viscosity 1 limit 0.8");
      return false;
    case 'v': return read_donnan_value(reader, surface.ddl_viscosity, "for relative DDL viscosity");
    case 'l':
      return read_donnan_value(reader, surface.ddl_limit,
                               "for maximum of DDL water as fraction of bulk water");
    default:
      reader.line_error(
          "Expected diffuse layer thickness (m) or Debye lengths (1/k) for \n"
          "\tcalculating the thickness, and relative DDL viscosity and DDL limit.\n"
          "Correct is (for example): -donnan 1e-8 visc 0.5\n"
          " or (default values):     -donnan debye_lengths 1 visc 1 lim 0.8");
      return false;
  }
}

void read_donnan(Reader& reader, Surface& surface) {
  surface.dl_type = DlType::donnan;
  bool thickness_given = false;
  while (!reader.at_end()) {
    if (reader.optional_number(surface.thickness)) {
      thickness_given = true;
    } else if (!read_donnan_word(reader, surface, thickness_given)) {
      return;
    }
  }
}

void read_capacitances(Reader& reader, Surface& surface) {
  if (surface.comps.empty()) {
    return reader.line_error("Surface component has not been defined for capacitances.");
  }
  // The values go to the charge of the latest site, and so to the other sites of that charge too.
  // A value that is left out keeps its present setting.
  SurfaceCharge& charge = charge_of(surface, surface.comps.back());
  charge.capacitance0 = option_number(reader).value_or(charge.capacitance0);
  charge.capacitance1 = option_number(reader).value_or(charge.capacitance1);
}

void read_sites_units(Reader& reader, Surface& surface) {
  switch (reader.token().initial()) {
    case 'a': surface.sites_units = SitesUnits::absolute; break;
    case 'd': surface.sites_units = SitesUnits::density; break;
    default:
      reader.error(
          "Character string expected to be 'Absolute' or 'Density' to define the units of the "
          "first item in the definition of a surface component.\n");
  }
}

// Ends in an error whether or not a capacitance is given; the type, and the number if there is
// one, are stored all the same.
void read_constant_capacitance(Reader& reader, Surface& surface) {
  surface.type = SurfaceType::ccm;
  const std::optional<double> capacitance = reader.number();
  if (!capacitance) return reader.error("Expected capacitance for constant_capacitance model.\n");
  if (!surface.comps.empty()) charge_of(surface, surface.comps.back()).capacitance0 = *capacitance;
  reader.error("Constant capacitance model not implemented.");
}

// The end of the block.

void sort_charges(Reader& reader, Surface& surface) {
  std::ranges::stable_sort(surface.charge, name_compare);
  // Sorting moves the charges but not the indexes kept in the sites, so each index is looked up
  // again by name. A site whose charge moves from place 0 to place 1 would otherwise point at
  // another charge.
  for (SurfaceComp& site : surface.comps) {
    site.charge = find_charge(surface, charge_name(reader, site));
  }
}

/// The sites of one charge move together, as fast as the last of them that is mobile.
void share_mobility(Surface& surface) {
  // Starts at zero, which here means that no mobile site has been seen for the charge. Sites with
  // 1e-9 and then 2e-9 on one charge both end with 2e-9, and an immobile site beside them gets
  // 2e-9 too.
  std::vector<double> dw(surface.charge.size());
  for (const SurfaceComp& site : surface.comps) {
    if (site.dw > 0) dw[static_cast<std::size_t>(site.charge)] = site.dw;
  }
  for (SurfaceComp& site : surface.comps) {
    const double shared = dw[static_cast<std::size_t>(site.charge)];
    if (shared > 0) site.dw = shared;
  }
}

void check_transport(Reader& reader, const Surface& surface) {
  if (surface.type == SurfaceType::no_edl) {
    reader.error("Must use default Dzombak and Morel or -cd_music for surface transport.");
  }
  if (surface.dl_type == DlType::none) {
    reader.error("Must use -donnan or -diffuse_layer for surface transport.");
  }
}

void check_areas(Reader& reader, const Surface& surface) {
  for (const SurfaceCharge& charge : surface.charge) {
    if (charge.area() <= 0) reader.error("Surface area not defined for %s.\n", charge.name);
  }
}

// Settles conflicts between the model and the diffuse layer. Without electrostatics the layer is
// dropped, and CD_MUSIC swaps diffuse_layer for donnan, both with a warning. Debye lengths have no
// such substitute and are an error with CD_MUSIC.
void check_diffuse_layer(Reader& reader, Surface& surface) {
  if (surface.type == SurfaceType::no_edl && surface.dl_type != DlType::none) {
    reader.warning(
        "No electrostatic term calculations do not allow calculation of the diffuse layer "
        "composition.\n");
    surface.dl_type = DlType::none;
  }
  if (surface.type != SurfaceType::cd_music) return;
  if (surface.dl_type == DlType::diffuse_layer) {
    reader.warning(
        "Borkovec and Westall diffuse layer calculation is not allowed with a CD_MUSIC surface.\n"
        "\tUsing Donnan diffuse layer calculation.");
    surface.dl_type = DlType::donnan;
  }
  if (surface.debye_lengths > 0) {
    reader.error(
        "Variable DDL thickness is not permitted in CD_MUSIC. Fix DDL thickness\n"
        "\tfor example (default value): -donnan 1e-8");
  }
}

}  // namespace

void read_surface(Reader& reader) {
  Store& store = reader.store;
  Surface& surface = define_entity(reader, store.entities.surface, store.use.surface);
  const Options options = {
      {"equilibrate", equilibrate_option(surface, "surface")},
      {"equil", same_as("equilibrate")},
      {"diff", same_as("diffuse_layer")},
      {"diffuse_layer", into(surface, read_diffuse_layer)},
      {"no_edl", set_to(surface.type, SurfaceType::no_edl)},
      {"no_electrostatic", same_as("no_edl")},
      {"only_counter_ions", set_to(surface.only_counter_ions, true)},
      {"donnan", into(surface, read_donnan)},
      {"cd_music", set_to(surface.type, SurfaceType::cd_music)},
      {"capacitances", into(surface, read_capacitances)},
      {"sites", same_as("sites_units")},
      {"sites_units", into(surface, read_sites_units)},
      {"constant_capacitance", into(surface, read_constant_capacitance)},
      {"ccm", same_as("constant_capacitance")},
  };
  read_options(reader, "SURFACE", options, into(surface, read_site_line));

  sort_charges(reader, surface);
  if (surface.transport) {
    // Runs ahead of check_diffuse_layer, which may change dl_type, and so judges the layer as the
    // block set it.
    check_transport(reader, surface);
    share_mobility(surface);
  }
  if (surface.is_electrostatic()) check_areas(reader, surface);
  check_diffuse_layer(reader, surface);
}

}  // namespace lumivo
