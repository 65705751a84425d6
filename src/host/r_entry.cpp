#include <chrono>
#include <cstdio>
#include <memory>

#include "driver/run.h"
#include "host/r_arguments.h"
#include "host/r_values.h"
#include "report/file_handler.h"
#include "report/file_open.h"

// After cpp11, which sets R's headers up.
#include <R_ext/Rdynload.h>

namespace lumivo {
namespace {

/// Asking R about an interrupt is dear next to a cell's equilibrium, so it is asked only this
/// often.
constexpr std::chrono::milliseconds POLL_INTERVAL{20};

std::function<void()> interrupt_poll(RApi& r) {
  using Clock = std::chrono::steady_clock;
  return [&r, next = Clock::now() + POLL_INTERVAL]() mutable {
    if (const Clock::time_point now = Clock::now(); now >= next) {
      next = now + POLL_INTERVAL;
      r.call([] { R_CheckUserInterrupt(); });
    }
  };
}

constexpr std::string_view NOTHING_CALCULATED =
    "Nothing was calculated: no simulation that was run defines a solution.";

struct StageFailure {
  int error_count;
  std::string_view token;
};

/// What a call has come to, kept when its run is released.
struct Outcome {
  std::optional<StageFailure> failure;
  int simulation_errors = 0;  // of one among several simulations, which fails no stage
  std::string unseen_errors;
};

/// The stages of one call from R. Each simulation's result goes into R as soon as the simulation
/// has ended, so that no result is held twice; `lists` holds one element for each simulation asked
/// for, and stays protected by the caller.
class RCall {
 public:
  RCall(RApi& r, const Arguments& arguments, SEXP lists)
      : r_(r),
        arguments_(arguments),
        lists_(lists),
        run_(arguments.fileprint),
        results_(run_, arguments.request),
        handler_(
            run_, [&r](std::string_view text) { r.print_error(text); }, Screen::none) {
    run_.hooks.poll_interrupt = interrupt_poll(r);
    // As on the console; the punch vector comes from a run of its own, which writes nothing.
    run_.user_punch.in_every_row = arguments.fileprint;
  }

  Outcome finish() {
    VectorLineSource database(arguments_.database);
    const bool calculated = stage("process_file_names", [&] { process_file_names(); }) &&
                            stage("database", [&] { run_.read_database(database); }) && simulate();
    if (calculated) stage("do_status", [&] { run_.do_status(); });
    stage("do_status", [&] { handler_.close_output_files(); });
    outcome_.unseen_errors = handler_.take_unseen_errors();
    return std::move(outcome_);
  }

 private:
  bool stage(std::string_view token, const std::function<void()>& work) {
    const int errors = run_.stage(work);
    if (errors != 0 && !outcome_.failure) outcome_.failure = {errors, token};
    return errors == 0;
  }

  void process_file_names() {
    if (!arguments_.fileprint) return;
    const FileRequest request{.name = std::string(arguments_.output_name), .mode = OpenMode::write};
    handler_.start_report(file_open(run_.msg, Dialogue(), request), arguments_.problem_label,
                          arguments_.database_label);
  }

  bool simulate() {
    VectorLineSource problem(arguments_.input);
    if (arguments_.count_simulations < 2) return run_one_simulation(problem);
    R_run_simulations(problem);
    return outcome_.simulation_errors != 0 ||
           stage("run_simulation", [&] { refuse_if_nothing_calculated(); });
  }

  bool run_one_simulation(LineSource& problem) {
    stage("run_simulation", [&] {
      run_.run_simulation(problem);
      refuse_if_nothing_calculated();
      keep_result(0);
    });
    if (!outcome_.failure) return true;
    r_.print(sformat(":: run_simulation setjmp errors %i\n", outcome_.failure->error_count));
    return false;
  }

  void R_run_simulations(LineSource& problem) {
    outcome_.simulation_errors = run_.stage([&] {
      for (int k = 0; k < arguments_.count_simulations && run_.run_simulation(problem); ++k) {
        keep_result(k);
      }
    });
    if (outcome_.simulation_errors != 0) {
      r_.print(sformat(":: R_run_simulation setjmp errors = %i\n", outcome_.simulation_errors));
    }
  }

  /// A result made of the initial state would look like one of pure water.
  void refuse_if_nothing_calculated() {
    if (!run_.last_calculation.exists) run_.msg.fatal_msg("%s", NOTHING_CALCULATED);
  }

  /// Until something has been calculated, a simulation has no result, and its element stays NULL.
  void keep_result(int k) {
    if (!run_.last_calculation.exists) return;
    const Result& result = results_.result();
    r_.call([&] { SET_VECTOR_ELT(lists_, k, result_list(result, arguments_.result_length)); });
  }

  RApi& r_;
  const Arguments& arguments_;
  SEXP lists_;
  Run run_;
  ResultKeeper results_;
  QuovexHandler handler_;
  Outcome outcome_;
};

Outcome calculate(RApi& r, const Arguments& arguments, SEXP lists) {
  try {
    return std::make_unique<RCall>(r, arguments, lists)->finish();
  } catch (const std::bad_alloc&) {
    return {.failure = StageFailure{1, "initialize"}, .unseen_errors = std::string(OUT_OF_MEMORY)};
  }
}

SEXP R_return_err(RApi& r, const StageFailure& failure) {
  r.print(
      sformat("--> BUM! exit on error %s with number: %i\n", failure.token, failure.error_count));
  return r.call([&] { return error_list(failure.error_count, failure.token); });
}

/// Nothing calls R after the answer is released from protection, so the answer needs none.
SEXP answer(RApi& r, const RawArguments& raw) {
  Arguments arguments = read_arguments(r, raw);
  arguments.request.console = [&r](std::string_view text) { r.print(text); };
  if (arguments.verbose) {
    r.print(sformat(":: Lumivo called with %i simulations \n", arguments.count_simulations));
    if (arguments.fileprint) r.print(sformat(":: Ouput on file %s\n", arguments.output_name));
  }

  const bool several = arguments.count_simulations >= 2;
  SEXP lists = r.call(
      [&] { return PROTECT(Rf_allocVector(VECSXP, several ? arguments.count_simulations : 1)); });
  const Outcome outcome = calculate(r, arguments, lists);
  if (outcome.failure || outcome.simulation_errors != 0) r.print_error(outcome.unseen_errors);
  if (!outcome.failure && arguments.verbose) r.print(":: Seems ok, bye!\n");
  r.call([] { UNPROTECT(1); });

  if (outcome.failure) return R_return_err(r, *outcome.failure);
  if (outcome.simulation_errors != 0) {
    return r.call([&] { return Rf_ScalarInteger(outcome.simulation_errors); });
  }
  return several ? lists : VECTOR_ELT(lists, 0);
}

}  // namespace
}  // namespace lumivo

// R may jump out of this frame, so nothing in it has a destructor.
extern "C" [[gnu::visibility("default")]] SEXP Lumivomain(SEXP files, SEXP sizes, SEXP input,
                                                          SEXP database, SEXP outputs) {
  lumivo::RawArguments raw{files, sizes, input, database, outputs};
  lumivo::coerce_arguments(raw);

  lumivo::RApi r;
  char complaint[256] = "";
  try {
    SEXP result = lumivo::answer(r, raw);
    UNPROTECT(lumivo::COUNT_ARGUMENTS);
    return result;
  } catch (const lumivo::Interrupted&) {
    // R's jump is resumed below, once the exception is gone too.
  } catch (const std::exception& error) {
    std::snprintf(complaint, sizeof complaint, "%s", error.what());
  }
  if (r.pending_jump()) R_ContinueUnwind(r.pending_jump());
  Rf_error("%s", complaint);
}

extern "C" [[gnu::visibility("default")]] void R_init_lumivo(DllInfo* library) {
  // Through the generic function type, which tells the compiler that the cast is meant.
  const auto entry = reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&Lumivomain));
  const R_CallMethodDef entries[] = {{"Lumivomain", entry, lumivo::COUNT_ARGUMENTS}, {}};
  R_registerRoutines(library, nullptr, entries, nullptr, nullptr);
  R_useDynamicSymbols(library, FALSE);
}
