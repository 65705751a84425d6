#pragma once

namespace lumivo::fuzz {

/// While one exists, every file that the process opens as text lies in an empty temporary folder:
/// a plain name is taken to be in it, and a name with a folder in it cannot be opened.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
};

}  // namespace lumivo::fuzz
