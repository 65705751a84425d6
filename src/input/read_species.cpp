/*
 * Reads the blocks that define aqueous, exchange and surface species. In each, a reaction equation
 * creates or redefines a species, and the option lines after it change that species through a
 * shared `Current`. `define_species` does the work common to the three kinds, and a wrapper for
 * each kind then sets its type and activity model before any option is applied, so options
 * override those defaults. `read_species_block` joins the common options with those of the kind.
 */
#include <vector>

#include "input/blocks.h"
#include "input/options.h"
#include "input/reaction_options.h"
#include "store/formula.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// The coefficient of the ionic strength in log gamma of an uncharged species.
constexpr double NEUTRAL_GAMMA_B = 0.1;
/// The `gamma_b` that marks an exchange species with the Davies equation.
constexpr double DAVIES_GAMMA_B = 99.9;

// What all species share.

/// The species that the equation of the line defines, in place of any of that name.
Species* define_species(Reader& reader) {
  std::optional<Equation> equation = read_equation(reader, EquationKind::association);
  if (!equation) return nullptr;

  // The first token is the species being defined. `defined` refers into the equation, so it must
  // not be used once the reaction has been moved out below.
  const RxnToken& defined = equation->rxn.token.front();
  Species& species = reader.db.s_store(defined.name, defined.z, true);
  for (RxnToken& token : equation->rxn.token) {
    // Links the tokens to their stored species without redefining them. `sites_taken` depends on
    // these pointers.
    token.species = &reader.db.s_store(token.name, token.z, false);
  }
  species.rxn = std::move(equation->rxn);
  species.elts = std::move(equation->elts);
  // The counts come from `species.elts`, since the list in `equation` has just been moved from.
  species.carbon = elt_list_coef(species.elts, "C");
  species.hydrogen = elt_list_coef(species.elts, "H");
  species.oxygen = elt_list_coef(species.elts, "O");
  return &species;
}

void read_mole_balance(Reader& reader, Species& species) {
  species.mole_balance = reader.name();
  // Clearing first makes a repeated option replace the earlier balance instead of adding to it.
  species.mole_balance_elts.clear();
  get_secondary_in_species(reader.db, species.mole_balance, 1, species.mole_balance_elts);
  elt_list_combine(species.mole_balance_elts);
}

void read_gamma_parameters(Reader& reader, std::initializer_list<double*> parameters) {
  // Too few numbers cause only a warning; the caller's choice of model and the values already read
  // remain.
  if (reader.numbers(parameters) < 2) {
    reader.warning("Expecting 2 activity-coefficient parameters, a and b.");
  }
}

void read_ion_size(Reader& reader, Species& species) {
  if (reader.numbers({&species.gamma_a}) == 0) {
    reader.warning("Expecting activity-coefficient parameter, a.");
  }
}

// Aqueous species.

struct SpecialSpecies {
  std::string_view name;
  // Points to the member of `Database` that keeps a direct pointer to this species, so one loop
  // can fill six different members.
  Species* Database::*role;
  SpeciesType type;
};

constexpr std::array<SpecialSpecies, 6> SPECIAL_SPECIES = {{
    {"H+", &Database::s_hplus, SpeciesType::hydrogen_ion},
    {"H3O+", &Database::s_h3oplus, SpeciesType::hydrogen_ion},
    {"e-", &Database::s_eminus, SpeciesType::electron},
    {"H2O", &Database::s_h2o, SpeciesType::water},
    {"H2", &Database::s_h2, SpeciesType::aqueous},
    {"O2", &Database::s_o2, SpeciesType::aqueous},
}};

Species* define_aqueous_species(Reader& reader) {
  Species* species = define_species(reader);
  if (!species) return nullptr;

  // The charge is compared within a tolerance, because it is a floating-point number that need not
  // be exactly 0.
  const bool neutral = equal(species->z, 0, COEF_TOLERANCE);
  species->gamma_model = neutral ? GammaModel::neutral : GammaModel::davies;
  species->gamma_b = neutral ? NEUTRAL_GAMMA_B : 0;
  species->type = contains(species->name, "(s)") ? SpeciesType::solid : SpeciesType::aqueous;
  // Runs after the general type has been set, so that a special type replaces it. For `H2` and
  // `O2` the type is the ordinary aqueous one, and the row serves to record the pointer.
  for (const SpecialSpecies& special : SPECIAL_SPECIES) {
    if (species->name != special.name) continue;
    reader.db.*special.role = species;
    species->type = special.type;
  }
  // The electron and water get an activity coefficient of 1 in place of the model chosen from
  // their charge.
  if (species->type == SpeciesType::electron || species->type == SpeciesType::water) {
    species->gamma_model = GammaModel::unity;
  }
  return species;
}

auto use_gamma_model(GammaModel model) {
  return [model](Reader&, Species& species) { species.gamma_model = model; };
}

void read_gamma(Reader& reader, Species& species) {
  species.gamma_model = GammaModel::debye_huckel;
  read_gamma_parameters(reader, {&species.gamma_a, &species.gamma_b});
}

void read_llnl_gamma(Reader& reader, Species& species) {
  species.gamma_model = GammaModel::llnl;
  read_ion_size(reader, species);
}

void read_dw(Reader& reader, Species& species) { reader.numbers({&species.dw}); }

void read_erm_ddl(Reader& reader, Species& species) {
  reader.numbers({&species.erm_ddl});
  if (species.erm_ddl >= 0) return;
  reader.warning("Expecting enrichment factor > 0, resetting to erm_ddl = 1.");
  species.erm_ddl = 1;
}

void read_millero(Reader& reader, Species& species) {
  reader.store.pr.print_density = read_analytical_terms(reader, species.millero);
}

// Exchange and surface species.

/// The coefficient of the last term that is itself a species of the sorbent, or 0.
double sites_taken(const Species& species, SpeciesType sorbent) {
  // The loop does not stop at a match, so with two terms of the sorbent type the later coefficient
  // replaces the first; they are not summed.
  double sites = 0;
  for (const RxnToken& term : species.rxn.terms()) {
    if (term.species->type == sorbent) sites = term.coef;
  }
  return sites;
}

void read_offset(Reader& reader, Species& species) {
  const std::optional<double> offset = reader.number();
  // `offset` is dereferenced below without another test, so `fatal_msg` must not return.
  if (!offset) reader.msg.fatal_msg("No offset for log K given");
  // Adds to the log K held so far: 1.5 with an offset of 0.2 becomes 1.7, and a second offset is
  // added on top.
  species.logk[LOGK_LOG_K] += *offset;
}

Species* define_exchange_species(Reader& reader) {
  Species* species = define_species(reader);
  if (!species) return nullptr;
  species->equivalents = sites_taken(*species, SpeciesType::exchange);
  species->type = SpeciesType::exchange;
  species->gamma_model = GammaModel::exchange;
  // The exchanger has a model of its own beside `gamma_model`, which stays `exchange`; the options
  // of this block change `exch_gamma_model`.
  species->exch_gamma_model = GammaModel::unity;

  // Inverse modelling takes exchange species as phases.
  Phase& phase = reader.db.phase_store(species->name);
  phase.formula = species->name;
  phase.type = SpeciesType::exchange;
  phase.check = false;
  // The elements and the reaction are copied as they stand at the definition, so later changes to
  // those of the species do not reach the phase.
  phase.elts = species->elts;
  phase.rxn = species->rxn;
  return species;
}

void use_davies_on_exchanger(Reader& /*reader*/, Species& species) {
  species.exch_gamma_model = GammaModel::davies;
  species.gamma_a = 0;
  // The value is a marker, not a coefficient, so code that uses `gamma_b` has to allow for it.
  species.gamma_b = DAVIES_GAMMA_B;
}

void read_exchange_gamma(Reader& reader, Species& species) {
  species.exch_gamma_model = GammaModel::debye_huckel;
  // The third number is optional, so it is reset first; otherwise the one from an earlier `gamma`
  // line would remain.
  species.gamma_frac_coef = 0;
  read_gamma_parameters(reader, {&species.gamma_a, &species.gamma_b, &species.gamma_frac_coef});
  // Zero for both a and b selects the Davies equation, so `gamma 0 0` has the same effect as
  // `davies`.
  if (species.gamma_a == 0 && species.gamma_b == 0) use_davies_on_exchanger(reader, species);
}

void read_exchange_llnl_gamma(Reader& reader, Species& species) {
  species.exch_gamma_model = GammaModel::llnl;
  read_ion_size(reader, species);
}

Species* define_surface_species(Reader& reader) {
  Species* species = define_species(reader);
  if (!species) return nullptr;
  const double sites = sites_taken(*species, SpeciesType::surface);
  // A surface species without a surface term on the other side counts as one site, so
  // `equivalents` does not become 0. Exchange species have no such replacement.
  species->equivalents = sites == 0 ? 1 : sites;
  species->type = SpeciesType::surface;
  species->gamma_model = GammaModel::surface;
  return species;
}

/// The charge of a central ion is shared between planes 0 and 1 (Hiemstra and van Riemsdijk 1996).
void read_cd_music(Reader& reader, Species& species) {
  reader.numbers(species.cd_music);
  const auto [dz0, dz1, dz2, share_on_plane0, central_charge] = species.cd_music;
  // With input `-1 -6 0 0.25 5`, plane 0 gets 0.25 * 5 - 1 = 0.25, plane 1 gets 0.75 * 5 - 6 =
  // -2.25 and plane 2 gets 0. The two shares add up to the whole central charge.
  species.dz = {share_on_plane0 * central_charge + dz0,
                (1 - share_on_plane0) * central_charge + dz1, dz2};
  // The reaction keeps its own copy, which must be updated together with that of the species.
  species.rxn.dz = species.dz;
}

/// Reads a block of species: the options that every kind takes, with `middle` after those of the
/// reaction and `tail` after those that add to its log K. Abbreviations select the first row that
/// begins with them, so the rows keep this order.
template <class Define>
void read_species_block(Reader& reader, std::string_view block, Current<Species>& species,
                        Options middle, Options tail, Define define) {
  const Options head = {
      {"no_check", species.apply(skip_check)},
      {"check", species.apply(do_check)},
      {"mb", same_as("mole_balance")},
      {"mass_balance", same_as("mole_balance")},
      {"log_k", species.apply(read_log_k_only)},
      {"logk", same_as("log_k")},
      {"delta_h", species.apply(read_delta_h_only)},
      {"deltah", same_as("delta_h")},
      {"analytical_expression", species.apply(read_analytical_expression_only)},
      {"a_e", same_as("analytical_expression")},
      {"ae", same_as("analytical_expression")},
      {"mole_balance", species.apply(read_mole_balance)},
  };
  const Options added = {
      {"add_logk", species.apply(read_add_logk)},
      {"add_log_k", same_as("add_logk")},
      {"add_constant", species.apply(read_add_constant)},
  };
  std::vector<Option> options;
  options.reserve(head.size() + middle.size() + added.size() + tail.size());
  // The order of the parts decides what an abbreviation means: `l` selects `log_k` from the head,
  // not `llnl_gamma`, and `d` selects `delta_h` before `davies` or `dw`.
  for (const Options part : {head, middle, added, tail}) options.insert(options.end(), part);
  read_options(reader, block, options, species.defined_by(define));
}

}  // namespace

void read_solution_species(Reader& reader) {
  // Created here and not in `read_species_block`, because the rows passed to it must already be
  // bound to the same current species that its equations set.
  Current<Species> species{report_no_reaction};
  read_species_block(reader, "SOLUTION_SPECIES", species,
                     {
                         {"gamma", species.apply(read_gamma)},
                         {"llnl_gamma", species.apply(read_llnl_gamma)},
                         {"co2_llnl_gamma", species.apply(use_gamma_model(GammaModel::llnl_co2))},
                         {"activity_water", species.apply(use_gamma_model(GammaModel::water))},
                     },
                     {
                         {"dw", species.apply(read_dw)},
                         {"erm_ddl", species.apply(read_erm_ddl)},
                         {"millero", species.apply(read_millero)},
                     },
                     define_aqueous_species);
}

void read_exchange_species(Reader& reader) {
  Current<Species> species{report_no_reaction};
  // `offset` is among the middle rows, ahead of `add_logk`, and the tail is empty.
  read_species_block(reader, "EXCHANGE_SPECIES", species,
                     {
                         {"gamma", species.apply(read_exchange_gamma)},
                         {"davies", species.apply(use_davies_on_exchanger)},
                         {"offset", species.apply(read_offset)},
                         {"llnl_gamma", species.apply(read_exchange_llnl_gamma)},
                     },
                     {}, define_exchange_species);
}

void read_surface_species(Reader& reader) {
  Current<Species> species{report_no_reaction};
  read_species_block(reader, "SURFACE_SPECIES", species,
                     {
                         {"offset", species.apply(read_offset)},
                     },
                     {
                         {"cd_music", species.apply(read_cd_music)},
                         {"music", same_as("cd_music")},
                     },
                     define_surface_species);
}

}  // namespace lumivo
