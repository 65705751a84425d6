#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace lumivo {

/// The files that a run reads or writes whole: its input, its database, its report and its log.
/// None of its other outputs may be written over them, by whatever path or link they are named.
class OwnFiles {
 public:
  /// Notes the file that a name leads to now, with what it is to the run ("input", "report").
  void add(const std::string& name, std::string_view role);
  /// Why a file may not be written under this name, if it may not.
  std::optional<std::string> objection(const std::string& name) const;

 private:
  struct OwnFile {
    dev_t device;
    ino_t inode;
    std::string_view role;
  };
  std::vector<OwnFile> files_;
};

}  // namespace lumivo
