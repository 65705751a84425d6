#pragma once

#include <cstddef>
#include <cstring>

// Arithmetic on four numbers at a time. Each of the four is rounded as it would be alone, so
// results do not depend on the width of the processor's vectors.
namespace lumivo {

constexpr std::ptrdiff_t BLOCK_SIZE = 4;

using Block [[gnu::vector_size(BLOCK_SIZE * sizeof(double)), gnu::aligned(alignof(double))]] =
    double;

inline Block& block_at(double* first) { return *reinterpret_cast<Block*>(first); }

/// Copies a short run in place of the library's copy, whose call costs more than the run. The
/// run moves in groups of four through `std::memcpy`, which assumes no alignment; the first group
/// may overlap the second.
template <class T>
void copy_short(const T* from, std::ptrdiff_t count, T* to) {
  if (count < BLOCK_SIZE) {
    for (std::ptrdiff_t i = 0; i < count; ++i) to[i] = from[i];
    return;
  }
  using Group [[gnu::vector_size(BLOCK_SIZE * sizeof(T))]] = T;
  const auto copy_group = [&](std::ptrdiff_t first) {
    Group group;
    std::memcpy(&group, from + first, sizeof group);
    std::memcpy(to + first, &group, sizeof group);
  };
  for (std::ptrdiff_t end = count; end > BLOCK_SIZE; end -= BLOCK_SIZE) {
    copy_group(end - BLOCK_SIZE);
  }
  copy_group(0);
}

/// The least multiple of the block size that holds `count` numbers.
constexpr std::ptrdiff_t whole_blocks(std::ptrdiff_t count) {
  return (count + BLOCK_SIZE - 1) / BLOCK_SIZE * BLOCK_SIZE;
}

}  // namespace lumivo

/// Compiles a function, with all that it calls, also for AVX2, which is used where it is found.
#if defined(__x86_64__) && defined(__gnu_linux__) && !defined(__clang__) && defined(NDEBUG)
#define LUMIVO_WIDEST_VECTORS [[gnu::target_clones("avx2", "default"), gnu::flatten]]
#else
#define LUMIVO_WIDEST_VECTORS
#endif
