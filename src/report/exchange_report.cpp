/*
 * Prints the exchange composition: a heading for each exchanger with its sites and, where it has
 * one, the phase or kinetic reactant they are tied to, then a line per species. `print_exchange`
 * walks the sorted species list once and starts a new heading when the exchanger changes, so the
 * list must keep an exchanger's species together.
 */
#include <cmath>

#include "report/blocks.h"
#include "report/report.h"
#include "report/reported.h"
#include "store/headings.h"

namespace lumivo {
namespace {

/// The species of an exchanger with fewer moles of sites are not listed.
constexpr double MIN_REPORTED_SITES = 1e-10;

void print_exchanger_heading(Messages& msg, const Master& master) {
  msg.report("%-14s%12.3e mol", master.element->name, master.unknown->moles);
  const ExchangeComp& comp = *master.unknown->exchange_comp;
  if (comp.phase_name) {
    msg.report("\t[%g (mol %s)/(mol %s)]", comp.phase_proportion, comp.formula, comp.phase_name);
  } else if (comp.rate_name) {
    msg.report("\t[%g (mol %s)/(mol kinetic reactant %s)]", comp.phase_proportion, comp.formula,
               comp.rate_name);
  }
  msg.report("\n\n");
  msg.report("\t%-15s%12s%12s%12s%10s\n", " ", " ", "Equiv-  ", "Equivalent", "Log ");
  msg.report("\t%-15s%12s%12s%12s%10s\n\n", "Species", "Moles  ", "alents  ", "Fraction", "Gamma");
}

// With a total of 0.1 and 2 equivalents, the fraction per mole is 2 / 0.1 = 20. Then 0.02 mol
// makes a fraction of 0.4, and log10(20) = 1.301 is taken off `lg` to leave log gamma.
void print_exchange_species(Messages& msg, const Species& species, const Master& master) {
  const double z = std::abs(master.species->z);
  const double charge_per_site = z == 0 ? 1 : z;
  double fraction_per_mole = std::abs(species.equivalents) / master.total;
  // Zero equivalents would make the logarithm below infinite, so another factor is used.
  if (species.equivalents == 0) fraction_per_mole = z == 0 ? 1 / master.total : 1;
  // The species' lg holds the conversion from moles to equivalent fraction too.
  msg.report("\t%-15s%12.3e%12.3e%12.3e%10.3f\n", species.name, species.moles,
             species.moles * charge_per_site * species.equivalents,
             species.moles * fraction_per_mole, species.lg - std::log10(fraction_per_mole));
}

}  // namespace

void print_exchange(System& sys) {
  if (!sys.pr.all || !sys.pr.exchange || !sys.use.exchange.ptr) return;
  if (sys.progress.reacting()) print_centered(sys.msg, "Exchange composition");

  const Master* exchanger = nullptr;
  for (const SpeciesListEntry& entry : sorted_species(sys.model)) {
    if (entry.species->type != SpeciesType::exchange) continue;
    const Master* master = entry.master_species->master();
    if (!master->unknown || !master->unknown->exchange_comp) continue;
    if (master != exchanger) print_exchanger_heading(sys.msg, *master);
    exchanger = master;
    // The heading is already out, so an exchanger with too few sites still shows its amount. The
    // test also keeps a zero total out of the divisions.
    if (master->total > MIN_REPORTED_SITES) {
      print_exchange_species(sys.msg, *entry.species, *master);
    }
  }
  sys.msg.report("\n");
}

}  // namespace lumivo
