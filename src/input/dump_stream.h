#pragma once

#include <string>

#include "store/store.h"

namespace lumivo {

/// Writes keyword input to the dump stream.
class DumpStream {
 public:
  explicit DumpStream(Store& store)
      : msg_(store.msg), high_precision_(store.punch.high_precision) {}

  /// Not optional text: the dump of a failed calculation is written without report files too.
  template <class... Args>
  void write(Format<Args...> format, const Args&... args) {
    msg_.output_message(OutputKind::dump, sformat<Args...>(format, args...));
  }

  /// A number in the given format, or to full length if the selected output has high precision.
  std::string precise(Format<double> usual, double value) const {
    return high_precision_ ? sformat("%20.12e", value) : sformat<double>(usual, value);
  }

  /// An amount that follows another word without a blank of its own.
  std::string amount(double value) const { return apart(precise("%15.6e", value)); }

  /// A field that fills its width would fuse with the word before it.
  static std::string apart(const std::string& field) {
    return field.starts_with(' ') ? field : ' ' + field;
  }

 private:
  Messages& msg_;
  bool high_precision_;
};

}  // namespace lumivo
