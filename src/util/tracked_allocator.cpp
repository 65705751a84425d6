/*
 * Puts a header in front of each block and links the headers into one list, from `s_pTail` back to
 * the oldest. Allocation appends to the list, `QUVX_realloc` relinks a block that may have moved,
 * and `QUVX_free` unlinks one. Callers hold the address just past the header.
 */
#include "util/tracked_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lumivo {
namespace {

/// Stands just before its block, which it leaves aligned for any type.
struct alignas(std::max_align_t) TrackedBlockHeader {
  TrackedBlockHeader* next;
  TrackedBlockHeader* prev;
  std::size_t size;  // bytes, the header included
};

// Up to this size, adding the header cannot overflow.
constexpr std::size_t MAX_SIZE = PTRDIFF_MAX - sizeof(TrackedBlockHeader);

TrackedBlockHeader* s_pTail = nullptr;

TrackedBlockHeader* header_of(void* block) { return static_cast<TrackedBlockHeader*>(block) - 1; }

// After a move the neighbours, or `s_pTail` for the last block, still hold the old address.
void link_neighbours_to(TrackedBlockHeader* header) {
  if (header->prev) header->prev->next = header;
  (header->next ? header->next->prev : s_pTail) = header;
}

}  // namespace

void* QUVX_malloc(std::size_t size) {
  if (size > MAX_SIZE) return nullptr;
  const std::size_t total = size + sizeof(TrackedBlockHeader);
  auto* header = static_cast<TrackedBlockHeader*>(std::calloc(1, total));
  if (!header) return nullptr;
  *header = {nullptr, s_pTail, total};
  link_neighbours_to(header);
  return header + 1;
}

void* QUVX_calloc(std::size_t count, std::size_t size) {
  // Divides because the product itself could wrap round.
  if (size != 0 && count > MAX_SIZE / size) return nullptr;
  return QUVX_malloc(count * size);
}

void* QUVX_realloc(void* block, std::size_t size) {
  if (!block) return QUVX_malloc(size);
  if (size > MAX_SIZE) return nullptr;
  const std::size_t total = size + sizeof(TrackedBlockHeader);
  void* moved = std::realloc(header_of(block), total);
  if (!moved) return nullptr;
  auto* header = static_cast<TrackedBlockHeader*>(moved);
  // `realloc` leaves added bytes undefined. The header still holds the old total here, so it may
  // be updated only after the clearing.
  if (total > header->size) {
    std::memset(static_cast<char*>(moved) + header->size, 0, total - header->size);
  }
  header->size = total;
  link_neighbours_to(header);
  return header + 1;
}

void QUVX_free(void* block) {
  if (!block) return;
  TrackedBlockHeader* header = header_of(block);
  if (header->prev) header->prev->next = header->next;
  (header->next ? header->next->prev : s_pTail) = header->prev;
  std::free(header);
}

void QUVX_free_all() {
  while (TrackedBlockHeader* last = s_pTail) {
    // Read before the block that holds it is freed.
    s_pTail = last->prev;
    std::free(last);
  }
}

}  // namespace lumivo
