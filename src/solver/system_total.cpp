/*
 * Lists where an element, a valence state or a kind of substance resides in the system, and adds
 * up the amounts. The work is split in two: a request is first resolved into a source, which holds
 * pointers to the species, masters and phases concerned with their coefficients, and the source is
 * then summed with the current moles. A resolved source can thus be summed many times while the
 * model stays the same. Every sum passes through an inventory, which keeps the rows apart from the
 * total because some rows are shown but not counted.
 */
#include "solver/system_total.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "solver/electrostatics.h"
#include "solver/queries.h"

namespace lumivo {
namespace {

using Kind = SystemTotalSource::Kind;

/// The rows found so far, and the total that goes with them.
struct Inventory {
  // Shows a row without counting it, for amounts that another row already covers or that do not
  // belong in the total.
  void list(const SystemRow& row) {
    if (rows) rows->push_back(row);
  }
  void add(const SystemRow& row) {
    list(row);
    sys_tot += row.amount;
  }

  // Null when the caller wants the total alone.
  std::vector<SystemRow>* rows;
  double sys_tot = 0;
};

bool is_valence_state(std::string_view name) { return contains(name, "("); }

// Such a species is left out of the "ex" listing; for an element it gets a row that does not count
// towards the total.
bool is_exchange_master(const Species& species) {
  return species.type == SpeciesType::exchange && species.primary;
}

// A separate mole balance, where a species has one, takes precedence over its ordinary
// composition.
const EltList& valence_states_of(const Species& species) {
  return species.mole_balance_elts.empty() ? species.sys_total : species.mole_balance_elts;
}

/// The coefficient of an element in a list; none when it does not occur. Elements are records of
/// the database, one for each name.
std::optional<double> content(const EltList& list, const Element* element) {
  // Stays empty until the first match, so entries that cancel to 0 still differ from an element
  // that does not occur. Repeated entries add up: 1 and 2 give 3.
  std::optional<double> sum;
  if (!element) return sum;
  for (const EltCoef& entry : list) {
    if (entry.element == element) sum = sum.value_or(0) + entry.coef;
  }
  return sum;
}

// The positions here are also the indices into `water_states` of a source, both when it is filled
// and when it is summed.
constexpr std::array<std::string_view, 2> WATER_STATES = {"H(1)", "O(-2)"};

struct KindWord {
  std::string_view request;
  Kind kind;
  SpeciesType species_type = SpeciesType::aqueous;  // of Kind::species
};

// A request that matches none of these, ignoring case, is taken as the name of an element or
// valence state.
constexpr std::array<KindWord, 7> KIND_WORDS = {{
    {"elements", Kind::elements},
    {"phases", Kind::phases},
    {"aq", Kind::species, SpeciesType::aqueous},
    {"ex", Kind::species, SpeciesType::exchange},
    {"surf", Kind::species, SpeciesType::surface},
    {"s_s", Kind::s_s},
    {"gas", Kind::gas},
}};

// Resolving a request, once per model.

void list_masters(const System& sys, SystemTotalSource& source) {
  for (const Master* master : sys.db.master) {
    // A primary master is kept even when it is not in the model itself, since its element total
    // gathers the valence states that are.
    const bool may_have_total = master->is_primary || master->in_model != MasterIn::not_in;
    if (may_have_total && !is_element_of_water(sys.db, *master)) source.masters.push_back(master);
  }
  for (std::size_t i = 0; i < WATER_STATES.size(); ++i) {
    const Element* state = sys.db.elements.search(WATER_STATES[i]);
    for (const Species* species : sys.model.s_x) {
      if (species->type > SpeciesType::water) continue;
      source.water_states[i].push_back(
          {species, content(valence_states_of(*species), state).value_or(0)});
    }
  }
}

void list_solids(const System& sys, SystemTotalSource& source) {
  for (const Phase* phase : sys.db.phases) {
    if (phase->in_model && phase->type == SpeciesType::solid) source.phases.push_back(phase);
  }
}

void list_species_of_type(const System& sys, const KindWord& word, SystemTotalSource& source) {
  for (const Species* species : sys.model.s_x) {
    if (species->type == word.species_type && !is_exchange_master(*species)) {
      // The coefficient is 1 because these rows count moles of the species, not atoms of an
      // element.
      source.species.push_back({species, 1, word.request});
    }
  }
}

std::string_view kind_of_holder(Messages& msg, const Species& species) {
  if (species.type <= SpeciesType::water) return "aq";
  if (species.type == SpeciesType::exchange) return "ex";
  if (species.type == SpeciesType::surface) return "surf";
  msg.fatal_msg("System_total");
}

void list_holders(System& sys, SystemTotalSource& source) {
  // Sets which species are counted in the diffuse layers. Water comes after the hydrogen ion in
  // SpeciesType, so a request for "O" leaves out the water of the layers, while "O(-2)" includes
  // it.
  const SpeciesType last_solute = source.secondary ? SpeciesType::water : SpeciesType::hydrogen_ion;
  for (const Species* species : sys.model.s_x) {
    const EltList& composition = source.secondary ? valence_states_of(*species) : species->elts;
    const std::optional<double> coef = content(composition, source.element);
    if (!coef) continue;
    const bool counted = source.secondary || !is_exchange_master(*species);
    source.species.push_back({species, *coef, kind_of_holder(sys.msg, *species), counted});
    if (species->type <= last_solute) source.solutes.push_back({species, *coef});
  }
}

// Summing, at every call.

void system_total_elements(const System& sys, const SystemTotalSource& source, Inventory& found) {
  // Hydrogen and oxygen are listed only, so the total returned for "elements" leaves them out.
  found.list({"H", "dis", sys.model.total_h_x});
  found.list({"O", "dis", sys.model.total_o_x});
  for (std::size_t i = 0; i < WATER_STATES.size(); ++i) {
    double moles = 0;
    for (const SystemShare& share : source.water_states[i]) {
      moles += share.species->moles * share.coef;
    }
    found.list({WATER_STATES[i], "dis", moles});
  }
  for (const Master* master : source.masters) {
    // Written as a negation so that a NaN is dropped along with zero. Valence states are not
    // filtered and may show a zero amount.
    if (master->is_primary && !(master->element_total > 0)) continue;
    const SpeciesType type = master->species->type;
    const bool dissolved = type <= SpeciesType::solid;
    const std::string_view sorbed_kind = type == SpeciesType::exchange ? "ex" : "surf";
    const SystemRow row{master->element->name, dissolved ? "dis" : sorbed_kind,
                        master->is_primary ? master->element_total : master->total};
    found.list(row);
    // The element's own row already contains its valence states: with Fe(2) at 0.001, Fe(3) at
    // 0.002 and Fe at 0.003, the total grows by 0.003 and not 0.006. Sorbed elements are listed
    // without being counted.
    if (dissolved && !is_valence_state(row.name)) found.sys_tot += row.amount;
  }
}

void system_total_si(const SystemTotalSource& source, Inventory& found) {
  for (const Phase* phase : source.phases) {
    const double si = model_saturation_index(*phase);
    found.list({phase->name, "phase", si});
    // For phases the total is the highest saturation index, not a sum. It starts from 0, so
    // indices of -1.2 and 0.4 give 0.4, and a set of negative ones gives 0. A NaN leaves it
    // unchanged.
    found.sys_tot = std::max(found.sys_tot, si);
  }
}

void system_total_gas(const System& sys, Inventory& found) {
  if (!sys.use.gas_phase.ptr) return;
  for (const GasComp& comp : sys.use.gas_phase.ptr->comps) {
    found.add({comp.phase->name, "gas", comp.phase->gas_moles});
  }
}

void system_total_s_s(const System& sys, Inventory& found) {
  if (!sys.use.s_s_assemblage.ptr) return;
  for (const SS& s_s : sys.use.s_s_assemblage.ptr->s_s) {
    for (const SSComp& comp : s_s.comps) found.add({comp.phase->name, "s_s", comp.moles});
  }
}

// Not to be confused with the `sum_species` that takes a System. Amounts are moles of the element:
// 0.01 mol of a species with a coefficient of 2 makes a row of 0.02.
void sum_species(const SystemTotalSource& source, Inventory& found) {
  for (const SystemShare& share : source.species) {
    const SystemRow row{share.species->name, share.kind, share.coef * share.species->moles};
    found.list(row);
    if (share.counted) found.sys_tot += row.amount;
  }
}

// Adds one row for each surface charge, with the moles of all the solutes in its layer taken
// together. Without a surface, a diffuse layer or matching solutes there are no rows.
void sum_diffuse_layers(const System& sys, const SystemTotalSource& source, Inventory& found) {
  if (!sys.use.surface.ptr || sys.model.dl_type_x == DlType::none || source.solutes.empty()) {
    return;
  }
  for (const Unknown& x : sys.model.x) {
    if (x.type != UnknownType::surface_charge) continue;
    double moles = 0;
    for (const SystemShare& solute : source.solutes) {
      const Species& species = *solute.species;
      // Only requests for an element apply the species' own enrichment factor; valence states use
      // 1.
      const double enrichment = source.secondary ? 1 : species.erm_ddl;
      moles += solute.coef * diffuse_layer_moles(sys, *x.surface_charge, species, enrichment);
    }
    found.add({surface_of(x), "diff", moles});
  }
}

void sum_phases(const System& sys, const SystemTotalSource& source, Inventory& found) {
  // The holder arrives with its own moles and leaves with those of the element: 0.1 mol of CaCO3
  // asked for "O" becomes 0.3. Phases without the element get no row.
  const auto add = [&](const Phase& phase, const SystemRow& holder) {
    const EltList& composition = source.secondary ? phase.sys_total : phase.elts;
    if (const auto coef = content(composition, source.element)) {
      found.add({holder.name, holder.kind, *coef * holder.amount});
    }
  };
  if (sys.use.pp_assemblage.in && sys.use.pp_assemblage.ptr) {
    for (const Unknown& x : sys.model.x) {
      // A phase that reacts by another formula is skipped, since the composition used here is that
      // of the phase itself.
      if (x.type != UnknownType::pure_phase || x.pure_phase->add_formula) continue;
      add(*x.phase, {x.pure_phase->name, "equi", x.moles});
    }
  }
  if (const SSAssemblage* assemblage = sys.use.s_s_assemblage.ptr) {
    for (const SS& s_s : assemblage->s_s) {
      if (!s_s.ss_in) continue;
      for (const SSComp& comp : s_s.comps) add(*comp.phase, {comp.phase->name, "s_s", comp.moles});
    }
  }
  if (const GasPhase* gas = sys.use.gas_phase.ptr) {
    for (const GasComp& comp : gas->comps) {
      const Phase& phase = *comp.phase;
      if (phase.in_model) add(phase, {phase.name, "gas", phase.gas_moles});
    }
  }
}

/// Largest first. NaN goes last, since sorting needs a consistent order.
bool system_species_compare(const SystemRow& a, const SystemRow& b) {
  return a.amount > b.amount || (std::isnan(b.amount) && !std::isnan(a.amount));
}

}  // namespace

// Empties the source before filling it, so one object can serve request after request. It has to
// be resolved again when the model is rebuilt, because the lists depend on which species and
// phases are in it.
void system_total_source(System& sys, std::string_view request, SystemTotalSource& source) {
  source.element = nullptr;
  source.secondary = false;
  source.species.clear();
  source.solutes.clear();
  source.masters.clear();
  for (std::vector<SystemShare>& state : source.water_states) state.clear();
  source.phases.clear();

  const auto word = std::ranges::find_if(
      KIND_WORDS, [&](const KindWord& w) { return equal_nocase(request, w.request); });
  source.kind = word == KIND_WORDS.end() ? Kind::constituent : word->kind;
  switch (source.kind) {
    case Kind::elements: return list_masters(sys, source);
    case Kind::phases: return list_solids(sys, source);
    case Kind::species: return list_species_of_type(sys, *word, source);
    case Kind::s_s:
    case Kind::gas: return;
    case Kind::constituent:
      // An unknown name gives a null element, which no composition contains; the source then stays
      // empty and sums to 0.
      source.element = sys.db.elements.search(request);
      source.secondary = is_valence_state(request);
      return list_holders(sys, source);
  }
}

double system_total(const System& sys, const SystemTotalSource& source,
                    std::vector<SystemRow>* rows) {
  if (rows) rows->clear();
  Inventory found{rows};
  switch (source.kind) {
    case Kind::elements: system_total_elements(sys, source, found); break;
    case Kind::phases: system_total_si(source, found); break;
    case Kind::species: sum_species(source, found); break;
    case Kind::s_s: system_total_s_s(sys, found); break;
    case Kind::gas: system_total_gas(sys, found); break;
    case Kind::constituent:
      sum_species(source, found);
      sum_diffuse_layers(sys, source, found);
      sum_phases(sys, source, found);
      break;
  }
  // Sorting affects the rows alone; the total is already complete.
  if (rows) std::ranges::sort(*rows, system_species_compare);
  return found.sys_tot;
}

double system_total(System& sys, std::string_view request, std::vector<SystemRow>& rows) {
  SystemTotalSource source;
  system_total_source(sys, request, source);
  return system_total(sys, source, &rows);
}

// Covers the solution only, water included: sorbed species, diffuse layers, solids and gases do
// not count. An unknown valence state gives 0.
double solution_sum_secondary(const System& sys, std::string_view valence_state) {
  const Element* state = sys.db.elements.search(valence_state);
  double moles = 0;
  for (const Species* species : sys.model.s_x) {
    if (species->type > SpeciesType::water) continue;
    moles += species->moles * content(valence_states_of(*species), state).value_or(0);
  }
  return moles;
}

// Any of the five may be null and then adds nothing. Sites bring totals that are already in moles,
// hence the factor 1, while the formula of a phase is multiplied by its moles.
EltList system_total_solids(const Exchange* exchange, const PpAssemblage* pp_assemblage,
                            const GasPhase* gas_phase, const SSAssemblage* s_s_assemblage,
                            const Surface* surface) {
  EltList sum;
  const auto add_sites = [&](const auto& comps) {
    for (const SiteComp& comp : comps) add_elt_list(sum, comp.totals, 1);
  };
  const auto add_phases = [&](const auto& comps) {
    for (const auto& comp : comps) add_elt_list(sum, comp.phase->elts, comp.moles);
  };
  if (exchange) add_sites(exchange->comps);
  if (surface) add_sites(surface->comps);
  if (s_s_assemblage) {
    for (const SS& s_s : s_s_assemblage->s_s) add_phases(s_s.comps);
  }
  if (gas_phase) add_phases(gas_phase->comps);
  if (pp_assemblage) add_phases(pp_assemblage->pure_phases);
  // Merges the entries of the same element: 0.1 mol of CaCO3 and 0.2 mol of CaSO4 leave one entry
  // for Ca, of 0.3.
  elt_list_combine(sum);
  return sum;
}

}  // namespace lumivo
