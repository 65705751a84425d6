#pragma once

#include <vector>

#include "basic/calculator.h"

namespace lumivo {

/// Resolves the requested names and, after a new request, writes the heading line.
void tidy_punch(Store& store);

/// The row of the calculation just made.
void punch_all(Calculator& calc);

/// One field of a row. The file takes only the text; `heading` is for a callback that files values
/// by name, and may be empty.
template <class... Args>
void fpunchf(Messages& msg, std::string_view heading, Format<Args...> format, const Args&... args) {
  if (msg.wants(OutputKind::selected_output)) {
    msg.output_field(heading, sformat<Args...>(format, args...));
  }
}
/// Characters in a field; a longer text is not cut.
int punch_width(const Store& store);
void punch_text(Store& store, std::string_view text, std::string_view heading = {});
/// A field in `format`, or with high precision in twelve decimals.
void punch_number(Store& store, Format<double> format, double value, std::string_view heading = {});
/// A field in the format of amounts: four decimals, or twelve with high precision.
void punch_amount(Store& store, double value, std::string_view heading = {});
/// Ends a row or the heading line.
void punch_end_row(Messages& msg);

/// Takes one item of a PUNCH statement.
void punch_item(Store& store, const PunchValue& value);

/// Runs USER_PUNCH once for the R result, even when the selected output leaves it out. Its k-th
/// item, if a number, goes to `values[k]`; nothing goes to the files.
void punch_user_punch(Calculator& calc, std::vector<double>& values);

}  // namespace lumivo
