#pragma once

#include <string>
#include <string_view>

#include "util/file.h"

namespace lumivo {

/// A file that takes a new text whole or not at all. The text goes to a temporary file beside it,
/// which takes its name on `commit`; until then the file keeps what it held, so that a run that
/// stops half-way through a text, or before writing one, costs nothing that it held before.
class ReplacedFile {
 public:
  ReplacedFile() = default;
  /// Tries a temporary file at once, so that a folder that cannot take one shows now. The file is
  /// false if that fails.
  explicit ReplacedFile(std::string name);
  ReplacedFile(ReplacedFile&& other) noexcept;
  ReplacedFile& operator=(ReplacedFile&& other) noexcept;
  /// Drops what was written since the last commit.
  ~ReplacedFile();

  explicit operator bool() const { return !name_.empty(); }
  const std::string& name() const { return name_; }

  void write(std::string_view text);
  /// Drops what was written since the last commit, to begin the text again.
  void restart();
  /// Makes what was written since the last commit the text of the file. Answers false, leaving the
  /// file as it was, when that text could not be written in full.
  bool commit();

 private:
  bool begin();
  void drop();

  std::string name_;       // as given; empty when there is no file
  std::string target_;     // what the name leads to, past symbolic links
  std::string temporary_;  // where the text goes until it is committed
  File stream_;
  bool written_ = false;  // something has been written since the last commit
  bool failed_ = false;   // the temporary file could not be made
};

}  // namespace lumivo
