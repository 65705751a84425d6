#pragma once

#include <string_view>

#include "store/store.h"

namespace lumivo {

/// Writes the analyses of all the user's solutions as the wells of a ".lon" file.
void write_lon_file(Store& store, std::string_view root);

}  // namespace lumivo
