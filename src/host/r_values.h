#pragma once

#include <span>
#include <string_view>

#include "driver/results.h"
#include "host/r_api.h"

// The objects that the entry answers. Each function may be left by R's long jump, so it holds
// nothing that needs a destructor, and its answer is unprotected.
namespace lumivo {

/// A list of `length` elements, of which those after the last part are NULL.
SEXP result_list(const Result& result, int length);

/// One result list for each simulation asked for; NULL for those that were not run.
SEXP result_lists(std::span<const Result> results, int count_simulations, int length);

SEXP error_list(int error_count, std::string_view token);

}  // namespace lumivo
