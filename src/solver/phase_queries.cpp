/*
 * Answers questions about minerals, gases, solid solutions and kinetic reactants in the solved
 * system. The amounts come from the entities in use, and from the model's unknowns where a pure
 * phase has one. Absent records give a sentinel or 0, in some cases with a warning.
 */
#include <algorithm>
#include <cmath>

#include "solver/queries.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

// Differs from `NO_LOGARITHM`, -99.99, which `saturation_index` gives for a known phase that is
// not in the model.
constexpr double SI_OF_UNKNOWN_PHASE = -99;

void warn_of_unknown_phase(Messages& msg, std::string_view name) {
  msg.warning_msg("Mineral %s, not found.", name);
}

// The member pointer picks which end of the gap is read. Without a solid solution the answer is 0,
// without a gap it is 1.
double gap_limit(const SS* s_s, double SS::*limit) {
  if (!s_s) return 0;
  return s_s->miscibility ? s_s->*limit : 1;
}

}  // namespace

double saturation_index(Messages& msg, const Phase* phase, std::string_view name) {
  if (!phase) {
    warn_of_unknown_phase(msg, name);
    return SI_OF_UNKNOWN_PHASE;
  }
  return phase->in_model ? model_saturation_index(*phase) : NO_LOGARITHM;
}

double saturation_ratio(Messages& msg, const Phase* phase, std::string_view name) {
  if (!phase) {
    warn_of_unknown_phase(msg, name);
    return NO_AMOUNT;
  }
  // An index of 0.3 gives a ratio of about 2. A known phase outside the model gives exactly 0, an
  // unknown one `NO_AMOUNT`.
  return phase->in_model ? exp_10(model_saturation_index(*phase)) : 0;
}

double equi_phase(System& sys, const Phase* phase) {
  const PpAssemblage* assemblage = in_use(sys.use.pp_assemblage);
  if (!assemblage || !phase) return 0;
  for (Unknown& x : sys.model.x) {
    if (x.type != UnknownType::pure_phase || x.phase != phase) continue;
    // Writes the clamped amount back into the unknown, which is why `sys` is not const here.
    x.moles = std::max(x.moles, 0.0);
    return x.moles;
  }
  // A phase of the assemblage without an unknown in the model is answered from its stored moles.
  const auto stored = std::ranges::find(assemblage->pure_phases, phase, &PurePhase::phase);
  return stored == assemblage->pure_phases.end() ? 0 : stored->moles;
}

double find_gas_comp(const System& sys, const Phase* phase) {
  const GasPhase* gas = in_use(sys.use.gas_phase);
  if (!gas || !phase) return 0;
  const auto comp = std::ranges::find(gas->comps, phase, &GasComp::phase);
  // The component list only proves membership; the amount is kept in the phase record.
  return comp == gas->comps.end() ? 0 : phase->gas_moles;
}

double find_s_s_comp(const System& sys, const Phase* phase) {
  const SSAssemblage* assemblage = in_use(sys.use.s_s_assemblage);
  if (!assemblage || !phase) return 0;
  for (const SS& s_s : assemblage->s_s) {
    const auto comp = std::ranges::find(s_s.comps, phase, &SSComp::phase);
    // The first solid solution that contains the phase decides: if it is not present, the answer
    // is 0 and the later ones are not searched.
    if (comp != s_s.comps.end()) return s_s.ss_in ? comp->moles : 0;
  }
  return 0;
}

double kinetics_moles(System& sys, std::string_view rate_name) {
  const Kinetics* kinetics = in_use(sys.use.kinetics);
  if (!kinetics) return 0;
  if (const KineticsComp* comp = find_reactant(*kinetics, rate_name)) return comp->m;
  // Reached only when kinetics are in use but lack this rate; without kinetics the answer is a
  // silent 0.
  sys.msg.warning_msg("No data for rate %s in KINETICS keyword.", rate_name);
  return 0;
}

const SS* find_s_s(const System& sys, std::string_view s_s_name) {
  const SSAssemblage* assemblage = in_use(sys.use.s_s_assemblage);
  if (!assemblage) return nullptr;
  for (const SS& s_s : assemblage->s_s) {
    if (equal_nocase(s_s.name, s_s_name)) return &s_s;
  }
  return nullptr;
}

double find_misc1(const System& sys, std::string_view s_s_name) {
  return gap_limit(find_s_s(sys, s_s_name), &SS::xb1);
}

double find_misc2(const System& sys, std::string_view s_s_name) {
  return gap_limit(find_s_s(sys, s_s_name), &SS::xb2);
}

}  // namespace lumivo
