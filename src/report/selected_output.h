#pragma once

#include <vector>

#include "basic/calculator.h"

namespace lumivo {

/// Resolves the requested names and, after a new request, writes the heading line.
void tidy_punch(Store& store);

/// The row of the calculation just made.
void punch_all(Calculator& calc);

/// One field of a row.
template <class... Args>
void fpunchf(Messages& msg, Format<Args...> format, const Args&... args) {
  msg.output_msg<Args...>(OutputKind::selected_output, format, args...);
}
/// Characters in a field; a longer text is not cut.
int punch_width(const Store& store);
void punch_text(Store& store, std::string_view text);
/// A field in `format`, or with high precision in twelve decimals.
void punch_number(Store& store, Format<double> format, double value);
/// A field in the format of amounts: four decimals, or twelve with high precision.
void punch_amount(Store& store, double value);
/// Ends a row or the heading line.
void punch_end_row(Messages& msg);

/// Takes one item of a PUNCH statement.
void punch_item(Store& store, const PunchValue& value);

/// Runs USER_PUNCH once for the R result. Its k-th item, if a number, goes to `values[k]`.
void punch_user_punch(Calculator& calc, std::vector<double>& values);

}  // namespace lumivo
