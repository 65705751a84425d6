#pragma once

#include <charconv>
#include <string>

#include "store/store.h"

namespace lumivo {

/// Writes keyword input to the dump stream.
class DumpStream {
 public:
  explicit DumpStream(Store& store) : msg_(store.msg) {}

  /// Not optional text: the dump of a failed calculation is written without report files too.
  template <class... Args>
  void write(Format<Args...> format, const Args&... args) {
    msg_.output_message(OutputKind::dump, sformat<Args...>(format, args...));
  }

  /// The shortest text that reads back as the same number, so that what is read back is what was
  /// stored, whatever its size.
  static std::string exact(double value, std::chars_format format = std::chars_format::general) {
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, format).ptr;
    return {text, end};
  }

  /// A number that follows another word.
  static std::string amount(double value) { return ' ' + exact(value); }

 private:
  Messages& msg_;
};

}  // namespace lumivo
