/*
 * Recognises a run's own files by device and inode: `add` notes them, and `objection` compares
 * whatever a new name leads to.
 */
#include "util/own_files.h"

#include <sys/stat.h>

#include <algorithm>

#include "util/format.h"

namespace lumivo {

void OwnFiles::add(const std::string& name, std::string_view role) {
  struct stat status {};
  // A name that leads nowhere, or to something like /dev/null, is not noted.
  if (stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    files_.push_back({status.st_dev, status.st_ino, role});
  }
}

std::optional<std::string> OwnFiles::objection(const std::string& name) const {
  struct stat status {};
  // Nothing exists there yet to write over.
  if (stat(name.c_str(), &status) != 0) return std::nullopt;
  const auto same = [&](const OwnFile& file) {
    return file.device == status.st_dev && file.inode == status.st_ino;
  };
  const auto own = std::ranges::find_if(files_, same);
  if (own == files_.end()) return std::nullopt;
  return sformat("Will not write over the %s file, %s.", own->role, name);
}

}  // namespace lumivo
