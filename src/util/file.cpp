#include "util/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <tuple>
#include <utility>

namespace lumivo {

File::File(std::string name, Mode mode)
    : name_(std::move(name)), stream_(std::fopen(name_.c_str(), mode == Mode::read ? "r" : "w")) {
  // A folder opens for reading, and would pass for an empty text.
  struct stat status {};
  if (stream_ && fstat(fileno(stream_.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
    stream_.reset();
  }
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

}  // namespace lumivo
