/*
 * Derives pressures and amounts of the gas components from their saturation indices, and decides
 * in gas_in whether a fixed-pressure gas phase takes part in the Newton step.
 */
#include "solver/newton_steps.h"
#include "util/numbers.h"

namespace lumivo {
namespace {

/// How far the partial pressures must exceed the total before a bubble forms, atm.
constexpr double BUBBLE_OVERPRESSURE = 1e-7;

}  // namespace

void calc_gas_pressures(System& sys) {
  GasPhase& gas = *sys.use.gas_phase.ptr;
  const Model& model = sys.model;
  const bool fixed_volume = gas.type == GasPhaseType::fixed_volume;
  // At fixed volume both totals are summed from the components below; at fixed pressure total_p is
  // a given and must survive.
  if (fixed_volume) gas.total_p = gas.total_moles = 0;
  for (const GasComp& comp : gas.comps) {
    Phase& phase = *comp.phase;
    if (!phase.in_model) {
      phase.partial_pressure = phase.gas_moles = phase.mole_fraction = 0;
      continue;
    }
    phase.partial_pressure = exp_10(model_saturation_index(phase));
    if (fixed_volume) {
      // The ideal gas law, n = pV / RT.
      phase.gas_moles = phase.partial_pressure * gas.volume / (model.tk_x * R_LITER_ATM);
      gas.total_p += phase.partial_pressure;
      gas.total_moles += phase.gas_moles;
    } else if (model.gas_unknown) {
      phase.mole_fraction = phase.partial_pressure / gas.total_p;
      phase.gas_moles = model.gas_unknown->moles * phase.mole_fraction;
    }
  }
}

void mb_gases(System& sys) {
  const Unknown* x = sys.model.gas_unknown;
  const GasPhase* gas = sys.use.gas_phase.ptr;
  // A bubble that still holds moles stays in after its pressure has dropped, so that it can
  // dissolve.
  sys.newton.gas_in = x && gas && gas->type == GasPhaseType::fixed_pressure &&
                      (x->calculated > gas->total_p + BUBBLE_OVERPRESSURE || x->moles > MIN_TOTAL);
}

}  // namespace lumivo
