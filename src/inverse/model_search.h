#pragma once

#include <functional>

#include "inverse/model_view.h"

namespace lumivo {

/// Checks that each solution balances by itself, then finds the feasible subsets of the problem's
/// members, from the largest down. Each new model is reported and handed to `export_model`.
void search_models(Store& store, const InverseProblem& problem, const Tableau& tableau,
                   const std::function<void(const ModelView&)>& export_model);

}  // namespace lumivo
