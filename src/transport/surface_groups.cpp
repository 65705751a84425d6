/*
 * Adds, scales and renames groups of surface sites together with the charge that a group shares.
 * `sum_surface_comp` checks that two surfaces can be mixed and then adds a share of one group to a
 * sum, matching site types with `find_site` and appending those it lacks. `reformat_surf` changes
 * a surface in place through `GroupChange`, which either moves a share into a group that is
 * already there or splits off a new one. Both finish by renewing the surface's `transport` flag,
 * which depends on the sites present and their `dw`.
 */
#include "transport/surface_groups.h"

#include "util/numbers.h"

namespace lumivo {
namespace {

void scale(EltList& list, double factor) {
  for (EltCoef& entry : list) entry.coef *= factor;
}

// A negative factor takes the list away from the sum.
void add(EltList& sum, const EltList& list, double factor) {
  // Merged first, the sums are those of appending the entries and merging them all.
  elt_list_combine(sum);
  add_elt_list_merged(sum, list, factor);
  elt_list_combine(sum);
}

void scale(SurfaceComp& comp, double factor) {
  comp.moles *= factor;
  comp.cb *= factor;
  scale(comp.totals, factor);
}

// Amounts add in proportion: 2 mol plus a factor of 0.1 on 3 mol gives 2.3 mol. `dw` is no amount
// and is left to the caller.
void add(SurfaceComp& sum, const SurfaceComp& comp, double factor) {
  sum.moles += factor * comp.moles;
  sum.cb += factor * comp.cb;
  add(sum.totals, comp.totals, factor);
  sum.formula_totals = sum.totals;
}

// The excess factors are in proportion to the layer's water. Diffusion reads them before the cell
// is calculated again, so they move with it.
void scale(SurfaceCharge& charge, double factor) {
  charge.grams *= factor;
  charge.charge_balance *= factor;
  charge.mass_water *= factor;
  scale(charge.diffuse_layer_totals, factor);
  for (DiffuseLayerG& excess : charge.g) excess.g *= factor;
}

void add(SurfaceCharge& sum, const SurfaceCharge& charge, double factor) {
  sum.grams += factor * charge.grams;
  sum.charge_balance += factor * charge.charge_balance;
  sum.mass_water += factor * charge.mass_water;
  add(sum.diffuse_layer_totals, charge.diffuse_layer_totals, factor);
  for (const DiffuseLayerG& excess : charge.g) {
    auto same = std::ranges::find(sum.g, excess.charge, &DiffuseLayerG::charge);
    // An ion charge that the sum lacks starts from an excess of 0, so that 0.5 of an excess of 4
    // enters as 2.
    if (same == sum.g.end()) same = sum.g.insert(same, {.charge = excess.charge});
    same->g += factor * excess.g;
  }
}

bool has_charges(const Surface& surface) { return surface.type != SurfaceType::no_edl; }

void update_transport_flag(Surface& surface) {
  surface.transport = std::ranges::any_of(surface.comps, is_mobile);
}

constexpr std::string_view RELATED_PHASES =
    "use of related phases (sites proportional to moles of an equilibrium phase)";
constexpr std::string_view RELATED_RATE =
    "use of related rate (sites proportional to moles of a kinetic reactant)";
constexpr std::string_view RELATED_RATES =
    "use of related rates (sites proportional to moles of a kinetic reactant)";

// Goes through all the features before answering, so that the user sees every difference at once
// and not just the first.
bool check_same_kind(Messages& msg, const Surface& a, const Surface& b) {
  const std::pair<bool, std::string_view> features[] = {
      {a.dl_type != b.dl_type, "definition of diffuse layer"},
      {a.type != b.type, "use of electrical double layer"},
      {a.only_counter_ions != b.only_counter_ions, "use of only counter ions in the diffuse layer"},
      {a.related_phases != b.related_phases, RELATED_PHASES},
      {a.related_rate != b.related_rate, RELATED_RATE},
  };
  bool same = true;
  for (const auto& [differs, feature] : features) {
    if (!differs) continue;
    msg.input_error_msg("Surfaces %d and %d differ in %s. Can not mix.", a.n_user, b.n_user,
                        feature);
    same = false;
  }
  return same;
}

bool check_same_reactant(Messages& msg, const SurfaceComp& a, const SurfaceComp& b) {
  std::string_view feature;
  if (!equal_nocase(a.phase_name, b.phase_name)) {
    feature = RELATED_PHASES;
  } else if (!equal_nocase(a.rate_name, b.rate_name)) {
    // Two different rates get the plural wording, a rate on one side only the singular.
    feature = a.rate_name && b.rate_name ? RELATED_RATES : RELATED_RATE;
  } else {
    return true;
  }
  msg.input_error_msg("Surfaces differ in %s. Can not mix.", feature);
  return false;
}

bool check_group(Messages& msg, const Surface& sum, const Surface& source, std::string_view group) {
  return std::ranges::all_of(source.comps, [&](const SurfaceComp& comp) {
    // Site types that the sum lacks have nothing to clash with, and pass; they are appended later.
    const int site = group_of(comp) == group ? find_site(sum, comp) : -1;
    return site < 0 || check_same_reactant(msg, sum.comps[site], comp);
  });
}

/// Adds the charge of a group, and answers its index in the sum.
int add_group_charge(Surface& sum, const Surface& source, const SurfaceComp& member, double factor,
                     SurfaceSpares& spares) {
  // Without a double layer there are no charge entries, and -1 marks that the sites have none.
  if (!has_charges(sum)) return -1;
  const SurfaceCharge& charge = source.charge.at(member.charge);
  const auto present = std::ranges::find(sum.comps, group_of(member), group_of);
  // A group has one charge for all its site types, so the first one found in the sum leads to it.
  if (present != sum.comps.end()) {
    add(sum.charge.at(present->charge), charge, factor);
    return present->charge;
  }
  scale(spares.append(sum.charge, charge), factor);
  return isize(sum.charge) - 1;
}

/// The first site type of the group that a program means by a name: the one of exactly that name,
/// or else the first that begins with it.
const SurfaceComp* find_group(const Surface& surface, std::string_view name) {
  const SurfaceComp* found = nullptr;
  for (const SurfaceComp& comp : surface.comps) {
    if (group_of(comp) == name) return &comp;
    // Only remembered, since a later site type may still match the name exactly.
    if (!found && comp.formula.view().starts_with(name)) found = &comp;
  }
  return found;
}

/// One CHANGE_SURF on one surface.
class GroupChange {
 public:
  // A fraction of 0 or less becomes 0, and one above `MAX_MOVED_FRACTION` is cut to it. Group name
  // and charge index are taken now, because a split renames the sites they come from.
  GroupChange(Store& store, const ChangeSurfRequest& request, Surface& surface,
              const SurfaceComp& member)
      : store_(store),
        request_(request),
        surface_(surface),
        group_(group_of(member)),
        charge_(member.charge),
        fraction_(request.fraction > 0 ? std::min(request.fraction, MAX_MOVED_FRACTION) : 0) {}

  bool receiver_exists() const {
    // A group renamed to itself is its own receiver: of 1 mol with a fraction of 0.3, 0.7 stays
    // and 0.3 is added back, so that only `dw` changes.
    if (request_.new_comp_name == request_.comp_name) return true;
    return std::ranges::any_of(surface_.comps, [&](const SurfaceComp& comp) {
      return group_of(comp) != group_ && comp.formula.view().starts_with(request_.new_comp_name);
    });
  }

  void move_to_existing_group() {
    bool charge_moved = !has_charges(surface_);
    for (SurfaceComp& comp : surface_.comps) {
      if (group_of(comp) != group_) continue;
      // A copy from before the scaling, so that the receiver gets its share of the full amount.
      const SurfaceComp moved = renamed(comp);
      const int site = find_site(surface_, moved);
      // A site type without a counterpart in the receiving group stays where it is, undiminished.
      if (site < 0) continue;
      SurfaceComp& receiver = surface_.comps[site];
      scale(comp, 1 - fraction_);
      add(receiver, moved, fraction_);
      receiver.dw = request_.new_dw;

      // The site types of a group share one charge, which must move once: with a fraction of 0.5
      // and two site types, a second pass would leave 0.25 of it instead of 0.5.
      if (std::exchange(charge_moved, true)) continue;
      // Copied first, since the scaling below changes the charge and the receiver may even be the
      // same one.
      const SurfaceCharge former = surface_.charge.at(charge_);
      scale(surface_.charge.at(charge_), 1 - fraction_);
      add(surface_.charge.at(receiver.charge), former, fraction_);
    }
  }

  /// The group takes the new name, and what does not move is added back under the old one.
  void split_off_new_group() {
    if (fraction_ == 0) return;
    // Keeps the old names and full amounts, from which the remainder is added back below.
    const Surface former = surface_;
    for (SurfaceComp& comp : surface_.comps) {
      if (group_of(comp) != group_) continue;
      comp = renamed(comp);
      require_master(comp);
      scale(comp, fraction_);
      comp.dw = request_.new_dw;
    }
    if (has_charges(surface_)) {
      SurfaceCharge& charge = surface_.charge.at(charge_);
      charge.name = renamed(charge.name);
      scale(charge, fraction_);
    }
    const SurfaceComp& member = *std::ranges::find(former.comps, group_, group_of);
    SurfaceSpares spares;
    // With a fraction of 0.25 of 4 mol, the renamed group now holds 1 mol, and 3 mol return under
    // the old name. That name is no longer in the surface, so the remainder gets a charge entry of
    // its own.
    sum_surface_comp(store_.msg, surface_, 1, former, member, 1 - fraction_, member.dw, spares);
  }

 private:
  Name renamed(Name name) const {
    std::string text = name.str();
    replace(request_.comp_name, request_.new_comp_name, text);
    return store_.names.string_hsave(text);
  }

  /// Only the sites are renamed: a sorbed element may begin with the same letters.
  SurfaceComp renamed(SurfaceComp comp) const {
    comp.formula = renamed(comp.formula);
    for (EltCoef& total : comp.totals) {
      if (!is_site(total, SpeciesType::surface)) continue;
      total.element = &store_.db.element_store(renamed(total.element->name));
      // The master must follow the new element, as `find_site` also matches by master; left at the
      // old one, the renamed site would be taken for the site it came from.
      comp.master = total.element->master;
    }
    elt_list_combine(comp.totals);
    comp.formula_totals = comp.totals;
    return comp;
  }

  void require_master(const SurfaceComp& comp) const {
    if (comp.master && comp.master->type == SpeciesType::surface) return;
    ++store_.msg.input_error;
    store_.msg.fatal_msg("Element not defined in database, %s.", comp.formula);
  }

  Store& store_;
  const ChangeSurfRequest& request_;
  Surface& surface_;
  std::string_view group_;
  int charge_;
  double fraction_;
};

}  // namespace

int find_site(const Surface& surface, const SurfaceComp& comp) {
  // One site type may have been written as Hfo_w here and as Hfo_wOH there.
  const auto found = std::ranges::find_if(surface.comps, [&](const SurfaceComp& other) {
    // Two site types that both lack a master do not match on that account.
    return other.formula == comp.formula || (other.master && other.master == comp.master);
  });
  return found == surface.comps.end() ? -1 : static_cast<int>(found - surface.comps.begin());
}

// The new sum is `f_sum` times the old one plus `f_source` times the group of `member`. `source`
// must be another object than `sum`, which is scaled and may grow while `source` is read.
bool sum_surface_comp(Messages& msg, Surface& sum, double f_sum, const Surface& source,
                      const SurfaceComp& member, double f_source, double new_dw,
                      SurfaceSpares& spares) {
  // Checked before anything is changed, so that on failure the sum is as it was.
  if (!check_same_kind(msg, sum, source) || !check_group(msg, sum, source, group_of(member))) {
    return false;
  }
  sum.description = Description("Copy", 0);
  sum.equilibrate = false;
  sum.n_solution = NO_SOLUTION;
  for (SurfaceComp& comp : sum.comps) scale(comp, f_sum);
  for (SurfaceCharge& charge : sum.charge) scale(charge, f_sum);

  // Must come before the sites are added: the group counts as present if the sum has one of its
  // site types, and a freshly appended one would still carry the charge index of the source.
  const int charge = add_group_charge(sum, source, member, f_source, spares);
  for (const SurfaceComp& comp : source.comps) {
    if (group_of(comp) != group_of(member)) continue;
    if (const int site = find_site(sum, comp); site >= 0) {
      add(sum.comps[site], comp, f_source);
      sum.comps[site].dw = new_dw;
    } else {
      SurfaceComp& added = spares.append(sum.comps, comp);
      scale(added, f_source);
      added.charge = charge;
      added.dw = new_dw;
    }
  }
  update_transport_flag(sum);
  return true;
}

// Does nothing if the cell has no surface or no group fits the name.
void reformat_surf(Store& store, const ChangeSurfRequest& request) {
  Surface* surface = store.entities.surface.bsearch(request.cell_no);
  const SurfaceComp* member = surface ? find_group(*surface, request.comp_name) : nullptr;
  if (!member) return;
  GroupChange change(store, request, *surface, *member);
  if (change.receiver_exists()) {
    change.move_to_existing_group();
  } else {
    change.split_off_new_group();
  }
  update_transport_flag(*surface);
}

}  // namespace lumivo
