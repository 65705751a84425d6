/*
 * Routes text and file requests to the registered callbacks in the order they were added. Writes
 * go to every callback, while open, close, rewind and flush requests succeed only if all callbacks
 * accept them.
 */
#include "util/messages.h"

#include <algorithm>

namespace lumivo {
namespace {

constexpr std::size_t MAX_CALLBACKS = 9;

}  // namespace

void Messages::add_output_callback(OutputCallback* callback) {
  if (!callback) return;
  // The tenth callback is refused: fatal_msg throws, so the list never grows past nine.
  if (callbacks_.size() == MAX_CALLBACKS) {
    const std::string text = sformat("Too many callbacks.\nSee %s\n", "output");
    output_message(OutputKind::standard_error, text);
    fatal_msg("%s", text);
  }
  callbacks_.push_back(callback);
}

void Messages::output_message(OutputKind kind, std::string_view text, bool stop) {
  for (OutputCallback* callback : callbacks_) callback->write(kind, text, stop);
}

void Messages::output_field(std::string_view heading, std::string_view text) {
  for (OutputCallback* callback : callbacks_) callback->write_field(heading, text);
}

bool Messages::has_sink(OutputKind kind) const {
  return std::ranges::any_of(callbacks_, [=](const OutputCallback* c) { return c->wants(kind); });
}

bool Messages::output_open(OutputKind kind, std::string_view file_name) {
  // With no callbacks registered this answers true, whereas has_sink answers false.
  return std::ranges::all_of(callbacks_, [=](auto* c) { return c->open(kind, file_name); });
}

bool Messages::output_close(OutputKind kind) {
  return std::ranges::all_of(callbacks_, [=](auto* c) { return c->close(kind); });
}

bool Messages::output_rewind(OutputKind kind) {
  return std::ranges::all_of(callbacks_, [=](auto* c) { return c->rewind(kind); });
}

bool Messages::output_fflush(OutputKind kind) {
  return std::ranges::all_of(callbacks_, [=](auto* c) { return c->flush(kind); });
}

void Messages::send_error(std::string_view text, bool stop) {
  // Raises a count of 0 to 1 and leaves 3 at 3, so input_error_msg, which has already added its
  // own, is not counted twice.
  input_error = std::max(input_error, 1);
  output_message(OutputKind::error, text, stop);
}

}  // namespace lumivo
