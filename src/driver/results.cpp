/*
 * Gathers the results of the last calculation into named tables, each a list of named vectors.
 * `R_do_out` builds the parts that the request asks for, the kinetics straight from the reactor
 * and the others inside `with_last_calculation`. `ResultKeeper` hangs itself into the reactor's
 * hooks to build them when the reactor calls, and keeps them with the number of their calculation.
 * `result` can then answer from what is kept as long as that number still holds.
 */
#include "driver/results.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reaction/last_calculation.h"
#include "report/reported.h"
#include "report/selected_output.h"
#include "solver/solver.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

// A minimum, not a limit: the description has 12 fixed rows and up to 3 optional ones.
constexpr std::size_t DESCRIPTION_SLOTS = 14;
constexpr std::size_t ELEMENT_SLOTS = 50;

// The vectors come by value and are moved on, and the fold keeps their order as the order of the
// columns.
template <class... Vectors>
ResultTable table_of(Vectors... vectors) {
  ResultTable table;
  table.reserve(sizeof...(vectors));
  (table.push_back(std::move(vectors)), ...);
  return table;
}

// Takes the contents out of `values`, so the caller must not count on them afterwards.
template <class Values>
ResultVector named(std::string_view name, Values& values) {
  return {name, std::move(values)};
}

/// Rows of a name, a number and a remark on it.
struct AnnotatedRows {
  // The three lists grow together, so one index means the same row in each of them.
  void add(std::string_view name, double value, std::string_view annotation = "") {
    names.emplace_back(name);
    values.emplace_back(value);
    annotations.emplace_back(annotation);
  }

  Texts names;
  Numbers values;
  Texts annotations;
};

ResultTable R_sol_kin(Store& store, const ResultRequest& request) {
  if (!store.progress.reacting()) {
    request.console(": kinetics: state not REACTION\n");
    return {};
  }
  const Kinetics* kinetics = store.entities.kinetics.bsearch(WORKING_COPY);
  if (!kinetics) {
    request.console(": deb :: Error: kinetics_ptr== NULL\n");
    return {};
  }
  Texts name;
  Numbers moles;
  Numbers delta;
  for (const KineticsComp& comp : kinetics->comps) {
    name.emplace_back(comp.rate_name.view());
    moles.emplace_back(comp.m);
    // The sign is turned: a component whose `moles` is 2 is reported with a delta of -2.
    delta.emplace_back(-comp.moles);
  }
  return table_of(named("name", name), named("moles", moles), named("delta", delta));
}

/// What has set a total in place of the amount given.
std::string_view adjustment_of(const Model& model, const Unknown& unknown) {
  // The charge balance is tested first, so it wins when that unknown is also a phase boundary.
  if (&unknown == model.charge_balance_unknown) return "Charge Balance";
  return unknown.type == UnknownType::phase_boundary ? "equilibrium with" : "";
}

ResultTable R_sol_totals(const Model& model) {
  AnnotatedRows rows;
  for (const Unknown& unknown : model.x) {
    if (is_solution_total(model, unknown)) {
      // Amounts are divided by the mass of water: 0.2 mol in 2 kg gives 0.1.
      rows.add(unknown.description, unknown.sum_total / model.mass_water_aq_x,
               adjustment_of(model, unknown));
    } else if (&unknown == model.alkalinity_unknown && &unknown != model.ph_unknown) {
      // Alkalinity is listed only when its unknown is not also the one for pH.
      rows.add(unknown.conc_description, unknown.calculated / model.mass_water_aq_x);
    }
  }
  // A solution without totals still gets one row, so this table is not empty.
  if (rows.names.empty()) rows.add("Pure water", 0);
  return table_of(named("elem", rows.names), named("molal", rows.values),
                  named("ann", rows.annotations));
}

/// What has set the pH or the pe, whose unknown this is.
std::string_view constraint_of(const Model& model, const Unknown* unknown) {
  // A single blank says that there is no unknown at all; the empty text below says that there is
  // one with nothing to remark on.
  if (!unknown) return " ";
  if (unknown == model.charge_balance_unknown) return "Charge";
  switch (unknown->type) {
    case UnknownType::phase_boundary: return unknown->phase->name;
    case UnknownType::alkalinity: return "Adjust alkalinity";
    case UnknownType::mass_hydrogen: return "Adjusted to redox eq";
    default: return "";
  }
}

ResultTable R_sol_descr(const System& sys) {
  const Model& model = sys.model;
  const double water = model.mass_water_aq_x;
  AnnotatedRows rows;
  // `la` is a base 10 logarithm of activity, so -7 is reported as pH 7.
  rows.add("pH", -sys.db.s_hplus->la, constraint_of(model, model.ph_unknown));
  rows.add("pe", -sys.db.s_eminus->la, constraint_of(model, model.pe_unknown));
  // This row can be missing, which moves the later ones up, so a row is to be found by its name
  // and not by its position.
  if (const double conductance = calc_SC(sys); conductance > 0) rows.add("SpecCond", conductance);
  rows.add("WaterActivity", std::pow(10.0, sys.db.s_h2o->la));
  rows.add("IonicStr", model.mu_x);
  rows.add("water", water);
  // The total is left out when alkalinity has an unknown of its own; carbon is treated alike.
  if (!model.alkalinity_unknown) rows.add("Tot_Alk", model.total_alkalinity / water);
  if (!model.carbon_unknown) rows.add("Tot_C", model.total_carbon / water);
  rows.add("Tot_CO2", model.total_co2 / water);
  rows.add("temp", model.tc_x);
  rows.add("ElectrBal", model.cb_x);
  rows.add("Per_Error", model.percent_error());
  rows.add("iterations", model.iterations);
  rows.add("Tot_H", model.total_h_x);
  rows.add("Tot_O", model.total_o_x);

  // Counted before the filler rows are added, so `dim` tells a reader how many rows are real.
  int dim = isize(rows.names);
  while (rows.names.size() < DESCRIPTION_SLOTS) rows.add("Bla", 0, "Bla");
  return table_of(named("name", rows.names), named("val", rows.values),
                  named("ann", rows.annotations), named("dim", dim));
}

ResultTable R_sol_species(const System& sys) {
  const std::vector<SpeciesListEntry> list = sorted_species(sys.model);
  const double water = sys.model.mass_water_aq_x;
  // These have one slot for every entry of the list. A species that is skipped below leaves an
  // empty name and zeros at its place, and the rest do not move up.
  Texts name(list.size());
  Numbers molal(list.size());
  Numbers act(list.size());
  Texts element_name;
  Numbers element_molal;

  // Starting from the element of H+ means that species of this element at the head of the list
  // open no element row and are not held to a threshold looked up for it.
  const Element* element = sys.db.s_hplus->master()->element;
  double threshold = UNCENSORED;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Species& species = *list[i].species;
    if (species.is_sorbed()) continue;
    const Master& master = *list[i].master_species->master();
    // `exchange` answers the previous element and stores the new one, so a row is added at each
    // change. Species of one element must stand together in the list, or the element would get
    // several rows.
    if (std::exchange(element, master.element) != master.element) {
      element_name.emplace_back(element->name.view());
      element_molal.emplace_back(master.total / water);
      threshold = censoring_threshold(sys, master);
    }
    // A species exactly at the threshold is left out too.
    if (species.lm > threshold) {
      name[i] = species.name.str();
      molal[i] = species.moles / water;
      act[i] = under(species.lm + species.lg);
    }
  }

  // Short lists are filled up and long ones are not cut: 12 elements give 50 slots, 60 elements
  // give 60.
  element_name.resize(std::max(element_name.size(), ELEMENT_SLOTS));
  element_molal.resize(element_name.size());
  return table_of(named("name", name), named("molal", molal), named("act", act),
                  named("Mname", element_name), named("Mmolal", element_molal));
}

ResultTable R_sol_pphases(const System& sys) {
  Texts names;
  Numbers moles;
  Numbers delta;
  for (const Unknown& unknown : sys.model.x) {
    // Phases that are not in the model are passed over, so there may be fewer rows than pure phase
    // unknowns.
    if (unknown.type != UnknownType::pure_phase || !unknown.phase->in_model) continue;
    names.emplace_back(unknown.phase->name.view());
    moles.emplace_back(unknown.moles);
    delta.emplace_back(moles_precipitated(sys.progress, unknown));
  }
  // An empty table makes `add_solved_parts` print a message and leave the part out.
  if (names.empty()) return {};
  return table_of(named("names", names), named("moles", moles), named("delta", delta));
}

ResultTable R_sol_SI(const System& sys) {
  Texts names;
  Numbers si;
  Numbers iap;
  Numbers log_k;
  Texts formula;
  for (const Phase* phase : sys.db.phases) {
    if (!has_saturation_index(*phase)) continue;
    const Saturation saturation = saturation_of(sys, *phase, sys.db.s_eminus->la);
    names.emplace_back(phase->name.view());
    si.emplace_back(saturation.index());
    iap.emplace_back(saturation.log_iap);
    log_k.emplace_back(saturation.log_k);
    formula.emplace_back(phase->formula.view());
  }
  if (names.empty()) return {};
  return table_of(named("names", names), named("SI", si), named("IAP", iap), named("logK", log_k),
                  named("formula", formula));
}

std::vector<double> R_sol_punch(Calculator& calc, const ResultRequest& request) {
  // Slots that the punch does not write keep the `not_punched` value.
  std::vector<double> values(request.punch_dim, request.not_punched);
  punch_user_punch(calc, values);
  return values;
}

void add_solved_parts(Result& result, Calculator& calc, const ResultRequest& request) {
  // Held in a variable so that it lasts until all parts below are built.
  const auto water = show_water_activity(calc.db);
  if (request.elements) result.push_back({"elements", R_sol_totals(calc.model)});
  if (request.desc) result.push_back({"desc", R_sol_descr(calc)});
  if (request.species) result.push_back({"species", R_sol_species(calc)});
  if (request.pphases) {
    if (ResultTable phases = R_sol_pphases(calc); phases.empty()) {
      request.console(":: No pure phases in the solution\n");
    } else {
      result.push_back({"pphases", std::move(phases)});
    }
  }
  // Unlike the pure phases, this part is added even when its table is empty.
  if (request.si) result.push_back({"SI", R_sol_SI(calc)});
  if (request.punch) result.push_back({"punch", R_sol_punch(calc, request)});
}

}  // namespace

Result R_do_out(Reactor& reactor, const ResultRequest& request) {
  Result result;
  if (request.kin) result.push_back({"kin", R_sol_kin(reactor, request)});
  with_last_calculation(reactor, [&] { add_solved_parts(result, reactor, request); });
  return result;
}

ResultKeeper::ResultKeeper(Reactor& reactor, ResultRequest request)
    : reactor_(reactor), request_(std::move(request)) {
  // The hook holds `this`, so the keeper must stay at its address, and the reactor must still
  // exist when the destructor takes the hook away.
  reactor_.hooks.keep_result = [this] { keep(); };
}

ResultKeeper::~ResultKeeper() {
  // A function that does nothing, not an empty hook, so that the reactor can go on calling it.
  reactor_.hooks.keep_result = [] {};
}

void ResultKeeper::keep() {
  // Without a solved state the earlier result stays as it is.
  if (!has_last_solved_state(reactor_)) return;
  kept_ = {reactor_.last_calculation.number, R_do_out(reactor_, request_)};
}

const Result& ResultKeeper::result() {
  // Brings the kept result up to date if there is a solved state.
  keep();
  const int calculation = reactor_.last_calculation.number;
  // Reached with a mismatch when `keep` had no solved state to work from. The tables are then
  // built once for this calculation, and a further call with the same number finds them here.
  if (!kept_ || kept_->calculation != calculation) {
    kept_ = {calculation, R_do_out(reactor_, request_)};
  }
  // The reference points into `kept_`, so its contents change with the next `keep`.
  return kept_->result;
}

}  // namespace lumivo
