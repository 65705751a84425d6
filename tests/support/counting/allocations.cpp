/*
 * Replaces the global allocation operators with ones that count each request and pass it on to
 * malloc and free. Throwing and nothrow forms share one counter, which `allocations_so_far` reads,
 * so a test can take the difference around a piece of work.
 */
#include "support/counting/allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic, since any thread may allocate.
std::atomic<long long> allocations = 0;

void* counted(std::size_t size) noexcept {
  ++allocations;
  // malloc(0) may return null, which would look like exhausted memory, so one byte is requested
  // instead.
  return std::malloc(size == 0 ? 1 : size);
}

void* counted_or_throw(std::size_t size) {
  if (void* memory = counted(size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted_or_throw(size); }
void* operator new[](std::size_t size) { return counted_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace lumivo::testing {

long long allocations_so_far() { return allocations; }

}  // namespace lumivo::testing
