/*
 * Sums coefficient times master alkalinity over a reaction's terms; a term without a master
 * species raises an input error and ends the sum.
 */
#include "store/species.h"

namespace lumivo {

double calc_alk(Messages& msg, const Rxn& rxn) {
  double alk = 0;
  for (const RxnToken& term : rxn.terms()) {
    const Master* master = term.species ? term.species->master() : nullptr;
    if (!master) {
      msg.input_error_msg("Non-master species in secondary reaction, %s.", rxn.token.front().name);
      break;
    }
    alk += term.coef * master->alk;
  }
  return alk;
}

}  // namespace lumivo
