#pragma once

#include "input/reader.h"

// The start of a line of EXCHANGE or SURFACE: the formula of a site and how much there is of it.
namespace lumivo {

/// How the messages of a block speak of its sites.
struct SiteWording {
  const char* site;
  const char* sorbent;
  const char* amount;
};

/// formula (moles | name [equilibrium_phase | kinetics] proportion)
///
/// Sites that follow a phase or a reactant get the totals of one mole, and no moles.
bool read_site(Reader& reader, const SiteWording& wording, SiteComp& site);

/// The "sites moles" that may end the line of sites on a reactant: see `SiteComp::moles_held`.
/// Answers false after an error.
bool read_moles_held(Reader& reader, SiteComp& site);

/// Notes in an exchanger or a surface what one of its sites is related to.
template <class Sorbent>
void note_relation(Sorbent& sorbent, const SiteComp& site) {
  if (site.phase_name) sorbent.related_phases = true;
  if (site.rate_name) sorbent.related_rate = true;
}

}  // namespace lumivo
