#pragma once

#include "prep/model.h"
#include "store/store.h"

// The compiled models of the shapes in use besides the last one. A model that is taken up again
// points at what a fresh build would, and starts from where a fresh build would start.
namespace lumivo {

/// After a fresh build: notes what the build set in the database, and whether the model may be
/// kept. `quiet` says that the build wrote no warning, which taking it up again would not repeat.
void book_model(Store& store, Model& model, bool quiet);

/// Before a fresh build: keeps the model in use if it may be taken up again.
void keep_model_in_use(Store& store, Model& model);

/// Takes up a kept model of the shape now in use, and answers whether there was one.
bool take_up_kept_model(Store& store, Model& model);

}  // namespace lumivo
