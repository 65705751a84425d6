#include "prep/prep.h"

#include <cmath>

#include "prep/kept_models.h"
#include "prep/log_k.h"
#include "prep/planes.h"
#include "prep/redox.h"
#include "prep/reuse.h"
#include "prep/solid_solution.h"
#include "prep/sums.h"
#include "prep/unknowns.h"

namespace lumivo {
namespace {

/// Ionic strength, activity of water, pH, hydrogen, oxygen and the moles of gas.
constexpr std::size_t MAX_GENERAL_UNKNOWNS = 6;
/// Within this many kelvin a solid solution is not prepared again.
constexpr double SAME_SOLID_SOLUTION_TEMPERATURE = 0.01;

void copy_redox_couples(Database& db, const Solution& solution, Model& model) {
  model.pe_x = solution.pe;
  if (model.pe_x.empty()) pe_data_reset(db, model.pe_x);
  const int index = solution.default_pe;
  model.default_pe_x = index >= 0 && index < isize(model.pe_x) ? index : 0;
}

/// Leaves only water, the hydrogen ion and the electron in the model.
void reset_masters(Store& store, const Model& model) {
  Database& db = store.db;
  const Rxn* default_couple = &couple_rxn(model, model.default_pe_x);
  for (Master* master : db.master) {
    master->in_model = MasterIn::not_in;
    master->unknown = nullptr;
    master->redox_rxn = default_couple;
    master->rxn_model = master->rxn_primary;
  }
  const bool by_valence = store.progress.state == State::initial_solution;
  for (const Species* species : {db.s_h2o, db.s_hplus}) {
    (by_valence ? species->secondary : species->primary)->in_model = MasterIn::in;
  }
  db.s_eminus->primary->in_model = MasterIn::in;
}

std::size_t count_exchange_entries(Messages& msg, const Exchange& exchange) {
  std::size_t count = 0;
  for (const ExchangeComp& comp : exchange.comps) {
    for (const EltCoef& entry : comp.totals) {
      if (!entry.element->master) {
        msg.fatal_msg("Master species missing for element %s", entry.element->name);
      }
      ++count;
    }
  }
  return count;
}

/// No model of the entities in use has more unknowns.
std::size_t max_unknowns(Store& store) {
  const UseRecord& use = store.use;
  std::size_t count = MAX_GENERAL_UNKNOWNS + use.solution.ptr->totals.size();
  if (use.exchange.ptr) count += count_exchange_entries(store.msg, *use.exchange.ptr);
  if (use.surface.ptr) {
    for (const SurfaceComp& comp : use.surface.ptr->comps) {
      count += comp.totals.size() * (1 + PLANES.size());
    }
  }
  if (use.pp_assemblage.ptr) count += use.pp_assemblage.ptr->pure_phases.size();
  if (use.s_s_assemblage.ptr) {
    for (const SS& s_s : use.s_s_assemblage.ptr->s_s) count += s_s.comps.size();
  }
  if (store.db.brine.active()) count += store.db.s.size();
  return count;
}

void create_unknowns(Store& store, Model& model) {
  const UseRecord& use = store.use;
  model.x.reserve(max_unknowns(store));
  if (store.progress.state == State::initial_solution) {
    solution_units_to_molality(store, model, *use.solution.ptr);
  }
  create_solution_unknowns(store, model);
  if (use.exchange.ptr) create_exchange_unknowns(*use.exchange.ptr, model);
  if (use.surface.ptr) create_surface_unknowns(store, model);
  if (use.pp_assemblage.ptr) create_pure_phase_unknowns(*use.pp_assemblage.ptr, model);
  if (use.gas_phase.ptr) create_gas_unknown(store, model);
  if (use.s_s_assemblage.ptr) create_solid_solution_unknowns(*use.s_s_assemblage.ptr, model);
  match_sites_to_phases(store, model);
}

void build_model(Store& store, Model& model) {
  keep_model_in_use(store, model);
  const int warnings = store.msg.count_warnings;
  free_model_allocs(model);
  copy_redox_couples(store.db, *store.use.solution.ptr, model);
  reset_masters(store, model);
  create_unknowns(store, model);
  resolve_redox_couples(store.db, model);
  store.msg.stop_on_input_errors();
  build_model_equations(store, model);
  snapshot_model_description(store, model);
  // An initial calculation has other unknowns than any that can follow it.
  model.last_model.force_prep = !store.progress.reacting();
  book_model(store, model, store.msg.count_warnings == warnings);
}

/// A log K that is not finite would be taken as a species that cannot form, or a phase that
/// dissolves whole, and give an answer that looks like one.
void evaluate_log_ks(const Database& db, Model& model, double tk) {
  const LogkAtTemperature log_k(tk);
  // At or below absolute zero none is finite: the temperature is the mistake, and the properties
  // of water report it.
  const bool check = tk > 0;
  bool finite = true;
  const auto checked = [&](double value, std::string_view kind, Name name) {
    if (check && !check_log_k(db.msg, value, kind, name, tk)) finite = false;
    return value;
  };
  for (Species* species : model.s_x) {
    species->lk = checked(log_k(species->rxn_model.logk), "species", species->name);
  }
  for (Phase* phase : db.phases) {
    if (phase->in_model) phase->lk = checked(log_k(phase->rxn_model.logk), "phase", phase->name);
  }
  if (!finite) db.msg.fatal_msg("Program terminating due to input errors.");
}

}  // namespace

void prep(Store& store, Model& model) {
  const Solution* solution = store.use.solution.ptr;
  if (!solution) store.msg.fatal_msg("Solution needed for calculation not found, stopping.");
  model.same_model = store.progress.reacting() && check_same_model(store, model);
  model.description_x = solution->description;
  if (model.same_model) {
    refresh_unknown_values(store, model);
  } else if (store.progress.reacting() && take_up_kept_model(store, model)) {
    model.same_model = true;
  } else {
    build_model(store, model);
  }
  store.msg.stop_on_input_errors("Program stopping due to input errors.");
}

void k_temp(Store& store, Model& model, double tc) {
  const double tk = tc + ZERO_CELSIUS;
  if (!model.same_model || !model.same_temperature) {
    evaluate_log_ks(store.db, model, tk);
    model.last_model.temperature = tc;
  }
  // Even with the same model and temperature, these may be fresh copies of a definition.
  if (SSAssemblage* assemblage = store.use.s_s_assemblage.ptr) {
    for (SS& s_s : assemblage->s_s) {
      if (std::abs(tk - s_s.tk) > SAME_SOLID_SOLUTION_TEMPERATURE) s_s_prep(store.msg, s_s, tk);
    }
  }
}

void reprep(Store& store, Model& model) {
  for (Master* master : store.db.master) {
    if (master->in_model != MasterIn::not_in) master->rxn_model = master->rxn_primary;
  }
  for (const Unknown& unknown : model.x) {
    if (unknown.type > UnknownType::phase_boundary) continue;
    for (Master* master : unknown.masters) {
      express_through(store.msg, *master, *unknown.masters.front());
    }
  }
  resolve_redox_couples(store.db, model);
  store.msg.stop_on_input_errors();
  build_model_equations(store, model);
  model.same_model = false;
  k_temp(store, model, model.tc_x);
}

}  // namespace lumivo
