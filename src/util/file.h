#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace lumivo {

/// A buffered file, closed when it goes out of scope. It is false unless it is open.
class File {
 public:
  enum class Mode { read, write };
  /// What a name may lead to. A file named in a problem must be `regular`: a pipe would hold the
  /// open until something opens its other end, and a device or a folder is no text.
  enum class Accept { any, regular };

  File() = default;
  File(std::string name, Mode mode, Accept accept = Accept::any);

  explicit operator bool() const { return stream_ != nullptr; }
  const std::string& name() const { return name_; }

  /// The next character, or -1 at the end.
  int getc() { return getc_unlocked(stream_.get()); }

  // Each does nothing to a file that is not open. A failed write shows when the file is closed.
  void write(std::string_view text);
  void flush();
  /// Empties the file, to be written anew.
  void rewind();
  /// Answers whether everything was read or written.
  bool close();

 private:
  struct Closer {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
  };

  std::string name_;
  std::unique_ptr<std::FILE, Closer> stream_;
};

void write_standard_error(std::string_view text);

/// Whether a name leads to something other than a regular file: a folder, a pipe or a device.
bool is_special_file(const std::string& name);

}  // namespace lumivo
