#include "util/tracked_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace lumivo {
namespace {

// A broken link shows under the address sanitizer, as a leak or a use after release.
TEST(TrackedAllocator, BlocksAreZeroedResizedAndReleasedInAnyOrder) {
  void* first = QUVX_malloc(8);
  auto* middle = static_cast<char*>(QUVX_calloc(2, 2));
  void* last = QUVX_realloc(nullptr, 8);
  std::memcpy(middle, "abcd", 4);

  middle = static_cast<char*>(QUVX_realloc(QUVX_realloc(middle, 2), 100000));
  EXPECT_EQ(std::string_view(middle, 100000), "ab" + std::string(99998, '\0'));

  QUVX_free(middle);
  QUVX_free(QUVX_realloc(last, 100000));
  QUVX_malloc(1);
  QUVX_free(first);
  QUVX_free(nullptr);
  QUVX_free_all();
  QUVX_free_all();
}

TEST(TrackedAllocator, ASizeThatOverflowsIsRefused) {
  void* block = QUVX_malloc(1);
  EXPECT_EQ(QUVX_malloc(SIZE_MAX - 1), nullptr);
  EXPECT_EQ(QUVX_calloc(SIZE_MAX / 2 + 2, 2), nullptr);
  EXPECT_EQ(QUVX_realloc(block, SIZE_MAX), nullptr);
  QUVX_free(block);
}

}  // namespace
}  // namespace lumivo
