#pragma once

#include <string_view>

#include "driver/results.h"
#include "host/r_api.h"

// The objects that the entry answers. Each function may be left by R's long jump, so it holds
// nothing that needs a destructor, and its answer is unprotected.
namespace lumivo {

/// A list of `length` elements, of which those after the last part are NULL.
SEXP result_list(const Result& result, int length);

SEXP error_list(int error_count, std::string_view token);

}  // namespace lumivo
