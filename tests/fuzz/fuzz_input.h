#pragma once

#include <algorithm>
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

}  // namespace lumivo::fuzz
