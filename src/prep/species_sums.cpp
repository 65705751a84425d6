/*
 * Compiles what one species contributes to the equations of the model. The mass-action reaction is
 * first rewritten in species of the model, then the elements are listed, and from these come the
 * balances the species enters, each with a coefficient. The balances are stored as sums and,
 * without a brine model, as Jacobian terms. The terms hold addresses of the species' amounts and
 * not their values, so species and their diffuse-layer entries must stay in place while the sums
 * are in use. The working lists are shared scratch space of the model and are refilled for each
 * species.
 */
#include "prep/redox.h"
#include "prep/sums.h"
#include "prep/unknowns.h"

namespace lumivo {
namespace {

/// Compiles the terms of one species.
class SpeciesSums {
 public:
  // `has_diffuse_layer_` is true only with a surface in use, which lets the methods it guards
  // dereference the surface pointer.
  SpeciesSums(Store& store, Model& model, Species& species)
      : store_(store),
        db_(store.db),
        model_(model),
        species_(species),
        elts_(model.scratch.elts),
        balances_(model.scratch.mb_unknowns),
        debug_(store.knobs.debug_prep),
        reacting_(store.progress.reacting()),
        has_diffuse_layer_(model.dl_type_x != DlType::none && store.use.surface.ptr) {}

  // The order matters: the charges `dz` and the reaction written first are read by the later
  // steps, and the balances are chosen from the element list.
  void build() {
    write_mass_action();
    list_elements();
    collect_mass_balances();
    store_mass_balances();
    if (!db_.brine.active()) build_species_jacobian();
  }

 private:
  /// An amount of the species, with its derivative through the ionic strength.
  struct Amount {
    // Both addresses are kept in the stored terms, so they must point into the species and not at
    // a local copy.
    const double* moles;
    const double* dg;
  };

  void write_mass_action();
  void list_elements();
  void add_term_elements(const RxnToken& term);
  void trace_elements();

  void collect_mass_balances();
  void collect_aqueous_balances();
  void collect_diffuse_layer_charges();
  void collect_hydrogen_and_oxygen(Amount amount);
  void collect_elements(Amount amount);
  bool counts_toward(const Master& master) const;
  double element_coef(const Master& master, double coef) const;
  void add_mass_balance_term(Unknown* unknown, Amount amount, double coef);
  void store_mass_balances();

  void build_species_jacobian();
  void add_activity_derivatives(JacobianRow& row, const MbTerm& balance);
  void add_diffuse_layer_derivatives(JacobianRow& row, const MbTerm& balance);

  Amount free_amount() const { return {&species_.moles, &species_.dg}; }

  Store& store_;
  Database& db_;
  Model& model_;
  Species& species_;
  EltList& elts_;
  std::vector<MbTerm>& balances_;
  const bool debug_;
  const bool reacting_;
  const bool has_diffuse_layer_;
};

/// Calls `action` with the plane-0 unknown of each surface charge and the species' entry for it.
template <class Action>
void for_each_layer(Model& model, Species& species, Action action) {
  // Entry k belongs to the k-th surface-charge unknown in `x`. The order of these unknowns must
  // therefore stay fixed, and `diff_layer` needs at least as many entries, which
  // `prepare_diffuse_layers` provides.
  std::size_t k = 0;
  for (Unknown& charge : model.x) {
    if (charge.type == UnknownType::surface_charge) action(charge, species.diff_layer[k++]);
  }
}

void SpeciesSums::write_mass_action() {
  Rxn& rxn = species_.rxn_model;
  // The reaction is worked on as a copy, so that `rxn_secondary` can be reduced afresh for another
  // set of masters.
  rxn = species_.rxn_secondary;
  reduce_to_model_species(db_, rxn, OnFailure::error);
  if (species_.type == SpeciesType::surface) add_potential_factors(store_, rxn);
  // `element_coef` reads these charges for the planes of a surface, so they are taken over before
  // any balance is collected.
  species_.dz = rxn.dz;
  if (debug_) {
    store_.msg.report("\n%s\n\tMass-action equation\n", species_.name);
    trxn_print(store_.msg, rxn);
  }
}

/// The term's own element counts under its valence state, and once per master species.
void SpeciesSums::add_term_elements(const RxnToken& term) {
  const Master& master = *term.species->master();
  const Element* own = master.element->primary->element;
  for (const EltCoef& entry : term.species->elts) {
    // The own element gets 0 here because the master's entry below stands for it. A term of 2
    // SO4-2 under S(6) gives S 0, O 8 and S(6) 2; without the 0, sulfur would count twice.
    elts_.push_back({entry.element, entry.element == own ? 0 : entry.coef * term.coef});
  }
  elts_.push_back({master.element, term.coef});
}

void SpeciesSums::list_elements() {
  if (species_.mole_balance_elts.empty()) {
    Rxn& rxn = model_.scratch.rxn;
    rxn = species_.rxn_secondary;
    reduce_to_balance_species(db_, rxn);
    elts_.clear();
    // The reaction stays in the scratch space after this loop, where `trace_elements` prints it.
    for (const RxnToken& term : rxn.terms()) {
      // These have balances of their own, so only the trace has a use for their elements.
      if (debug_ || !is_of_water(db_, term.species)) add_term_elements(term);
    }
    elt_list_combine(elts_);
  } else {
    elts_ = species_.mole_balance_elts;
  }
  // The charge entries lead `collect_elements` to the masters of the surface potentials, whose
  // coefficients `element_coef` takes from the charge.
  if (species_.type == SpeciesType::surface) add_charge_to_elements(store_, species_, elts_);
  if (debug_) trace_elements();
}

void SpeciesSums::trace_elements() {
  Messages& msg = store_.msg;
  Rxn& rxn = model_.scratch.rxn;
  // When the elements were given, `list_elements` did not write the scratch reaction, and it could
  // still be that of another species.
  if (!species_.mole_balance_elts.empty()) rxn = species_.rxn_model;
  if (species_.type == SpeciesType::surface) add_potential_factors(store_, rxn);
  msg.report("\tElement composition\n");
  for (const EltCoef& entry : elts_) {
    msg.report("\t\t%-20s\t%10.2f\n", entry.element->name, entry.coef);
  }
  msg.report("\n\tMass balance equation\n");
  trxn_print(msg, rxn);
}

void SpeciesSums::add_mass_balance_term(Unknown* unknown, Amount amount, double coef) {
  // A null unknown means that the model has no such balance, so callers can pass a role without
  // testing it. A zero coefficient, such as the charge of a neutral species, leaves no term
  // either.
  if (!unknown || equal(coef, 0, COEF_TOLERANCE)) return;
  balances_.push_back({unknown, amount.moles, amount.dg, coef});
}

// An early return leaves the list empty, and then neither sums nor Jacobian terms are stored for
// the species.
void SpeciesSums::collect_mass_balances() {
  balances_.clear();
  if (!species_.is_sorbed()) {
    collect_aqueous_balances();
    return;
  }
  const bool on_exchanger = species_.type == SpeciesType::exchange;
  // The master species of an exchanger is only a reference for activities.
  if (on_exchanger && species_.primary) return;
  // A diffuse layer neutralises its surface.
  if (on_exchanger || !has_diffuse_layer_) {
    add_mass_balance_term(model_.charge_balance_unknown, free_amount(), species_.z);
  }
  collect_hydrogen_and_oxygen(free_amount());
  collect_elements(free_amount());
}

void SpeciesSums::collect_aqueous_balances() {
  // A divalent ion counts 2 in the charge balance and 4 in the ionic-strength sum. For the
  // activity of water each mole of solute counts 1, whatever its charge.
  if (species_.is_solute()) {
    add_mass_balance_term(model_.charge_balance_unknown, free_amount(), species_.z);
    add_mass_balance_term(model_.alkalinity_unknown, free_amount(), species_.alk);
    if (!species_.isotopic_water) add_mass_balance_term(model_.ah2o_unknown, free_amount(), 1);
    add_mass_balance_term(model_.mu_unknown, free_amount(), species_.z * species_.z);
  }
  // In a reacting system the element balances include what the diffuse layers hold. The sums above
  // take the free amount, since the charge within a layer belongs to the balance of its surface.
  const Amount total = has_diffuse_layer_ && reacting_
                           ? Amount{&species_.total_g_moles, &species_.dg_total}
                           : free_amount();
  collect_hydrogen_and_oxygen(total);
  if (has_diffuse_layer_ && species_.is_solute()) collect_diffuse_layer_charges();
  collect_elements(total);
}

void SpeciesSums::collect_diffuse_layer_charges() {
  // The layer balances the outermost plane, and a surface's planes follow each other in `x`.
  const int outer_plane = store_.use.surface.ptr->type == SurfaceType::cd_music ? 2 : 0;
  for_each_layer(model_, species_, [&](Unknown& charge, SpeciesDiffLayer& layer) {
    // `number` is used as the position in `x`: a charge unknown numbered 7 puts the layer's charge
    // in the balance of `x[9]` for a CD-MUSIC surface and of `x[7]` for others.
    add_mass_balance_term(&model_.x[charge.number + outer_plane],
                          {&layer.g_moles, &layer.dg_g_moles}, species_.z);
  });
}

void SpeciesSums::collect_hydrogen_and_oxygen(Amount amount) {
  // O2, with two oxygens and no hydrogen, counts 0 - 2 * 2 = -4. The target in
  // `refresh_water_unknowns` is built the same way, and the two must agree.
  add_mass_balance_term(model_.mass_hydrogen_unknown, amount,
                        species_.hydrogen_beyond_water() - 2 * species_.oxygen_beyond_water());
  add_mass_balance_term(model_.mass_oxygen_unknown, amount, species_.oxygen_beyond_water());
}

/// Whether the equation of a master's unknown is a balance that this species belongs in.
bool SpeciesSums::counts_toward(const Master& master) const {
  const Unknown* unknown = master.unknown;
  // Alkalinity, and the charge and hydrogen balances that stand behind pH and pe in a reacting
  // system, are collected by coefficients of their own. Letting elements count here would add the
  // species again.
  if (!unknown || unknown == model_.ph_unknown || unknown == model_.pe_unknown ||
      unknown == model_.alkalinity_unknown) {
    return false;
  }
  if (!species_.is_sorbed()) {
    // The charge balance already has its term, and a phase boundary is a saturation condition, not
    // a sum of moles.
    return unknown != model_.charge_balance_unknown && unknown->type != UnknownType::phase_boundary;
  }
  // An initial exchanger or surface leaves its solution as it is.
  const SpeciesType kind = master.species->type;
  // Calcium on an initial exchanger thus adds to the exchanger's total but not to that of
  // dissolved calcium. The last comparison depends on the order of `SpeciesType`, with the
  // potentials from `surface_psi` on.
  return reacting_ || kind == species_.type || kind >= SpeciesType::surface_psi;
}

double SpeciesSums::element_coef(const Master& master, double coef) const {
  const Surface* surface = store_.use.surface.ptr;
  // The equation of a potential sums charge, not moles of an element. In CD-MUSIC the charge is
  // spread over three planes by `dz`; otherwise plane 0 carries the whole of `z`.
  switch (master.species->type) {
    case SpeciesType::surface_psi:
      return surface->type == SurfaceType::cd_music ? species_.dz[0] : species_.z;
    case SpeciesType::surface_psi1: return species_.dz[1];
    case SpeciesType::surface_psi2: return species_.dz[2];
    default: return coef * master.coef;
  }
}

void SpeciesSums::collect_elements(Amount amount) {
  for (const EltCoef& entry : elts_) {
    const Master* master = entry.element->master;
    // Hydrogen and oxygen have their terms from `collect_hydrogen_and_oxygen`. Skipping them here
    // also keeps the entries added for the trace out of the balances.
    if (!master || is_of_water(db_, master->species)) continue;
    // An entry under the bare element goes to the valence state of its primary species, since that
    // master carries the total.
    if (has_valence_states(*master)) master = master->species->secondary;
    if (counts_toward(*master)) {
      add_mass_balance_term(master->unknown, amount, element_coef(*master, entry.coef));
    }
  }
}

void SpeciesSums::store_mass_balances() {
  if (debug_) store_.msg.report("\n\tMass balance summations.\n\n");
  for (const MbTerm& balance : balances_) {
    store_mb(model_, balance.source, *balance.unknown, balance.coef);
    if (debug_) store_.msg.report("\t\t%-24s%10.3f\n", balance.unknown->description, balance.coef);
  }
}

void SpeciesSums::build_species_jacobian() {
  if (debug_) store_.msg.report("\n\tJacobian summations.\n");
  for (const MbTerm& balance : balances_) {
    const Unknown& equation = *balance.unknown;
    if (equation.type == UnknownType::phase_boundary) continue;
    if (debug_) {
      store_.msg.report("\n\tMass balance eq:  %s\t%f\n", equation.description, balance.coef);
    }
    JacobianRow row(store_, model_, equation);
    add_activity_derivatives(row, balance);
    if (has_diffuse_layer_ && species_.is_solute()) add_diffuse_layer_derivatives(row, balance);
  }
}

void SpeciesSums::add_activity_derivatives(JacobianRow& row, const MbTerm& balance) {
  const bool is_water = species_.type == SpeciesType::water;
  if (!is_water && species_.type != SpeciesType::surface) {
    // At fixed activities the moles fall as the activity coefficient rises, hence the minus sign.
    // `mu_unknown` can be dereferenced because this step is skipped for a brine model, the case in
    // which it is not created.
    row.add_jacobian_term(balance.gamma_source, *model_.mu_unknown, -balance.coef,
                          "Activity coefficient");
  }
  // At a given molality the moles of a dissolved species are proportional to the mass of water, so
  // the derivative by its logarithm is the amount itself.
  if (const Unknown* water = model_.mass_oxygen_unknown; water && !species_.is_sorbed()) {
    row.add_jacobian_term(balance.source, *water, balance.coef, db_.s_h2o->name);
  }
  if (is_water) return;
  // By mass action the moles vary with the logarithm of each activity in proportion to its
  // coefficient. A species with 2 Cl- adds 2 * 2 = 4 times its moles in the chloride row and
  // column.
  for (const RxnToken& term : species_.rxn_model.terms()) {
    const Master* master = model_master(*term.species);
    if (debug_) store_.msg.report("\t\t%s\n", term.name);
    if (!master || !master->unknown) continue;
    row.add_jacobian_term(balance.source, *master->unknown, balance.coef * term.coef, term.name);
  }
}

void SpeciesSums::add_diffuse_layer_derivatives(JacobianRow& row, const MbTerm& balance) {
  const Unknown* water = model_.mass_oxygen_unknown;
  const UnknownType type = balance.unknown->type;
  const bool is_mass_balance =
      reacting_ && (type == UnknownType::mass_balance || type == UnknownType::mass_hydrogen ||
                    type == UnknownType::mass_oxygen);
  // In a reacting system these rows sum total moles, so each layer contributes, and its water is
  // covered by one term for all layers. Other rows take only the layer whose charge unknown is the
  // row itself, with that layer's own water term. `water` exists in the first case because
  // reacting states create it.
  if (is_mass_balance) {
    row.add_jacobian_term(&species_.dh2o_moles, *water, balance.coef, "sum[dn(i,s)/dlnwater]");
  }
  for_each_layer(model_, species_, [&](const Unknown& charge, SpeciesDiffLayer& layer) {
    if (!is_mass_balance && &charge != balance.unknown) return;
    row.add_jacobian_term(&layer.dx_moles, charge, balance.coef, "dg/dlny");
    // The surface may be tied to a mineral, whose amount then changes the content of the layer.
    if (const Unknown* host = find_pure_phase_unknown(model_, charge.surface_comp->phase_name)) {
      row.add_jacobian_term(&layer.drelated_moles, *host, balance.coef, "dphase");
    }
    if (!is_mass_balance && water) {
      row.add_jacobian_term(&layer.dh2o_moles, *water, balance.coef, "dn(i,s)/dlnwater");
    }
  });
}

}  // namespace

// The model's species must have been selected and their `diff_layer` sized before this call, since
// addresses into them are stored.
void build_species_equations(Store& store, Model& model, Species& species) {
  SpeciesSums(store, model, species).build();
}

}  // namespace lumivo
