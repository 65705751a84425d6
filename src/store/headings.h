#pragma once

#include <span>
#include <string_view>

#include "store/store.h"

// Headings of the report and the status line of the screen, which every stage writes.
namespace lumivo {

/// A heading in the middle of a line of dashes.
void print_centered(Messages& msg, std::string_view heading);

enum class Frame { none, dashes };

/// Whether `dup_print` would be read: worth asking before a heading is formatted per cell.
bool wants_headings(const Store& store);
/// A heading on the report and the log.
void dup_print(Store& store, std::string_view text, Frame frame);

/// A row-major matrix on the report, for traces.
void array_print(Messages& msg, std::span<const double> values, int rows, int columns, int stride);

/// Whether a status line would be seen: worth asking before its text is formatted per cell.
bool wants_status(const Store& store);
/// Rewrites the status line with the running stage; `count` is the number of inverse models found.
void status(Store& store, int count = 0);
/// Rewrites the status line with a text.
void status(Store& store, std::string_view text);
/// Writes the status line held back, then the last one of the run.
void final_status(Store& store, std::string_view text);
/// Whether the status line has been on the screen long enough to be rewritten; if so, it counts as
/// rewritten now.
bool status_due(Progress& progress);
void backspace_screen(Messages& msg, int count);

}  // namespace lumivo
