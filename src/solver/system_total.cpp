#include "solver/system_total.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "solver/electrostatics.h"
#include "solver/queries.h"

namespace lumivo {
namespace {

/// The rows found so far, and the total that goes with them.
struct Inventory {
  void list(const SystemRow& row) { rows.push_back(row); }
  void add(const SystemRow& row) {
    list(row);
    sys_tot += row.amount;
  }

  std::vector<SystemRow>& rows;
  double sys_tot = 0;
};

bool is_valence_state(std::string_view name) { return contains(name, "("); }

bool is_exchange_master(const Species& species) {
  return species.type == SpeciesType::exchange && species.primary;
}

const EltList& valence_states_of(const Species& species) {
  return species.mole_balance_elts.empty() ? species.sys_total : species.mole_balance_elts;
}

/// The coefficient of a name in a list; none when it does not occur.
std::optional<double> content(const EltList& list, std::string_view name) {
  std::optional<double> sum;
  for (const EltCoef& entry : list) {
    if (entry.element->name == name) sum = sum.value_or(0) + entry.coef;
  }
  return sum;
}

void system_total_elements(const System& sys, Inventory& found) {
  found.list({"H", "dis", sys.model.total_h_x});
  found.list({"O", "dis", sys.model.total_o_x});
  for (const std::string_view state : {"H(1)", "O(-2)"}) {
    found.list({state, "dis", solution_sum_secondary(sys, state)});
  }
  for (const Master* master : sys.db.master) {
    const bool present =
        master->is_primary ? master->element_total > 0 : master->in_model != MasterIn::not_in;
    if (!present || is_element_of_water(sys.db, *master)) continue;

    const SpeciesType type = master->species->type;
    const bool dissolved = type <= SpeciesType::solid;
    const std::string_view sorbed_kind = type == SpeciesType::exchange ? "ex" : "surf";
    const SystemRow row{master->element->name, dissolved ? "dis" : sorbed_kind,
                        master->is_primary ? master->element_total : master->total};
    found.list(row);
    if (dissolved && !is_valence_state(row.name)) found.sys_tot += row.amount;
  }
}

void system_total_si(const System& sys, Inventory& found) {
  for (const Phase* phase : sys.db.phases) {
    if (!phase->in_model || phase->type != SpeciesType::solid) continue;
    const double si = model_saturation_index(*phase);
    found.list({phase->name, "phase", si});
    found.sys_tot = std::max(found.sys_tot, si);
  }
}

void add_species(const System& sys, SpeciesType type, std::string_view kind, Inventory& found) {
  for (const Species* species : sys.model.s_x) {
    if (species->type == type && !is_exchange_master(*species)) {
      found.add({species->name, kind, species->moles});
    }
  }
}

void system_total_aq(const System& sys, Inventory& found) {
  add_species(sys, SpeciesType::aqueous, "aq", found);
}

void system_total_ex(const System& sys, Inventory& found) {
  add_species(sys, SpeciesType::exchange, "ex", found);
}

void system_total_surf(const System& sys, Inventory& found) {
  add_species(sys, SpeciesType::surface, "surf", found);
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

struct Collector {
  std::string_view request;
  void (*collect)(const System&, Inventory&);
};

constexpr std::array<Collector, 7> COLLECTORS = {{
    {"elements", system_total_elements},
    {"phases", system_total_si},
    {"aq", system_total_aq},
    {"ex", system_total_ex},
    {"surf", system_total_surf},
    {"s_s", system_total_s_s},
    {"gas", system_total_gas},
}};

/// An element, or one valence state of it, whose holders are sought.
struct Constituent {
  std::optional<double> in(const Species& species) const {
    return content(secondary ? valence_states_of(species) : species.elts, name);
  }
  std::optional<double> in(const Phase& phase) const {
    return content(secondary ? phase.sys_total : phase.elts, name);
  }

  std::string_view name;
  bool secondary = is_valence_state(name);
};

std::string_view kind_of_holder(Messages& msg, const Species& species) {
  if (species.type <= SpeciesType::water) return "aq";
  if (species.type == SpeciesType::exchange) return "ex";
  if (species.type == SpeciesType::surface) return "surf";
  msg.fatal_msg("System_total");
}

void find_in_species(System& sys, const Constituent& sought, Inventory& found) {
  for (const Species* species : sys.model.s_x) {
    const std::optional<double> coef = sought.in(*species);
    if (!coef) continue;
    const SystemRow row{species->name, kind_of_holder(sys.msg, *species), *coef * species->moles};
    found.list(row);
    if (sought.secondary || !is_exchange_master(*species)) found.sys_tot += row.amount;
  }
}

void find_in_diffuse_layers(const System& sys, const Constituent& sought, Inventory& found) {
  if (!sys.use.surface.ptr || sys.model.dl_type_x == DlType::none) return;
  const SpeciesType last_type = sought.secondary ? SpeciesType::water : SpeciesType::hydrogen_ion;
  for (const Unknown& x : sys.model.x) {
    if (x.type != UnknownType::surface_charge) continue;
    std::optional<double> moles;
    for (const Species* species : sys.model.s_x) {
      const std::optional<double> coef = sought.in(*species);
      if (!coef || species->type > last_type) continue;
      const double enrichment = sought.secondary ? 1 : species->erm_ddl;
      moles = moles.value_or(0) +
              *coef * diffuse_layer_moles(sys, *x.surface_charge, *species, enrichment);
    }
    if (moles) found.add({surface_of(x), "diff", *moles});
  }
}

void find_in_phases(const System& sys, const Constituent& sought, Inventory& found) {
  const auto add = [&](const Phase& phase, const SystemRow& holder) {
    if (const auto coef = sought.in(phase)) {
      found.add({holder.name, holder.kind, *coef * holder.amount});
    }
  };
  if (sys.use.pp_assemblage.in && sys.use.pp_assemblage.ptr) {
    for (const Unknown& x : sys.model.x) {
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

void system_total_elt(System& sys, const Constituent& sought, Inventory& found) {
  find_in_species(sys, sought, found);
  find_in_diffuse_layers(sys, sought, found);
  find_in_phases(sys, sought, found);
}

/// Largest first. NaN goes last, since sorting needs a consistent order.
bool system_species_compare(const SystemRow& a, const SystemRow& b) {
  return a.amount > b.amount || (std::isnan(b.amount) && !std::isnan(a.amount));
}

}  // namespace

double system_total(System& sys, std::string_view request, std::vector<SystemRow>& rows) {
  rows.clear();
  Inventory found{rows};
  const auto collector = std::ranges::find_if(
      COLLECTORS, [&](const Collector& c) { return equal_nocase(request, c.request); });
  if (collector != COLLECTORS.end()) {
    collector->collect(sys, found);
  } else {
    system_total_elt(sys, Constituent{request}, found);
  }
  std::ranges::sort(rows, system_species_compare);
  return found.sys_tot;
}

double solution_sum_secondary(const System& sys, std::string_view valence_state) {
  double moles = 0;
  for (const Species* species : sys.model.s_x) {
    if (species->type > SpeciesType::water) continue;
    moles += species->moles * content(valence_states_of(*species), valence_state).value_or(0);
  }
  return moles;
}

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
  elt_list_combine(sum);
  return sum;
}

}  // namespace lumivo
