#include "kinetics/kinetic_reaction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "store/formula.h"
#include "store/reactant_elements.h"

namespace lumivo {
namespace {

/// The sites on a reactant count as gone when this share of them is below `MIN_RELATED_SITES`.
constexpr double SITES_MARGIN = 0.9;
/// Saved sites are exact only to the solver's tolerance. A reactant that runs out takes those that
/// are there, short of a rounding error, so that their total never turns negative.
constexpr double REMOVABLE_SHARE = 1 - 1e-12;

bool lives_on(const SiteComp& site, const KineticsComp& comp) {
  return site.rate_name && equal_nocase(site.rate_name, comp.rate_name);
}

/// Moles of a formula that the sites of an exchanger or a surface would make up.
template <class Sorbent>
double moles_held(const Sorbent& sorbent, const EltList& formula) {
  const auto site = std::ranges::find_if(formula, [](const EltCoef& entry) {
    return entry.element->primary && entry.element->primary->type >= SpeciesType::exchange;
  });
  if (site == formula.end()) return 0;
  double sites = 0;
  for (const SiteComp& comp : sorbent.comps) {
    for (const EltCoef& entry : comp.totals) {
      if (entry.element == site->element) sites += entry.coef;
    }
  }
  return sites / site->coef;
}

}  // namespace

void KineticReaction::bind(Kinetics& kinetics) {
  if (revision_ != calc_.db.revision) {
    revision_ = calc_.db.revision;
    rates_.clear();
    formulas_.clear();
  }
  kinetics_ = &kinetics;
  if (reactants_.size() < kinetics.comps.size()) reactants_.resize(kinetics.comps.size());
  for (std::size_t j = 0; j < kinetics.comps.size(); ++j) {
    Reactant& reactant = reactants_[j];
    reactant.rate = &find_rate(kinetics.comps[j].rate_name);
    reactant.formula.clear();
    for (const NameCoef& term : kinetics.comps[j].list) {
      reactant.formula.push_back({&phase_or_formula(term.name), term.coef});
    }
  }
}

Rate& KineticReaction::find_rate(Name name) {
  Rate*& rate = rates_[name];
  if (!rate) rate = calc_.db.rates.search(name);
  if (!rate) calc_.msg.fatal_msg("Rate not found for %s", name);
  return *rate;
}

const EltList& KineticReaction::phase_or_formula(Name name) {
  const EltList*& elements = formulas_[name];
  if (!elements) elements = &phase_or_formula_elements(calc_.db, name);
  return *elements;
}

void KineticReaction::tie_sites() {
  for (Reactant& reactant : reactants_) reactant.sites.clear();
  tie_sites_of(calc_.use.exchange.ptr);
  tie_sites_of(calc_.use.surface.ptr);
  reserve_totals();
}

/// Gives the entity's totals room for every share at once, so that they grow once, not by doubling.
void KineticReaction::reserve_totals() {
  std::size_t entries = 0;
  for (std::size_t j = 0; j < kinetics_->comps.size(); ++j) {
    for (const Share& share : reactants_[j].formula) entries += share.elements->size();
    for (const Sites& sites : reactants_[j].sites) entries += sites.elements->size();
  }
  kinetics_->totals.reserve(entries);
}

template <class Sorbent>
void KineticReaction::tie_sites_of(const Sorbent* sorbent) {
  if (!sorbent || !sorbent->related_rate) return;
  for (const SiteComp& site : sorbent->comps) {
    for (std::size_t j = 0; j < kinetics_->comps.size(); ++j) {
      if (!lives_on(site, kinetics_->comps[j])) continue;
      const EltList& formula = formula_elements(calc_.db, site.formula);
      const double held = moles_held(*sorbent, formula);
      reactants_[j].sites.push_back({{&formula, site.phase_proportion}, REMOVABLE_SHARE * held});
    }
  }
}

void KineticReaction::evaluate_kinetic_rates(double dt) {
  RateValues& values = calc_.rate;
  values.rate_time = dt;
  for (std::size_t j = 0; j < kinetics_->comps.size(); ++j) {
    KineticsComp& comp = kinetics_->comps[j];
    // A program that saves nothing leaves the NaN behind.
    values.rate_moles = std::numeric_limits<double>::quiet_NaN();
    values.rate_m = comp.m;
    values.rate_m0 = comp.m0;
    values.rate_p = comp.d_params;
    if (!calc_.basic.run(reactants_[j].rate->program) || !std::isfinite(values.rate_moles)) {
      calc_.msg.fatal_msg("Fatal Basic error in rate %s.", comp.rate_name);
    }
    comp.moles += values.rate_moles;
  }
}

void KineticReaction::kinetic_reaction_totals(std::span<const double> available) {
  EltList& totals = kinetics_->totals;
  totals.clear();
  for (std::size_t j = 0; j < kinetics_->comps.size(); ++j) {
    KineticsComp& comp = kinetics_->comps[j];
    if (comp.moles > available[j]) {
      comp.moles = available[j];
      comp.m = 0;
    }
    if (comp.moles == 0) continue;
    for (const Share& share : reactants_[j].formula) {
      add_elt_list(totals, *share.elements, comp.moles * share.coef);
    }
    const double greatest_amount = std::max(available[j], available[j] - comp.moles);
    for (const Sites& sites : reactants_[j].sites) {
      if (SITES_MARGIN * sites.coef * greatest_amount < MIN_RELATED_SITES) continue;
      add_elt_list(totals, *sites.elements, -std::min(comp.moles * sites.coef, sites.removable));
    }
  }
  elt_list_combine(totals);
}

}  // namespace lumivo
