/*
 * Runs the keyword examples in the documentation, so that a page whose input no longer works fails
 * a test. The examples are cut out of the page text by their fences, and each gets a fresh
 * TestRun, so none can lean on what an earlier one defined.
 */
#include <filesystem>

#include "support/files.h"
#include "support/test_run.h"

namespace lumivo::testing {
namespace {

/// The blocks of a page that are fenced as keyword input.
std::vector<std::string> examples_of(const std::string& page) {
  constexpr std::string_view OPENING = "```inp\n";
  std::vector<std::string> examples;
  for (std::size_t at = 0; (at = page.find(OPENING, at)) != std::string::npos;) {
    at += OPENING.size();
    // Starts behind the opening fence, which also moves the next search forward.
    examples.push_back(page.substr(at, page.find("```", at) - at));
  }
  return examples;
}

TEST(KeywordManual, EveryExampleRuns) {
  const auto docs = std::filesystem::path(LUMIVO_SOURCE_DIR) / "docs";
  std::vector<std::filesystem::path> pages = {docs / "keywords.md"};
  for (const auto& entry : std::filesystem::directory_iterator(docs / "keywords")) {
    pages.push_back(entry.path());
  }
  for (const std::filesystem::path& page : pages) {
    const std::vector<std::string> examples = examples_of(read_file(page));
    // A page without an example fails, so the loop below cannot pass by doing nothing.
    EXPECT_FALSE(examples.empty()) << page;
    for (const std::string& example : examples) {
      SCOPED_TRACE(example);
      TestRun().simulate(example);
    }
  }
}

}  // namespace
}  // namespace lumivo::testing
