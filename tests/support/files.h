#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace lumivo::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

/// The text of a file in tests/data.
inline std::string test_data(const std::string& name) {
  return read_file(std::filesystem::path(LUMIVO_SOURCE_DIR) / "tests" / "data" / name);
}

/// A read callback over a text.
inline std::function<int()> characters_of(std::string text) {
  return [text = std::move(text), next = std::size_t{0}]() mutable {
    return next < text.size() ? static_cast<unsigned char>(text[next++]) : -1;
  };
}

/// An empty working folder for as long as it lives, for tests that write files.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string name = std::filesystem::temp_directory_path() / "lumivo-test-XXXXXX";
    folder_ = mkdtemp(name.data());
    std::filesystem::current_path(folder_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path before_ = std::filesystem::current_path();
  std::filesystem::path folder_;
};

}  // namespace lumivo::testing
