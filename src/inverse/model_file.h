#pragma once

#include <span>
#include <string_view>

#include "inverse/model_view.h"

namespace lumivo {

/// Writes a model's elements and phases as "<root>-<number>.mod", and lists that in "model.fil".
/// `wells` are the numbers of its solutions in the ".pat" file.
void write_model_file(Database& db, const ModelView& view, std::string_view root, int number,
                      std::span<const int> wells);

}  // namespace lumivo
