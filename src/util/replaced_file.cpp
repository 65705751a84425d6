#include "util/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>

#include "util/format.h"

namespace lumivo {
namespace {

constexpr int NAME_ATTEMPTS = 100;

/// The file that writing through a name would change: a symbolic link is followed, so that the
/// file it leads to takes the text, as it would if it were written in place.
std::string target_of(const std::string& name) {
  std::error_code failed;
  if (!std::filesystem::is_symlink(name, failed)) return name;
  const std::filesystem::path target = std::filesystem::weakly_canonical(name, failed);
  return failed ? name : target.string();
}

/// A file of a new name beside the target, made by this call alone, or none.
std::string make_temporary(const std::string& target) {
  std::random_device random;
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    std::string name = sformat("%s.%08x", target, static_cast<unsigned>(random()));
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      close(descriptor);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

ReplacedFile::ReplacedFile(std::string name) : name_(std::move(name)), target_(target_of(name_)) {
  // The first text makes its own, so that no empty file lies beside the target meanwhile.
  if (!begin()) name_.clear();
  drop();
}

ReplacedFile::ReplacedFile(ReplacedFile&& other) noexcept { *this = std::move(other); }

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
  if (this == &other) return *this;
  drop();
  name_ = std::exchange(other.name_, {});
  target_ = std::exchange(other.target_, {});
  temporary_ = std::exchange(other.temporary_, {});
  stream_ = std::move(other.stream_);
  written_ = std::exchange(other.written_, false);
  failed_ = std::exchange(other.failed_, false);
  return *this;
}

ReplacedFile::~ReplacedFile() { drop(); }

void ReplacedFile::write(std::string_view text) {
  if (!*this || text.empty()) return;
  if (!stream_ && !failed_) failed_ = !begin();
  stream_.write(text);
  written_ = true;
}

void ReplacedFile::restart() {
  if (!*this) return;
  drop();
  failed_ = false;
}

bool ReplacedFile::commit() {
  if (!written_) return true;
  written_ = false;
  // The file keeps its permissions, as it would if it were written in place.
  struct stat former {};
  const bool existed = stat(target_.c_str(), &former) == 0;
  const bool sound = !failed_ && stream_.close() &&
                     (!existed || chmod(temporary_.c_str(), former.st_mode & 07777) == 0) &&
                     std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (sound) temporary_.clear();
  drop();
  failed_ = false;
  return sound;
}

bool ReplacedFile::begin() {
  temporary_ = make_temporary(target_);
  if (temporary_.empty()) return false;
  stream_ = File(temporary_, File::Mode::write);
  return static_cast<bool>(stream_);
}

void ReplacedFile::drop() {
  stream_.close();
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
  written_ = false;
}

}  // namespace lumivo
