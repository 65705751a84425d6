/*
 * Reads aqueous, exchange and surface master species lines and enters each complete one in the
 * database. All three readers start with read_master_names, which takes the element and species
 * words, or reports an error and gives none. The aqueous reader goes on to alkalinity and weights,
 * while the surface reader also makes sure that the potential masters of its surface exist. A
 * Master is built locally and moved into the database last, so a line that fails adds none.
 */
#include "input/blocks.h"
#include "input/options.h"
#include "input/values.h"
#include "store/formula.h"

namespace lumivo {
namespace {

// Reuses a species that is already stored; otherwise splits the word into name and charge and
// stores a new one. Null means that get_token could not parse the word.
Species* find_or_create_species(Database& db, std::string_view word) {
  if (Species* species = db.s_search(word)) return species;
  const std::optional<SpeciesName> parsed = get_token(db.msg, word);
  return parsed ? &db.s_store(parsed->name, parsed->z, false) : nullptr;
}

/// The element and the species that every master line begins with.
std::optional<Master> read_master_names(Reader& reader, SpeciesType type) {
  const Token element = reader.token();
  if (element.type != TokenClass::upper) {
    reader.parse_error("Reading element for master species.");
    return std::nullopt;
  }
  const std::string name = valence_state_name(element.text);
  // Drops an earlier master of this name, so that a repeated line replaces it instead of adding a
  // second.
  reader.db.master_delete(name);
  Master master{.element = &reader.db.element_store(name), .type = type, .is_primary = true};

  const Token species = reader.token();
  const bool on_surface = type == SpeciesType::surface;
  // The electron needs its own test because its name begins with a lower-case letter; a surface
  // line refuses it.
  if (species.type == TokenClass::upper || (species.text == "e-" && !on_surface)) {
    master.species = find_or_create_species(reader.db, species.text);
  }
  if (!master.species) {
    reader.parse_error("Reading %smaster species name.", on_surface ? "surface " : "");
    return std::nullopt;
  }
  return master;
}

/// The electron is listed as an element, but has no weight.
bool has_weight(const Element& element) { return element.name != "E"; }

// Needs a master from a successful read_master_names, which guarantees that the species
// dereferenced here is set.
void report_missing(Reader& reader, const Master& master, std::string_view what) {
  reader.error("Expected %s for master species, %s, in master species input.", what,
               master.species->name);
}

void read_aqueous_master(Reader& reader) {
  std::optional<Master> master = read_master_names(reader, SpeciesType::aqueous);
  if (!master) return;

  const std::optional<double> alk = reader.number();
  if (!alk) return report_missing(reader, *master, "alkalinity");
  master->alk = *alk;

  // In the line "Ca Ca+2 0 Ca 40.08" the fourth word is a formula and goes to gfw_formula; a
  // number in that place goes to gfw.
  if (reader.peek().type == TokenClass::upper) {
    master->gfw_formula = reader.name();
  } else if (const std::optional<double> gfw = reader.number()) {
    master->gfw = *gfw;
  } else {
    return report_missing(reader, *master, "gram formula weight");
  }

  Element& element = *master->element;
  // A bracket marks a valence state: Fe is primary and needs the element weight as a further
  // number, while Fe(+2) is secondary and needs none.
  master->is_primary = !contains(element.name, "(");
  if (master->is_primary && has_weight(element)) {
    const std::optional<double> gfw = reader.number();
    if (!gfw) return reader.error("Expected gram formula weight for element, %s.", element.name);
    element.gfw = *gfw;
  }
  reader.db.master_add(std::move(*master));
}

void read_exchange_master(Reader& reader) {
  std::optional<Master> master = read_master_names(reader, SpeciesType::exchange);
  if (!master) return;
  if (has_weight(*master->element)) master->element->gfw = 0;
  reader.db.master_add(std::move(*master));
}

/// The master species whose activity is the Boltzmann factor of one plane of a surface.
void add_psi_master(Database& db, std::string_view surface_name, SpeciesType plane) {
  const std::string name = std::string(surface_name).append(psi_suffix(plane));
  // Surface lines with the same surface name share these masters: the first line creates them and
  // later ones stop here.
  if (db.master_search(name)) return;

  Species& species = db.s_store(name, 0, false);
  species.type = plane;
  species.elts.clear();
  get_elts_in_species(db, name, 1, species.elts);
  elt_list_combine(species.elts);
  // An identity reaction: the coefficients -1 and 1 on the same species cancel out.
  species.rxn = {.token = {{&species, -1, species.name}, {&species, 1, species.name}}};
  db.master_add(
      {.element = &db.element_store(name), .species = &species, .type = plane, .is_primary = true});
}

void read_surface_master(Reader& reader) {
  std::optional<Master> master = read_master_names(reader, SpeciesType::surface);
  if (!master) return;
  const std::string_view surface_name = surface_name_of(master->element->name);
  reader.db.master_add(std::move(*master));
  for (const SpeciesType plane :
       {SpeciesType::surface_psi, SpeciesType::surface_psi1, SpeciesType::surface_psi2}) {
    add_psi_master(reader.db, surface_name, plane);
  }
}

}  // namespace

void read_master_species(Reader& reader) {
  while (reader.next_line()) read_aqueous_master(reader);
}

void read_exchange_master_species(Reader& reader) {
  while (reader.next_line()) read_exchange_master(reader);
}

void read_surface_master_species(Reader& reader) {
  read_options(reader, "SURFACE_MASTER_SPECIES", {}, read_surface_master);
}

}  // namespace lumivo
