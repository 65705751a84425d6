#include "kinetics/kinetic_reaction.h"

#include <cmath>
#include <limits>

#include "store/formula.h"
#include "store/reactant_elements.h"

namespace lumivo {
namespace {

/// The sites on a reactant count as gone when this share of them is below `MIN_RELATED_SITES`.
constexpr double SITES_MARGIN = 0.9;

bool lives_on(const SiteComp& site, const KineticsComp& comp) {
  return site.rate_name && equal_nocase(site.rate_name, comp.rate_name);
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
  for (std::size_t j = 0; j < kinetics.comps.size(); ++j) resolve(kinetics.comps[j], reactants_[j]);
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

void KineticReaction::resolve(const KineticsComp& comp, Reactant& reactant) {
  reactant.rate = &find_rate(comp.rate_name);
  reactant.released.clear();
  reactant.surface_sites.clear();
  for (const NameCoef& term : comp.list) {
    reactant.released.push_back({&phase_or_formula(term.name), term.coef});
  }

  if (const Exchange* exchange = calc_.use.exchange.ptr; exchange && exchange->related_rate) {
    for (const ExchangeComp& site : exchange->comps) {
      if (!lives_on(site, comp)) continue;
      reactant.released.push_back(
          {&formula_elements(calc_.db, site.formula), -site.phase_proportion});
    }
  }
  if (const Surface* surface = calc_.use.surface.ptr; surface && surface->related_rate) {
    for (const SurfaceComp& site : surface->comps) {
      if (!lives_on(site, comp)) continue;
      reactant.surface_sites.push_back(
          {&formula_elements(calc_.db, site.formula), site.phase_proportion});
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
    for (const Share& share : reactants_[j].released) {
      add_elt_list(totals, *share.elements, comp.moles * share.coef);
    }
    for (const Share& sites : reactants_[j].surface_sites) {
      if (SITES_MARGIN * sites.coef * comp.m < MIN_RELATED_SITES) continue;
      add_elt_list(totals, *sites.elements, -comp.moles * sites.coef);
    }
  }
  elt_list_combine(totals);
}

}  // namespace lumivo
