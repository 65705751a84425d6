#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// An input is a problem text, steered by these comment lines. See README.md.
namespace lumivo::fuzz {

constexpr std::string_view DATABASE_MARK = "# database: ";
constexpr std::string_view ENTRY_MARK = "# entry: ";
constexpr std::string_view PROBLEM_MARK = "# problem\n";

constexpr std::string_view ENTRY_CONSOLE = "console";
constexpr std::string_view ENTRY_R = "R";
constexpr std::string_view ENTRY_R_WITHOUT_FILES = "R without files";

inline std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

/// The databases that an input may name, by file name: those of the tests and of the examples.
inline std::map<std::string, std::string, std::less<>> read_databases(
    const std::filesystem::path& source) {
  std::map<std::string, std::string, std::less<>> databases;
  for (const char* folder : {"tests/data", "examples/databases"}) {
    for (const auto& entry : std::filesystem::directory_iterator(source / folder)) {
      std::ostringstream text;
      text << std::ifstream(entry.path()).rdbuf();
      databases[entry.path().filename()] = text.str();
    }
  }
  return databases;
}

/// FUZZ_EFFORT multiplies the time and the polls that a call may take; 1 when it is not set.
inline long effort_setting() {
  const char* factor = std::getenv("FUZZ_EFFORT");
  return factor ? std::atol(factor) : 1;
}

}  // namespace lumivo::fuzz
