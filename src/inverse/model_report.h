#pragma once

#include "inverse/model_view.h"

namespace lumivo {

void print_model(Store& store, const ModelView& view);

// The selected output; each tests its switches.
void punch_model_heading(Store& store, const InverseProblem& problem);
void punch_model(Store& store, const ModelView& view);

/// Lists the constraints that the last point of an infeasible problem violates.
void post_mortem(Messages& msg, const ModelView& view);

}  // namespace lumivo
