/*
 * Formats headings for the report and log, and keeps one line of the screen up to date by
 * backspacing over it. Both `status` functions pass a padded line to `show_status_line`, which
 * writes it or, if the last came too recently, holds it in `Progress`. A newer line replaces the
 * held one, and `final_status` writes whatever is still held before its own text. The time, the
 * held line and the spinner all live in `Progress`, so they carry over between calls.
 */
#include "store/headings.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace lumivo {
namespace {

constexpr std::size_t LINE_WIDTH = 79;
constexpr int SCREEN_WIDTH = 80;
// A status line rewritten faster than this is not read, and a terminal that takes one for every
// cell costs a column more time than its chemistry.
constexpr std::chrono::milliseconds STATUS_INTERVAL(200);

template <class T>
int number_of(const Used<T>& used) {
  // The record's own number wins once a record is attached; until then the number in the request
  // serves.
  return used.ptr ? used.ptr->n_user : used.n_user;
}

std::string stage_text(const Store& store, int count) {
  const UseRecord& use = store.use;
  switch (store.progress.state) {
    case State::initial_solution: return sformat("Initial solution %d.", number_of(use.solution));
    case State::initial_exchange: return sformat("Initial exchange %d.", number_of(use.exchange));
    case State::initial_surface: return sformat("Initial surface %d.", number_of(use.surface));
    case State::reaction:
      return sformat("%s step %d.", use.kinetics.in ? "Kinetic" : "Reaction",
                     store.progress.reaction_step);
    case State::inverse: return sformat("Inverse %d. Models = %d.", number_of(use.inverse), count);
    case State::advection: return sformat("Advection, shift %d.", store.progress.advection_step);
    default: return " ";
  }
}

char next_spinner(Progress& progress) {
  constexpr std::string_view MARKS = "/-\\";
  if (progress.state != State::advection) return ' ';
  // Yields the current mark and then steps the index through 0, 1, 2 and back to 0.
  return MARKS[std::exchange(progress.spinner, (progress.spinner + 1) % 3)];
}

/// Writes the first status line of a run, or moves back over the one on the screen.
bool begin_status(Store& store) {
  // During initialization a fixed text is written and false tells the caller to drop its own line.
  const bool was_on = std::exchange(store.progress.status_on, true);
  if (store.progress.state == State::initialize) {
    store.msg.output_msg(OutputKind::screen, "\n%-80s", "Initializing...");
    return false;
  }
  backspace_screen(store.msg, was_on ? 2 * SCREEN_WIDTH : SCREEN_WIDTH);
  return true;
}

void write_status(Store& store, std::string_view line) {
  // Cleared first, so that `final_status` cannot bring back a line older than this one.
  store.progress.status_held.clear();
  if (begin_status(store)) store.msg.output_msg(OutputKind::screen, "%s", line);
}

/// Writes the line if the last one has been on the screen for a while, else holds it for later.
void show_status_line(Store& store, std::string line) {
  // Lines during initialization skip the timer and do not restart it.
  if (store.progress.state != State::initialize && !status_due(store.progress)) {
    store.progress.status_held = std::move(line);
    return;
  }
  write_status(store, line);
}

}  // namespace

void print_centered(Messages& msg, std::string_view heading) {
  heading = heading.substr(0, LINE_WIDTH);
  std::string line(LINE_WIDTH, '-');
  // A heading of 10 characters leaves 69 dashes, 34 before it and 35 after; one of 79 or more
  // leaves none.
  line.replace((LINE_WIDTH - heading.size()) / 2, heading.size(), heading);
  msg.report("%s\n\n", line);
}

bool wants_headings(const Store& store) {
  return store.pr.headings &&
         (store.msg.wants(OutputKind::report) || store.msg.wants(OutputKind::log));
}

void dup_print(Store& store, std::string_view text, Frame frame) {
  if (!wants_headings(store)) return;
  const std::string dashes(text.size(), '-');
  const std::string heading = frame == Frame::dashes
                                  ? sformat("%s\n%s\n%s\n\n", dashes, text, dashes)
                                  : sformat("%s\n\n", text);
  // Passed as an argument, so that a percent sign in the text is not read as a format.
  store.msg.report("%s", heading);
  store.msg.log("%s", heading);
}

void array_print(Messages& msg, std::span<const double> values, int rows, int columns, int stride) {
  constexpr int PER_LINE = 8;
  for (int row = 0; row < rows; ++row) {
    msg.report("%d\n", row);
    for (int column = 0; column < columns; ++column) {
      // `stride` is the distance between row starts and may exceed `columns` when only part of a
      // wider matrix is printed. Ten columns give lines of 8 and 2; eight give a single line.
      msg.report("%11.2e", values[row * stride + column]);
      if ((column + 1) % PER_LINE == 0 || column + 1 == columns) msg.report("\n");
    }
    msg.report("\n");
  }
  msg.report("\n");
}

bool wants_status(const Store& store) {
  return store.pr.status && store.host.has_terminal && !store.host.korval &&
         store.msg.wants(OutputKind::screen);
}

bool status_due(Progress& progress) {
  const auto now = std::chrono::steady_clock::now();
  // The steady clock does not jump when the system time is set. 199 ms after the last line is too
  // soon, 200 ms is enough.
  if (now - progress.status_shown < STATUS_INTERVAL) return false;
  progress.status_shown = now;
  return true;
}

void status(Store& store, int count) {
  if (!wants_status(store) || store.progress.in_transport_cell()) return;
  const std::string simulation = sformat("Simulation %d.", store.progress.simulation);
  const std::string stage = stage_text(store, count);
  const char spinner = next_spinner(store.progress);
  // The widths 15, 27, 1 and 36 add up to 79, so each line covers all of the one before. The
  // spinner has advanced even if this line is held or shows a blank for kinetics.
  show_status_line(store, sformat("%-15s%-27s%c%36s", simulation, stage,
                                  store.use.kinetics.in ? ' ' : spinner, " "));
}

void status(Store& store, std::string_view text) {
  if (!wants_status(store)) return;
  show_status_line(store, sformat("%-79s", text));
}

void final_status(Store& store, std::string_view text) {
  if (!wants_status(store)) return;
  // Moved out because `write_status` clears `status_held` before it writes, which would empty a
  // view of it.
  const std::string held = std::move(store.progress.status_held);
  if (!held.empty()) write_status(store, held);
  write_status(store, sformat("%-79s", text));
}

void backspace_screen(Messages& msg, int count) {
  // A negative count would turn into a huge string length.
  msg.output_msg(OutputKind::screen, "%s", std::string(std::max(count, 0), '\b'));
}

}  // namespace lumivo
