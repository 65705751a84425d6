#include "scratch_folder.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace lumivo::fuzz {
namespace {

const std::string* confinement = nullptr;

std::FILE* open_confined(const char* name, const char* mode) {
  static const auto open_anywhere = reinterpret_cast<decltype(&fopen)>(dlsym(RTLD_NEXT, "fopen64"));
  // libFuzzer saves a finding in the middle of a run, and it alone writes in binary mode.
  if (!confinement || std::strcmp(mode, "wb") == 0) return open_anywhere(name, mode);
  if (std::strchr(name, '/')) {
    errno = EACCES;
    return nullptr;
  }
  return open_anywhere((*confinement + '/' + name).c_str(), mode);
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string path = std::filesystem::temp_directory_path() / "lumivo-fuzz-XXXXXX";
  if (!mkdtemp(path.data())) {
    std::perror(path.c_str());
    std::abort();
  }
  confinement = new std::string(path);
}

ScratchFolder::~ScratchFolder() {
  std::filesystem::remove_all(*confinement);
  delete confinement;
  confinement = nullptr;
}

}  // namespace lumivo::fuzz

// These take the place of the C library's, for the file streams of the C++ library too.
extern "C" [[gnu::visibility("default")]] std::FILE* fopen(const char* name, const char* mode) {
  return lumivo::fuzz::open_confined(name, mode);
}

extern "C" [[gnu::visibility("default")]] std::FILE* fopen64(const char* name, const char* mode) {
  return lumivo::fuzz::open_confined(name, mode);
}
