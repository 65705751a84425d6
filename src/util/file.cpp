#include "util/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tuple>
#include <utility>

namespace lumivo {

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask, as for any new file

}  // namespace

File::File(std::string name, Mode mode, Accept accept) : name_(std::move(name)) {
  const bool reading = mode == Mode::read;
  const bool regular = accept == Accept::regular;
  int flags = (reading ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC) | O_CLOEXEC;
  // Without waiting, the open of a pipe answers at once, and fstat tells what was opened.
  if (regular) flags |= O_NONBLOCK;
  const int descriptor = ::open(name_.c_str(), flags, NEW_FILE_MODE);
  if (descriptor < 0) return;

  // A folder opens for reading, and would pass for an empty text.
  struct stat status {};
  const bool usable = fstat(descriptor, &status) == 0 && !S_ISDIR(status.st_mode) &&
                      (!regular || S_ISREG(status.st_mode));
  if (usable && regular) fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = usable ? fdopen(descriptor, reading ? "r" : "w") : nullptr;
  if (!stream) {
    ::close(descriptor);
    return;
  }
  stream_.reset(stream);
}

void File::write(std::string_view text) {
  if (stream_ && !text.empty()) std::fwrite(text.data(), 1, text.size(), stream_.get());
}

void File::flush() {
  if (stream_) std::fflush(stream_.get());
}

void File::rewind() {
  // Unlike std::rewind, seeking keeps the mark of an earlier failure. A pipe or a device can be
  // neither rewound nor emptied, and simply takes the new text after the old.
  if (stream_ && std::fseek(stream_.get(), 0, SEEK_SET) == 0) {
    std::ignore = ftruncate(fileno(stream_.get()), 0);
  }
}

bool File::close() {
  if (!stream_) return true;
  const bool sound = std::ferror(stream_.get()) == 0;
  return std::fclose(stream_.release()) == 0 && sound;
}

void write_standard_error(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

bool is_special_file(const std::string& name) {
  struct stat status {};
  return stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

}  // namespace lumivo
