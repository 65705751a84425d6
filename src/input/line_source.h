#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace lumivo {

/// Where the lines of a database or a problem come from.
class LineSource {
 public:
  virtual ~LineSource() = default;
};

/// Lines that are already split, as R hands them over. The texts must outlive the source.
class VectorLineSource : public LineSource {
 public:
  explicit VectorLineSource(std::span<const std::string_view> lines);
};

/// The text of a file, with comments, ';' between lines and '\' to continue one.
class StreamLineSource : public LineSource {
 public:
  /// `getc_callback` answers the next character, or -1 at the end.
  explicit StreamLineSource(std::function<int()> getc_callback);
};

}  // namespace lumivo
