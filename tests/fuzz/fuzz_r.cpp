// The libFuzzer target of the R entry: one input is one call of `Lumivomain` in an embedded R, with
// arguments of any shape. See README.md.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "scratch_folder.h"

#define R_NO_REMAP
#define R_INTERFACE_PTRS
#define CSTACK_DEFNS
#define HAVE_UINTPTR_T
#include <Rembedded.h>
#include <Rinterface.h>
#include <Rinternals.h>

// After the types that it uses.
#include <R_ext/Parse.h>

extern "C" SEXP Lumivomain(SEXP files, SEXP sizes, SEXP input, SEXP database, SEXP outputs);
// R's own, not in its headers: the height of the protection stack.
extern "C" int R_PPStackTop;

namespace lumivo::fuzz {
namespace {

/// The steering bytes of the first line, then zeros: an empty first line makes a plain call.
class Controls {
 public:
  explicit Controls(std::string_view bytes) : bytes_(bytes) {}
  unsigned next() { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : 0; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

enum class Shape {
  natural,  // character for texts, integer for numbers
  character,
  integer,
  real,
  logical,
  factor,
  list,
  raw,
  complex,
  null,
  expression,
  environment,
  count
};

// Seconds that a call may take before R stops it, as Ctrl-C would. One that fails to poll R runs
// into libFuzzer's timeout.
constexpr double SECONDS_PER_EFFORT = 1;
long effort = 1;
bool verbose = false;

std::map<std::string, SEXP, std::less<>> databases;  // their lines without comments, preserved
SEXP limit_time = nullptr;                           // calls of setTimeLimit, preserved
SEXP unlimit_time = nullptr;
SEXP make_factor = nullptr;

/// Only the lines' views are kept, so R may leave this by its jump.
SEXP lines_in_r(const std::vector<std::string_view>& lines) {
  SEXP vector = PROTECT(Rf_allocVector(STRSXP, std::ssize(lines)));
  for (R_xlen_t i = 0; i < std::ssize(lines); ++i) {
    SET_STRING_ELT(vector, i, Rf_mkCharLen(lines[i].data(), static_cast<int>(lines[i].size())));
  }
  UNPROTECT(1);
  return vector;
}

/// Each database as a character vector of its lines without their comments, kept from R's
/// collector.
void load_databases() {
  for (const auto& [name, whole] : read_databases(LUMIVO_SOURCE_DIR)) {
    std::vector<std::string_view> lines;
    for (std::string_view line : split_lines(whole))
      lines.push_back(line.substr(0, line.find('#')));
    SEXP vector = lines_in_r(lines);
    R_PreserveObject(vector);
    databases[name] = vector;
  }
}

SEXP parsed(const char* code) {
  ParseStatus status;
  SEXP text = PROTECT(Rf_mkString(code));
  SEXP expressions = PROTECT(R_ParseVector(text, 1, &status, R_NilValue));
  SEXP call = VECTOR_ELT(expressions, 0);
  R_PreserveObject(call);
  UNPROTECT(2);
  return call;
}

/// A number that breaks the rules, or the natural one.
double size_value(unsigned control, double natural) {
  constexpr double INFINITE = std::numeric_limits<double>::infinity();
  switch (control % 16) {
    case 1: return NA_REAL;
    case 2: return -1;
    case 3: return INT_MAX;
    case 4: return 1e8;
    case 5: return INFINITE;
    case 6: return -INFINITE;
    case 7: return std::nan("");
    case 8: return 2147483648.0;
    case 9: return natural + 0.5;
    case 10: return 0;
    case 11: return natural + 1;
    case 12: return natural - 1;
    case 13: return 2 * natural + 2;
    case 14: return 100001;
    default: return natural;
  }
}

/// The natural length, or one that breaks the rules.
R_xlen_t length_of(unsigned control, R_xlen_t natural) {
  switch (control % 8) {
    case 1: return 0;
    case 2: return std::max<R_xlen_t>(natural - 1, 0);
    case 3: return natural + 1;
    case 4: return 2 * natural + 1;
    default: return natural;
  }
}

/// How an argument departs from its natural form.
struct Departure {
  unsigned na_at = 0;  // 1 + the index of an NA, or 0
  Shape shape = Shape::natural;
  unsigned length = 0;  // for `length_of`

  explicit Departure(Controls& controls)
      : na_at(controls.next()),
        shape(static_cast<Shape>(controls.next() % static_cast<unsigned>(Shape::count))),
        length(controls.next()) {}
};

/// One call, taken from an input before R is asked for anything.
struct Call {
  Call(std::string_view controls_line, std::string_view text) : text_(text) {
    std::ranges::replace(text_, '\0', ' ');  // R's strings cannot hold one
    Controls controls(controls_line);
    std::string_view problem = text_;
    if (const std::size_t at = problem.find(PROBLEM_MARK); at != std::string_view::npos) {
      own_database = split_lines(problem.substr(0, at));
      problem.remove_prefix(at + PROBLEM_MARK.size());
    } else {
      auto chosen = databases.find("waters.txt");
      if (const unsigned choice = controls.next(); choice != 0) {
        chosen = std::next(databases.begin(), (choice - 1) % databases.size());
      }
      database = chosen->second;
    }
    input = problem_lines(controls.next(), problem);

    const unsigned switches = controls.next();
    const unsigned file_choice = controls.next();
    constexpr std::array REPORTS = {"report", "", "folder/report", "/dev/full", "report\n"};
    files = {"",
             "problem",
             REPORTS[(file_choice >> 2) % REPORTS.size()],
             "database",
             file_choice & 1 ? "F" : "T",
             file_choice & 2 ? "T" : "F"};

    outputs.resize(8);
    for (int i = 1; i < 8; ++i) outputs[i] = switches == 0 || (switches >> (i - 1)) & 1;
    outputs[0] = size_value(controls.next(), std::count(outputs.begin() + 1, outputs.end(), 1.0));
    const double database_lines =
        static_cast<double>(database ? Rf_xlength(database) : std::ssize(own_database));
    sizes = {static_cast<double>(input.size()), static_cast<double>(controls.next() % 5), 3,
             database_lines};
    for (double& size : sizes) size = size_value(controls.next(), size);
    for (int i = 0; i < COUNT_ARGUMENTS; ++i) departures.emplace_back(controls);
  }

  static constexpr int COUNT_ARGUMENTS = 5;
  SEXP database = nullptr;  // a preserved one, or null for `own_database`
  std::vector<std::string_view> own_database;
  std::vector<std::string_view> input;
  std::vector<std::string_view> files;
  std::vector<double> sizes;
  std::vector<double> outputs;
  std::vector<Departure> departures;

 private:
  /// Long lines: the problem joined into one, or with a line of many words at the end.
  std::vector<std::string_view> problem_lines(unsigned control, std::string_view text) {
    std::vector<std::string_view> lines = split_lines(text);
    if (control % 4 == 1) {
      for (std::string_view line : lines) long_line_.append(line).append(" ");
      return {long_line_};
    }
    if (control % 4 == 2) {
      for (int i = 0; i < 20000; ++i) long_line_.append(lines.empty() ? "x " : lines.back());
      lines.push_back(long_line_);
    }
    return lines;
  }

  std::string text_;
  std::string long_line_;
};

SEXP numbers(const std::vector<double>& values) {
  SEXP vector = Rf_allocVector(REALSXP, std::ssize(values));
  std::ranges::copy(values, REAL(vector));
  return vector;
}

/// R's own conversions, so that NA and out-of-range values come out as R makes them.
SEXP in_shape(SEXP value, Shape shape) {
  switch (shape) {
    case Shape::natural: return value;
    case Shape::character: return Rf_coerceVector(value, STRSXP);
    case Shape::integer: return Rf_coerceVector(value, INTSXP);
    case Shape::real: return Rf_coerceVector(value, REALSXP);
    case Shape::logical: return Rf_coerceVector(value, LGLSXP);
    case Shape::list: return Rf_coerceVector(value, VECSXP);
    case Shape::raw: return Rf_coerceVector(value, RAWSXP);
    case Shape::complex: return Rf_coerceVector(value, CPLXSXP);
    case Shape::expression: return Rf_coerceVector(value, EXPRSXP);
    case Shape::null: return R_NilValue;
    case Shape::environment: return R_GlobalEnv;
    case Shape::factor: {
      SEXP call = PROTECT(Rf_lang2(make_factor, value));
      SEXP factor = Rf_eval(call, R_BaseEnv);
      UNPROTECT(1);
      return factor;
    }
    case Shape::count: break;
  }
  return value;
}

/// The natural vector with an NA at one place, at another length, shaped. Numbers are given as
/// doubles, and the natural shape of those is integer.
SEXP argument(const Departure& departure, SEXP natural) {
  SEXP value = PROTECT(Rf_duplicate(natural));
  const R_xlen_t length = Rf_xlength(value);
  if (departure.na_at != 0 && length > 0) {
    const R_xlen_t i = (departure.na_at - 1) % length;
    if (TYPEOF(value) == STRSXP) SET_STRING_ELT(value, i, NA_STRING);
    if (TYPEOF(value) == REALSXP) REAL(value)[i] = NA_REAL;
  }
  if (const R_xlen_t wanted = length_of(departure.length, length); wanted != length) {
    value = Rf_xlengthgets(value, wanted);
  }
  PROTECT(value);
  const bool number = TYPEOF(value) == REALSXP;
  SEXP shaped = departure.shape == Shape::natural && number ? Rf_coerceVector(value, INTSXP)
                                                            : in_shape(value, departure.shape);
  UNPROTECT(2);
  return shaped;
}

/// Builds the arguments and calls the entry. R may leave this by its jump, so it holds nothing
/// that needs a destructor.
void make_call(void* data) {
  const Call& call = *static_cast<const Call*>(data);
  SEXP natural[Call::COUNT_ARGUMENTS];
  natural[0] = PROTECT(lines_in_r(call.files));
  natural[1] = PROTECT(numbers(call.sizes));
  natural[2] = PROTECT(lines_in_r(call.input));
  natural[3] = PROTECT(call.database ? call.database : lines_in_r(call.own_database));
  natural[4] = PROTECT(numbers(call.outputs));
  SEXP arguments[Call::COUNT_ARGUMENTS];
  for (int i = 0; i < Call::COUNT_ARGUMENTS; ++i) {
    arguments[i] = PROTECT(argument(call.departures[i], natural[i]));
  }
  Rf_eval(limit_time, R_BaseEnv);
  const int protected_before = R_PPStackTop;
  Lumivomain(arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]);
  // What .Call would only warn of.
  if (R_PPStackTop != protected_before) {
    std::fprintf(stderr, "The entry left %d objects protected.\n", R_PPStackTop - protected_before);
    std::abort();
  }
  UNPROTECT(2 * Call::COUNT_ARGUMENTS);
}

void unlimit(void* /*data*/) { Rf_eval(unlimit_time, R_BaseEnv); }

/// Everything that R writes goes through here. An exception of the C++ library that has ended a
/// stage is a fault, although the call survives it.
void write_console(const char* text, int length, int /*type*/) {
  const std::string_view written(text, static_cast<std::size_t>(length));
  if (verbose) std::fwrite(text, 1, written.size(), stderr);
  if (written.find("Internal error: ") != std::string_view::npos) {
    std::fwrite(text, 1, written.size(), stderr);
    std::abort();
  }
}

void start_r() {
  setenv("R_HOME", LUMIVO_R_HOME, 0);
  R_SignalHandlers = 0;  // the sanitizers and libFuzzer keep theirs
  char* arguments[] = {const_cast<char*>("R"), const_cast<char*>("--vanilla"),
                       const_cast<char*>("--silent"), const_cast<char*>("--no-echo")};
  Rf_initEmbeddedR(std::size(arguments), arguments);
  // The sanitizers move the stack about, and R would take that for an overflow.
  R_CStackLimit = static_cast<uintptr_t>(-1);
  R_Outputfile = nullptr;
  R_Consolefile = nullptr;
  ptr_R_WriteConsole = nullptr;
  ptr_R_WriteConsoleEx = write_console;

  Rf_eval(parsed("options(warn = -1)"), R_BaseEnv);
  const std::string limit =
      "setTimeLimit(elapsed = " + std::to_string(SECONDS_PER_EFFORT * static_cast<double>(effort)) +
      ", transient = TRUE)";
  limit_time = parsed(limit.c_str());
  unlimit_time = parsed("setTimeLimit()");
  make_factor = Rf_install("factor");
}

}  // namespace
}  // namespace lumivo::fuzz

extern "C" [[gnu::visibility("default")]] int LLVMFuzzerInitialize(int* /*argc*/,
                                                                   char*** /*argv*/) {
  using namespace lumivo::fuzz;
  effort = effort_setting();
  verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
  start_r();
  load_databases();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivo::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = std::min(input.find('\n'), input.size());
  Call call(input.substr(0, end), input.substr(std::min(end + 1, input.size())));
  const ScratchFolder folder;
  // An R error, the stop at the time limit included, ends the call and is no finding.
  R_ToplevelExec(make_call, &call);
  R_ToplevelExec(unlimit, nullptr);
  return 0;
}
