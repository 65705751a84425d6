// The libFuzzer target: one input is one whole run, as the console or the R entry would make it.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "driver/results.h"
#include "driver/run.h"
#include "fuzz_input.h"
#include "report/file_handler.h"
#include "scratch_folder.h"

namespace lumivo::fuzz {
namespace {

using Clock = std::chrono::steady_clock;

// A run is interrupted at the first poll beyond either limit. One that fails to poll runs into
// libFuzzer's timeout.
constexpr long POLLS_PER_EFFORT = 250;
constexpr std::chrono::milliseconds TIME_PER_EFFORT{1000};

constexpr int PUNCH_LENGTH = 4;

// Filled once in LLVMFuzzerInitialize. An Input keeps views into these texts, so the map must not
// change while one is in use.
std::map<std::string, std::string, std::less<>> databases;
long effort = 1;
bool verbose = false;

/// The rest of the line that a mark begins.
std::string_view marked(std::string_view text, std::string_view mark) {
  // The first occurrence counts, wherever it stands in the text. Without the mark the result is
  // empty, and a last line without a newline is returned whole.
  const std::size_t at = text.find(mark);
  if (at == std::string_view::npos) return {};
  text.remove_prefix(at + mark.size());
  return text.substr(0, text.find('\n'));
}

// Holds views only, into the fuzzer's bytes or into databases, so both must outlive it.
struct Input {
  explicit Input(std::string_view text) : entry(marked(text, ENTRY_MARK)), problem(text) {
    // With a problem mark the input brings its own database: all text before the mark. The problem
    // then begins with the mark itself. Otherwise the whole text is the problem.
    if (const std::size_t at = text.find(PROBLEM_MARK); at != std::string_view::npos) {
      database = text.substr(0, at);
      problem = text.substr(at);
    } else {
      const auto named = databases.find(marked(text, DATABASE_MARK));
      database = named != databases.end() ? named->second : databases.at("waters.txt");
    }
  }

  std::string_view entry;
  std::string_view database;
  std::string_view problem;
};

std::function<void()> limited_work() {
  // The counter and deadline live in the closure, so each run gets fresh ones. With an effort of
  // 1, 250 polls pass and the 251st throws, or an earlier one if a second has gone by.
  return [polls = effort * POLLS_PER_EFFORT,
          deadline = Clock::now() + effort * TIME_PER_EFFORT]() mutable {
    if (--polls < 0 || Clock::now() > deadline) throw Interrupted();
  };
}

bool is_handling_library_exception() {
  try {
    // A bare throw with nothing in flight would terminate the process, hence the test. The order
    // of the handlers matters, as std::bad_alloc is itself a std::exception.
    if (std::current_exception()) throw;
  } catch (const std::bad_alloc&) {
    // The sanitizer reports a real shortage itself.
  } catch (const std::exception&) {
    return true;
  } catch (...) {
  }
  return false;
}

/// The router's last listener. An exception of the C++ library that has ended a stage is a fault,
/// although the run survives it.
class Watcher : public OutputCallback {
 public:
  bool wants(OutputKind kind) const override { return kind == OutputKind::error; }
  void write(OutputKind kind, std::string_view text, bool /*stop*/) override {
    if (kind != OutputKind::error) return;
    // This sees an exception only while its handler is still running, so it depends on the error
    // being written from within the catch block.
    const bool internal = is_handling_library_exception();
    if (verbose || internal) write_standard_error(std::string(text) + '\n');
    // The abort makes libFuzzer save the input as a crash. The message has to be written before
    // it.
    if (internal) std::abort();
  }
};

class FuzzedRun {
 public:
  FuzzedRun(bool fileprint, Screen screen)
      : run_(fileprint),
        handler_(
            run_, [](std::string_view) {}, screen) {
    // Set in the constructor, so that the time limit also covers reading the database.
    run_.hooks.poll_interrupt = limited_work();
    run_.msg.add_output_callback(&watcher_);
    if (fileprint) handler_.start_report(File("report", File::Mode::write), "problem", "database");
  }

  void as_console(const Input& input) {
    run_.host.has_terminal = true;
    run_.user_punch.in_every_row = true;
    // The sources are locals that the lambda below captures by reference. That holds because
    // calculate() finishes the work before it returns.
    StreamLineSource database(characters_of(input.database));
    StreamLineSource problem(characters_of(input.problem));
    calculate([&] {
      handler_.start_log();
      run_.read_database(database);
      run_.run_simulations(problem);
    });
  }

  void as_r_call(const Input& input) {
    const ResultRequest everything{true, true, true, true, true, true, true, PUNCH_LENGTH};
    const std::vector<std::string_view> database_lines = split_lines(input.database);
    const std::vector<std::string_view> problem_lines = split_lines(input.problem);
    VectorLineSource database(database_lines);
    VectorLineSource problem(problem_lines);
    ResultKeeper results(run_, everything);
    run_.user_punch.in_every_row = run_.msg.fileprint;
    calculate([&] {
      run_.read_database(database);
      for (bool more = true; more;) {
        more = run_.run_simulation(problem);
        // A call for one simulation asks for a result even when the text holds none.
        if (more || run_.progress.simulation == 1) results.result();
      }
    });
  }

 private:
  static std::function<int()> characters_of(std::string_view text) {
    return [text, at = std::size_t{0}]() mutable {
      // Without the cast a byte of 0xFF could turn into -1 where char is signed, and would pass
      // for the end of the text.
      return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1;
    };
  }

  void calculate(const std::function<void()>& work) {
    // The status is written only after work that returned 0, but the files are closed after failed
    // work too. An exception that leaves stage() skips what follows and arrives in run_input().
    if (run_.stage(work) == 0) run_.stage([&] { run_.do_status(); });
    run_.stage([&] { handler_.close_output_files(); });
  }

  // The order of these members matters: handler_ is built from run_ and has to be destroyed before
  // it.
  Run run_;
  Watcher watcher_;
  QuovexHandler handler_;
};

void run_input(const Input& input) {
  // Declared outside the try block, so that the run is destroyed before its folder is removed,
  // after an interruption too.
  const ScratchFolder folder;
  try {
    // An entry that is missing or unknown runs as the console.
    if (input.entry == ENTRY_R || input.entry == ENTRY_R_WITHOUT_FILES) {
      std::make_unique<FuzzedRun>(input.entry == ENTRY_R, Screen::none)->as_r_call(input);
    } else {
      std::make_unique<FuzzedRun>(true, Screen::standard_error)->as_console(input);
    }
  } catch (const Interrupted&) {
    if (verbose) write_standard_error("Interrupted.\n");
  }
}

}  // namespace
}  // namespace lumivo::fuzz

extern "C" [[gnu::visibility("default")]] int LLVMFuzzerInitialize(int* /*argc*/,
                                                                   char*** /*argv*/) {
  using namespace lumivo::fuzz;
  databases = read_databases(LUMIVO_SOURCE_DIR);
  effort = effort_setting();
  verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivo::fuzz;
  run_input(Input({reinterpret_cast<const char*>(data), size}));
  return 0;
}
