#pragma once

#include "input/keywords.h"
#include "prep/model.h"
#include "store/store.h"

namespace lumivo {

/// Completes and checks what the blocks just read have defined. Every error is reported, and then
/// any error ends the stage.
void tidy_model(Store& store, Model& model, const KeywordCounts& keywords);

}  // namespace lumivo
