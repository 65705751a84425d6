/*
 * Records, after the calculation of a cell, the concentration, charge and diffusion coefficient of
 * its aqueous species and, if interlayer diffusion is on, of its exchange species. The candidates
 * are listed once for each revision of the model, and every recording then drops those present in
 * negligible amounts. Sorting the candidates by species number gives the records of all cells the
 * same order. Alongside, a running maximum of the pore diffusion coefficient is kept, which never
 * falls.
 */
#include "transport/mcd_species.h"

#include <algorithm>
#include <cmath>

namespace lumivo {
namespace {

constexpr double MIN_LOG_MOLALITY = -30;
constexpr double MIN_EXCHANGE_MOLES = 1e-30;

/// The ion whose charge and mobility an exchange species has in the interlayer.
const Species* released_species(const Species& exchange_species) {
  const std::vector<RxnToken>& tokens = exchange_species.rxn.token;
  // An aqueous ion is preferred over the hydrogen ion wherever they stand in the reaction, hence
  // one pass over the tokens for each type. If neither is found, the last token serves.
  for (const SpeciesType type : {SpeciesType::aqueous, SpeciesType::hydrogen_ion}) {
    for (const RxnToken& token : tokens) {
      if (token.species && token.species->type == type) return token.species;
    }
  }
  return tokens.empty() ? nullptr : tokens.back().species;
}

double tracer_dw(const Species& species, const Column& column) {
  return species.dw != 0 ? species.dw : column.default_Dw;
}

/// The equivalent fraction of one mole of an exchange species.
double fraction_per_mole(const Species& species, const Master& sites) {
  // With 0.1 mol of sites, a species of 2 equivalents counts 20 per mole, so 0.005 mol of it fills
  // a fraction of 0.1.
  if (species.equivalents != 0) return std::abs(species.equivalents) / sites.total;
  return sites.species->z != 0 ? 1 : 1 / sites.total;
}

template <class T, class Number>
void sort_unique(std::vector<T>& list, Number number) {
  // Duplicates must be neighbours before std::unique can drop them; the stable sort makes the
  // entry listed first the one that stays.
  std::ranges::stable_sort(list, {}, number);
  const auto same = [&](const T& a, const T& b) { return number(a) == number(b); };
  list.erase(std::unique(list.begin(), list.end(), same), list.end());
}

}  // namespace

// Needs multi_Dflag to have been set at construction, as sol_D_ is empty otherwise. It must run
// before another cell is calculated, because moles and activities are read from the species
// themselves.
void McdSpeciesTable::mcd_cell_species(System& sys, int cell) {
  // The lists hold pointers into the model, so they are renewed before anything reads them.
  if (revision_ != sys.model.revision) list_model_species(sys.model);
  const CellData& row = sys.column.row(cell);
  const double k_t = diffusion_temperature_factor(sys.model.tc_x, sys.model.tk_x);
  record_aqueous(sys, row, k_t, sol_D_[cell]);
  if (sys.column.interlayer_Dflag) record_interlayer(sys, row, k_t, sol_D_[cell]);
}

void McdSpeciesTable::list_model_species(const Model& model) {
  revision_ = model.revision;
  solutes_.clear();
  exchange_species_.clear();
  for (const SpeciesListEntry& entry : model.species_list) {
    const Species* species = entry.species;
    if (species->is_solute()) solutes_.push_back(species);
    if (species->type != SpeciesType::exchange) continue;
    const Master* sites = entry.master_species->master();
    const Species* released = released_species(*species);
    // The gradient in an interlayer is per equivalent, which an uncharged species does not have.
    if (!sites || !released || released->z == 0) continue;
    // Species on other exchangers are listed too, so that record_interlayer can warn when one is
    // present.
    exchange_species_.push_back({species, sites, released, sites->element->name == "X"});
  }
  sort_unique(solutes_, [](const Species* species) { return species->number; });
  sort_unique(exchange_species_, [](const ExchangeSpecies& x) { return x.species->number; });
}

void McdSpeciesTable::record_aqueous(const System& sys, const CellData& row, double k_t,
                                     McdCell& record) {
  const Column& column = sys.column;
  // Below the porosity limit the species are still recorded, but with a coefficient of 0, and the
  // cell leaves the maximum alone.
  const bool open = row.por >= column.multi_Dpor_lim;
  double largest_dw = 0;
  record.aqueous.clear();
  for (const Species* species : solutes_) {
    if (species->lm <= MIN_LOG_MOLALITY) continue;
    const double dw = open ? tracer_dw(*species, column) * k_t : 0;
    largest_dw = std::max(largest_dw, dw);
    record.aqueous.push_back({.species = species,
                              .c = species->moles / sys.model.mass_water_aq_x,
                              .z = species->z,
                              .dw = dw,
                              .lm = species->lm,
                              .lg = species->lg});
  }
  // The maximum includes the pore factor: with multi_Dn = 1, a dw of 1e-9 at a porosity of 0.3
  // counts as 3e-10.
  if (open) diffc_max_ = std::max(diffc_max_, largest_dw * std::pow(row.por, column.multi_Dn));
}

void McdSpeciesTable::record_interlayer(System& sys, const CellData& row, double k_t,
                                        McdCell& record) {
  const bool open = row.por_il >= sys.column.interlayer_Dpor_lim;
  record.interlayer.clear();
  record.x_total = 0;
  for (const auto& [species, sites, released, on_x] : exchange_species_) {
    if (species->moles <= MIN_EXCHANGE_MOLES) continue;
    if (!on_x) {
      // std::exchange returns the old flag, so the warning comes once in the life of the table,
      // while species off X are skipped each time.
      if (std::exchange(warned_of_other_exchanger_, true)) continue;
      sys.msg.warning_msg("MCD found more than 1 exchanger, uses X for interlayer diffusion.");
      continue;
    }
    // Set only when a species on X passes the threshold, which keeps x_total at 0 for an empty
    // interlayer list.
    record.x_total = sites->total;
    record.interlayer.push_back({.species = species,
                                 .c = species->moles * fraction_per_mole(*species, *sites),
                                 .z = released->z,
                                 .dw = open ? tracer_dw(*released, sys.column) * k_t : 0});
  }
}

}  // namespace lumivo
