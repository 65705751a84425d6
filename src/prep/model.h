#pragma once

#include <array>
#include <vector>

#include "prep/unknown.h"
#include "store/progress.h"
#include "store/solution.h"

namespace lumivo {

/// target += coef
struct SumTerm0 {
  double* target;
  double coef;
};

/// target += source
struct SumTerm1 {
  const double* source;
  double* target;
};

/// target += coef * source
struct SumTerm2 {
  const double* source;
  double* target;
  double coef;
};

/// A species counts `coef` times toward the total of a master species.
struct SpeciesListEntry {
  Species* master_species;
  Species* species;
  double coef;
};

/// One fact about the reactants in use on which the unknowns or the sums depend.
struct ShapeItem {
  enum class Kind {
    gas_phase,
    gas,
    solid_solution,
    end_member,
    pure_phase,
    exchanger,
    surface,
    diffuse_layer,
    site,
    charge,
    site_link,
  };

  Kind kind;
  Name name;
  Name other_name;
  double value = 0;

  bool operator==(const ShapeItem&) const = default;
};

/// The shape of the last prepared model, which the next calculation may reuse. The masters'
/// `in_last_model` flags belong to it.
struct LastModel {
  bool force_prep = true;
  double temperature = 0;  // Celsius at which the log Ks were last computed
  std::vector<ShapeItem> shape;
};

/// The part in a model of a master: what a build leaves in the master's record.
struct MasterRole {
  Master* master;
  MasterIn in_model;
  Unknown* unknown;
  Rxn rxn_model;
  const Rxn* redox_rxn;
};

/// A species' or a phase's reaction in the masters of a model, and its log K at the model's
/// temperature.
struct ModelReaction {
  Rxn rxn_model;
  double lk = 0;
};

/// What a model set in the records of the database when it was built, and the shape that it was
/// built for, so that it can be taken up again as a fresh build would leave it.
struct ModelBook {
  bool keepable = false;  // as built, and with nothing that a fresh build would do otherwise
  bool complete = false;  // the lists below are those of the model in `Model`
  int db_revision = -1;
  State state = State::initialize;
  std::vector<Name> couples;  // of the solution that it was built for
  int default_couple = 0;
  std::vector<Master*> present;  // in the snapshot, hydrogen and oxygen aside; in store order

  std::vector<Unknown> x_as_built;
  std::vector<MasterRole> masters;     // every master that it put in the model
  std::vector<ModelReaction> species;  // of `s_x`, in order
  /// Taken up, its species and masters hold the terms of `species` and `masters`, which hold what
  /// they had before.
  bool lent = false;
  std::vector<Phase*> phases;  // that take part
  std::vector<ModelReaction> phase_reactions;
  std::vector<Species*> absent;  // valence states that its phases hold and it lacks
};

/// What compiling a model gives: its unknowns, its Newton arrays and its sums, and the shape and
/// the records that it was built for. The sums hold addresses of unknowns in `x` and of entries of
/// the Newton arrays, `special` unknowns point into `x`, and the masters' `redox_rxn` into `pe_x`;
/// a copy would point into the original's buffers, so it is only swapped.
struct CompiledModel {
  CompiledModel() = default;
  CompiledModel(const CompiledModel&) = delete;
  CompiledModel& operator=(const CompiledModel&) = delete;

  std::vector<Unknown> x;  // reserved once per model
  Unknown* mu_unknown = nullptr;
  Unknown* ah2o_unknown = nullptr;
  Unknown* ph_unknown = nullptr;
  Unknown* pe_unknown = nullptr;
  Unknown* mass_hydrogen_unknown = nullptr;
  Unknown* mass_oxygen_unknown = nullptr;
  Unknown* charge_balance_unknown = nullptr;
  Unknown* alkalinity_unknown = nullptr;
  Unknown* carbon_unknown = nullptr;
  Unknown* gas_unknown = nullptr;
  // The first of their kind.
  Unknown* solution_phase_boundary_unknown = nullptr;
  Unknown* pure_phase_unknown = nullptr;
  Unknown* surface_unknown = nullptr;
  Unknown* s_s_unknown = nullptr;

  std::vector<double> array;
  std::vector<double> delta;  // the Newton step
  std::vector<double> residual;

  std::vector<SumTerm1> sum_mb1;
  std::vector<SumTerm2> sum_mb2;
  std::vector<SumTerm0> sum_jacob0;
  std::vector<SumTerm1> sum_jacob1;
  std::vector<SumTerm2> sum_jacob2;
  std::vector<SumTerm2> sum_delta;

  std::vector<Species*> s_x;
  std::vector<SpeciesListEntry> species_list;
  std::vector<PeData> pe_x;  // the masters' `redox_rxn` point into it
  int default_pe_x = 0;
  double gfw_water = 0;  // kg/mol, as the sums take it

  LastModel last_model;
  ModelBook book;
};

/// Exchanges two compiled models, member by member and each buffer whole, so that every address
/// into them stays good and goes with its model.
void swap(CompiledModel& a, CompiledModel& b) noexcept;

/// A compiled model that is not in use.
struct KeptModel {
  bool valid = false;
  unsigned long last_used = 0;
  CompiledModel compiled;
};

/// Cells of a column often alternate between a few shapes, a mobile cell with an exchanger and its
/// stagnant cell without one; so many models are kept besides the one in use.
constexpr std::size_t KEPT_MODELS = 4;

/// A species adds `coef` times `source` to the sum of one unknown.
struct MbTerm {
  Unknown* unknown;
  const double* source;
  const double* gamma_source;  // the derivative of the source through the ionic strength
  double coef;
};

/// What compiling the sums works in, kept for its capacity.
struct BuildScratch {
  Rxn rxn;
  EltList elts;
  std::vector<MbTerm> mb_unknowns;
  std::vector<Master*> present;
  std::vector<std::vector<Master*>> master_lists;  // of unknowns that are gone, for their room
};

/// Where a fresh build looks for the species of its model. A species is in the model only when
/// every term of its reaction is, so each is filed under the term that the fewest species share,
/// and a build tries only those filed under a term in the model. The first build of a revision of
/// the database walks every species instead, since a problem that builds one model would not gain.
/// Positions are those in the database's list of species; the filing holds for a length of it.
struct SpeciesIndex {
  int db_revision = -1;
  bool walked = false;  // at the first build of the revision
  bool filed = false;
  std::size_t of_species = 0;
  std::vector<int> keys;             // the terms that species are filed under
  std::vector<int> first;            // of the species of each term in `filed_positions`
  std::vector<int> filed_positions;  // grouped by term, in the order of the database
  std::vector<int> always;           // species to try at every build
  /// Every species that a build has put in a model since the revision, so that the next build can
  /// take them out again; a kept model only puts back some of them.
  std::vector<int> marked;
  std::vector<char> is_marked;
  std::vector<char> is_candidate;
  std::vector<int> candidates;
  std::vector<int> shares;  // scratch of the filing
  std::vector<int> key_of;
};

/// The system being calculated: the compiled model in use, and what the solver has found. The sums
/// hold addresses inside it, so it never moves; a kept model is swapped with its compiled part.
struct Model : CompiledModel {
  Model() = default;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  int count_unknowns() const { return static_cast<int>(x.size()); }
  /// An entry of the Newton matrix; column `count_unknowns()` is the residual.
  double& at(int row, int column) { return array[row * (x.size() + 1) + column]; }

  /// The charge imbalance of the solution, in percent of the equivalents of its ions.
  double percent_error() const { return 100 * cb_x / total_ions_x; }

  BuildScratch scratch;
  SpeciesIndex species_index;
  // Under the Pitzer or SIT model, the species whose log gamma may be other than 0, as of the
  // revision of the model's definitions.
  std::vector<Species*> gamma_species;
  int gamma_revision = -1;
  std::array<KeptModel, KEPT_MODELS> kept;
  unsigned long uses = 0;
  bool same_model = false;
  bool same_temperature = false;
  /// Raised whenever the sums are compiled anew or released; what was derived from them is stale.
  int revision = 0;

  // The solution being calculated.
  Description description_x;
  double tc_x = 0;  // Celsius
  double tk_x = 0;  // K
  double ph_x = 0;
  double solution_pe_x = 0;
  double mu_x = 0;  // ionic strength, mol/kgw
  double ah2o_x = 0;
  double density_x = 0;
  double total_h_x = 0;  // mol
  double total_o_x = 0;
  double total_carbon = 0;
  double total_co2 = 0;
  double cb_x = 0;  // eq
  double total_ions_x = 0;
  double total_alkalinity = 0;
  double mass_water_aq_x = 0;  // kg
  double mass_water_surfaces_x = 0;
  double mass_water_bulk_x = 0;
  double formula_gfw_water = 0;  // the mass of water by the database's atomic weights, kg/mol
  DlType dl_type_x = DlType::none;
  std::vector<Isotope> isotopes_x;
  bool initial_solution_isotopes = false;

  int iterations = 0;
  int gamma_iterations = 0;
  double COSMOT = 0;  // osmotic coefficient of the Pitzer and SIT models
  double DW0 = 0;     // density of pure water, g/cm3
};

/// Releases the unknowns, the Newton arrays and the sums.
void free_model_allocs(Model& model);

/// Empties the sums and `s_x`.
void clear_sums(Model& model);

/// As `free_model_allocs`, and takes every master, species and phase out of the model.
void release_model(Database& db, Model& model);

/// Takes the unknown at a position out of `x`; the later ones move down, so the sums are void.
void unknown_delete(Model& model, int position);

/// The order of the master species in `species_list`: the hydrogen ion, then by element.
bool species_list_compare_master(const SpeciesListEntry& a, const SpeciesListEntry& b);
/// The order of falling contributions to the alkalinity, whatever their sign.
bool species_list_compare_alk(const SpeciesListEntry& a, const SpeciesListEntry& b);

/// Orders `species_list` for a report: the hydrogen ion's group, then by element, then by falling
/// molality.
void species_list_sort(std::vector<SpeciesListEntry>& species_list);

}  // namespace lumivo
