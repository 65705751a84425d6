/*
 * Turns the vectors that R passes into Arguments and refuses unusable ones before anything is
 * calculated. coerce_arguments must come first, because read_arguments relies on the element types
 * it establishes. The former raises R's errors directly, while the latter reaches R through RApi
 * where a call can fail, and throws BadArgument. The input lines stay views into R's strings, so
 * the coerced vectors must stay protected while the Arguments are in use.
 */
#include "host/r_arguments.h"

#include <algorithm>
#include <span>

#include "input/line_source.h"

namespace lumivo {
namespace {

constexpr int COUNT_FILES = 6;
constexpr int COUNT_SIZES = 4;
constexpr int COUNT_OUTPUTS = 8;
// The first output is the length of the result list, and the other 7 are switches, one for each
// part.
constexpr int COUNT_PARTS = COUNT_OUTPUTS - 1;

void coerce(SEXP& argument, SEXPTYPE type, const char* name) {
  // R's NULL is let through and becomes an empty vector, so the later length check decides whether
  // that is enough.
  if (!Rf_isNull(argument) && !Rf_isVector(argument)) {
    Rf_error("argument '%s' must be a vector", name);
  }
  // Leaves one entry on R's protection stack, so coerce_arguments leaves five for its caller to
  // release. An error here leaves by a long jump, so no object that needs a destructor may be
  // alive.
  argument = PROTECT(Rf_coerceVector(argument, type));
}

/// The first elements of a vector. R may have to build them first, which can fail.
template <class T>
std::span<const T> elements(RApi& r, SEXP vector, const T* (*data_of)(SEXP), int count,
                            std::string_view name) {
  R_xlen_t length = 0;
  const T* data = nullptr;
  r.call([&] {
    length = Rf_xlength(vector);
    // The data of an empty vector is not asked for. The pointer then stays null, which is valid
    // for the span of length 0 that is answered.
    if (length > 0) data = data_of(vector);
  });
  // A longer vector is accepted and its surplus ignored: a count of 3 for 5 elements answers the
  // first 3.
  if (length < count) {
    throw BadArgument(sformat("argument '%s' has %d elements, but needs %d", name, length, count));
  }
  return {data, static_cast<std::size_t>(count)};
}

[[noreturn]] void refuse_element(std::string_view name, std::size_t index, std::string_view what) {
  // R counts elements from 1.
  throw BadArgument(sformat("element %d of argument '%s' is %s", index + 1, name, what));
}

std::span<const int> integers(RApi& r, SEXP vector, int count, std::string_view name) {
  const std::span<const int> values = elements(r, vector, INTEGER_RO, count, name);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // R's NA is an ordinary non-zero int here, so without this test it would read as a switch that
    // is on.
    if (values[i] == NA_INTEGER) refuse_element(name, i, "NA");
  }
  return values;
}

/// The elements before `first` are not looked at, and answered empty.
std::vector<std::string_view> texts(RApi& r, SEXP vector, int count, std::string_view name,
                                    std::size_t first = 0) {
  const std::span<const SEXP> strings = elements(r, vector, STRING_PTR_RO, count, name);
  std::vector<std::string_view> views(strings.size());
  for (std::size_t i = first; i < strings.size(); ++i) {
    // The characters of R's missing string spell NA, so it has to be told from a real text by its
    // identity.
    if (strings[i] == NA_STRING) refuse_element(name, i, "NA");
    views[i] = CHAR(strings[i]);
  }
  return views;
}

void read_outputs(std::span<const int> outputs, Arguments& arguments) {
  const std::span<const int> switches = outputs.subspan(1);
  const auto count_set = std::ranges::count_if(switches, [](int on) { return on != 0; });
  // Each part that is switched on needs a place in the list. With two switches set, the length may
  // be from 2 to 7.
  if (outputs[0] < count_set) {
    refuse_element("outputs", 0, sformat("below the number of switches set, %d", count_set));
  }
  // Elements that no part can fill would only take memory.
  if (outputs[0] > COUNT_PARTS) {
    refuse_element("outputs", 0, sformat("above the number of parts, %d", COUNT_PARTS));
  }
  arguments.result_length = outputs[0];
  ResultRequest& request = arguments.request;
  request.kin = switches[0] != 0;
  request.elements = switches[1] != 0;
  request.desc = switches[2] != 0;
  request.species = switches[3] != 0;
  request.pphases = switches[4] != 0;
  request.si = switches[5] != 0;
  request.punch = switches[6] != 0;
  request.not_punched = NA_REAL;
}

/// Each simulation but the last ends in a line of its own, so more could never be filled; the
/// list of results is made before anything is read.
void check_simulations(std::span<const std::string_view> input, int count_simulations) {
  long long lines = 0;
  for (const std::string_view text : input) lines += static_cast<long long>(lines_held(text));
  // Five lines allow up to 6 simulations, and no lines allow 1. The count is not negative by now,
  // so taking 1 from it cannot overflow.
  if (count_simulations - 1 > lines) {
    refuse_element("sizes", 1, sformat("above the number of lines plus one, %d", lines + 1));
  }
}

/// The punch vectors of all the results are known in size before anything runs, and an answer
/// that could not be held is refused before the work.
void check_punch(int count_simulations, int punch_dim) {
  if (punch_dim > MAX_PUNCH_LENGTH) {
    refuse_element("sizes", 2, sformat("above the limit of %d values", MAX_PUNCH_LENGTH));
  }
  // Even a count of 0 is checked as one simulation. The product is formed in a wide type, since
  // 100000 simulations of 100000 values make 10000000000, too much for an int.
  const long long values = static_cast<long long>(std::max(count_simulations, 1)) * punch_dim;
  if (values > MAX_PUNCH_VALUES) {
    refuse_element("sizes", 2,
                   sformat("%d values for each of %d simulations, above the limit of %d values "
                           "in all",
                           punch_dim, count_simulations, MAX_PUNCH_VALUES));
  }
}

}  // namespace

void coerce_arguments(RawArguments& raw) {
  coerce(raw.files, STRSXP, "files");
  coerce(raw.sizes, INTSXP, "sizes");
  coerce(raw.input, STRSXP, "input");
  coerce(raw.database, STRSXP, "database");
  coerce(raw.outputs, INTSXP, "outputs");
}

Arguments read_arguments(RApi& r, const RawArguments& raw) {
  Arguments arguments;
  read_outputs(integers(r, raw.outputs, COUNT_OUTPUTS, "outputs"), arguments);

  const std::span<const int> sizes = integers(r, raw.sizes, COUNT_SIZES, "sizes");
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // Must come before the sizes serve as counts: a negative count would pass the length check in
    // elements and turn into a huge span.
    if (sizes[i] < 0) refuse_element("sizes", i, "negative");
  }
  check_punch(sizes[1], sizes[2]);
  arguments.count_simulations = sizes[1];
  arguments.request.punch_dim = sizes[2];

  // The first file name is not used, so it may be NA.
  const std::vector<std::string_view> files = texts(r, raw.files, COUNT_FILES, "files", 1);
  arguments.problem_label = files[1];
  arguments.output_name = files[2];
  arguments.database_label = files[3];
  // Only a capital T at the start switches this on, which covers R's TRUE turned into text; a
  // lower-case true counts as off.
  arguments.fileprint = files[4].starts_with('T');
  arguments.verbose = files[5].starts_with('T');

  arguments.input = texts(r, raw.input, sizes[0], "input");
  check_simulations(arguments.input, sizes[1]);
  arguments.database = texts(r, raw.database, sizes[3], "database");
  return arguments;
}

}  // namespace lumivo
