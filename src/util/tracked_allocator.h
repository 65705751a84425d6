#pragma once

#include <cstddef>

// An allocator that lists every block it hands out, so that all can be released at once. The list
// belongs to the process, and only one thread may use it. Every new byte is zero. When memory is
// exhausted or a size overflows the answer is null, and nothing has changed.
namespace lumivo {

void* QUVX_malloc(std::size_t size);
void* QUVX_calloc(std::size_t count, std::size_t size);
void* QUVX_realloc(void* block, std::size_t size);
void QUVX_free(void* block);
void QUVX_free_all();

}  // namespace lumivo
