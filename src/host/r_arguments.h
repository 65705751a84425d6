#pragma once

#include <stdexcept>
#include <string_view>
#include <vector>

#include "driver/results.h"
#include "host/r_api.h"

namespace lumivo {

/// An argument that breaks the calling convention; its text names the argument.
class BadArgument : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// The five arguments as R passes them.
struct RawArguments {
  SEXP files;
  SEXP sizes;
  SEXP input;
  SEXP database;
  SEXP outputs;
};
constexpr int COUNT_ARGUMENTS = 5;

/// The most values of USER_PUNCH that a result can carry; a program can punch any number.
constexpr int MAX_PUNCH_LENGTH = 100000;

/// The most values of USER_PUNCH that an answer can carry over all its results, 80 MB of them.
constexpr long long MAX_PUNCH_VALUES = 10000000;

/// What the arguments ask for. The texts view R's own strings.
struct Arguments {
  std::string_view problem_label;
  std::string_view output_name;
  std::string_view database_label;
  bool fileprint = false;
  bool verbose = false;
  int count_simulations = 0;
  std::vector<std::string_view> input;
  std::vector<std::string_view> database;
  int result_length = 0;
  ResultRequest request;
};

/// Coerces the arguments where they stand, and leaves each on R's protection stack.
void coerce_arguments(RawArguments& raw);

/// Reads coerced arguments, never beyond their lengths. Throws `BadArgument`.
Arguments read_arguments(RApi& r, const RawArguments& raw);

}  // namespace lumivo
