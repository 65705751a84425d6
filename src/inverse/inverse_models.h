#pragma once

#include "reaction/reactor.h"

namespace lumivo {

/// Solves every newly defined inverse problem and reports the models found.
void inverse_models(Reactor& reactor);

}  // namespace lumivo
