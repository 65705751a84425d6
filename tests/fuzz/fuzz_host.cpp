// The libFuzzer target of the C interface for a host transport program: one input is a run that
// the bytes of its first line drive through the interface in any order. See README.md.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "lumivo/host.h"
#include "scratch_folder.h"

namespace lumivo::fuzz {
namespace {

using Clock = std::chrono::steady_clock;

// Each call is interrupted at the first poll beyond either limit. One that fails to poll runs into
// libFuzzer's timeout.
constexpr long POLLS_PER_EFFORT = 250;
constexpr std::chrono::milliseconds TIME_PER_EFFORT{1000};

std::map<std::string, std::string, std::less<>> databases;
long effort = 1;

/// The steering bytes, then zeros.
class Controls {
 public:
  explicit Controls(std::string_view bytes) : bytes_(bytes) {}
  bool empty() const { return at_ >= bytes_.size(); }
  unsigned next() { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : 0; }

  /// A small user number most of the time, sometimes one far out.
  int number() {
    const unsigned control = next();
    if (control < 200) return static_cast<int>(control % 12) - 1;
    constexpr int FAR[] = {INT32_MAX, INT32_MIN, 1000, -1000, 100, 101};
    return FAR[control % std::size(FAR)];
  }

  double value() {
    constexpr double INFINITE = std::numeric_limits<double>::infinity();
    constexpr double VALUES[] = {0,    1,    100,   1e-3,   -1e-3,        25,       -273.15,
                                 -274, 1e12, 1e300, -1e300, 1e-300,       INFINITE, -INFINITE,
                                 NAN,  3600, -1,    5e-324, 4.9e-324 * 3, 1e9};
    return VALUES[next() % std::size(VALUES)];
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

/// Asked by the run now and then; answers nonzero beyond the limits of one call.
struct Limit {
  long polls = 0;
  Clock::time_point deadline;

  void renew() {
    polls = effort * POLLS_PER_EFFORT;
    deadline = Clock::now() + effort * TIME_PER_EFFORT;
  }

  static int ask(void* cookie) {
    auto& limit = *static_cast<Limit*>(cookie);
    return --limit.polls < 0 || Clock::now() > limit.deadline ? 1 : 0;
  }
};

/// The name after "# database: ", or nothing.
std::string_view marked_database(std::string_view text) {
  const std::size_t at = text.find(DATABASE_MARK);
  if (at == std::string_view::npos) return {};
  text.remove_prefix(at + DATABASE_MARK.size());
  return text.substr(0, text.find('\n'));
}

/// Reads every character of a text that the interface answers, so that a stale one shows.
std::size_t length_of(const char* text) { return text ? std::strlen(text) : 0; }

class Host {
 public:
  Host(std::string_view controls, const std::string& database, const std::string& problem)
      : controls_(controls), database_(database), problem_(problem) {}

  void drive() {
    start();
    while (!controls_.empty()) step();
    end();
  }

 private:
  void start() {
    limit_.renew();
    const unsigned report = controls_.next() % 3;
    const char* name = report == 0 ? nullptr : report == 1 ? "report" : "folder/report";
    run_ =
        lumivo_start_interruptible(database_.c_str(), problem_.c_str(), name, Limit::ask, &limit_);
  }

  void end() {
    limit_.renew();
    if (run_) lumivo_end(run_);
    run_ = nullptr;
  }

  void step() {
    limit_.renew();
    int rows = 0;
    int columns = 0;
    int type = 0;
    const char* heading = nullptr;
    switch (controls_.next() % 16) {
      case 0: run_cell(); break;
      case 1: set_reaction_moles(run_, controls_.number(), controls_.value()); break;
      case 2: set_reaction_temperature(run_, controls_.number(), controls_.value()); break;
      case 3: set_kinetics_time(run_, controls_.number(), controls_.value()); break;
      case 4: build_tally_table(run_); break;
      case 5: free_tally_table(run_); break;
      case 6: get_tally_table_rows_columns(run_, &rows, &columns); break;
      case 7:
        get_tally_table_row_heading(run_, controls_.number(), &heading);
        headings_ += length_of(heading);
        break;
      case 8:
        get_tally_table_column_heading(run_, controls_.number(), &type, &heading);
        headings_ += length_of(heading);
        break;
      case 9: fill(); break;
      case 10: zero_tally_table(run_); break;
      case 11: diff_tally_table(run_); break;
      case 12: store(); break;
      case 13: print_tally_table(run_); break;
      case 14:
        end();
        start();
        break;
      case 15: lumivo_set_interrupt(run_, Limit::ask, &limit_); break;
    }
  }

  void run_cell() {
    lumivo_cell cell{};
    cell.number = controls_.number();
    cell.n_conservative = controls_.number();
    cell.time = controls_.value();
    cell.volume = controls_.value();
    cell.pore_volume = controls_.value();
    cell.porosity = controls_.value();
    cell.saturation = controls_.value();
    lumivo_run_cell(run_, controls_.next() % 8 == 7 ? nullptr : &cell);
  }

  void fill() {
    int n_user[LUMIVO_ENTITY_TYPES];
    for (int& number : n_user) number = controls_.number();
    const int buffer = static_cast<int>(controls_.next() % 5) - 1;
    fill_tally_table(run_, n_user, controls_.number(), buffer);
  }

  /// An array of exactly the size that the call says, so that writing beyond it shows.
  void store() {
    const int leading_dimension = dimension();
    const int columns = dimension();
    const double volume = controls_.value();
    const long size = std::max(0L, static_cast<long>(leading_dimension)) *
                      std::max(0L, static_cast<long>(columns));
    if (size > 1 << 20) return;
    std::vector<double> array(static_cast<std::size_t>(std::max(size, 1L)));
    store_tally_table(run_, array.data(), leading_dimension, columns, volume);
  }

  int dimension() {
    const long sum = static_cast<long>(controls_.number()) + controls_.next() % 16;
    return static_cast<int>(std::clamp<long>(sum, INT32_MIN, INT32_MAX));
  }

  Controls controls_;
  const std::string& database_;
  const std::string& problem_;
  Limit limit_;
  lumivo_run* run_ = nullptr;
  std::size_t headings_ = 0;
};

}  // namespace
}  // namespace lumivo::fuzz

extern "C" [[gnu::visibility("default")]] int LLVMFuzzerInitialize(int* /*argc*/,
                                                                   char*** /*argv*/) {
  using namespace lumivo::fuzz;
  databases = read_databases(LUMIVO_SOURCE_DIR);
  effort = effort_setting();
  return 0;
}

// The first line steers, the rest is the problem; the database is `waters.txt` unless the text
// brings its own, as for the other targets.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumivo::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = std::min(input.find('\n'), input.size());
  const std::string_view text = input.substr(std::min(end + 1, input.size()));
  std::string database = databases.at("waters.txt");
  std::string problem(text);
  if (const std::size_t at = text.find(PROBLEM_MARK); at != std::string_view::npos) {
    database = text.substr(0, at);
    problem = text.substr(at + PROBLEM_MARK.size());
  } else if (const auto named = databases.find(marked_database(text)); named != databases.end()) {
    database = named->second;
  }
  const ScratchFolder folder;
  Host(input.substr(0, end), database, problem).drive();
  return 0;
}
