/*
 * Offers the allocator outside the namespace; the qualified names make each function call its
 * namesake in lumivo and not itself.
 */
#include "lumivo/allocator.h"
#include "util/tracked_allocator.h"

void* QUVX_malloc(size_t size) { return lumivo::QUVX_malloc(size); }

void* QUVX_calloc(size_t count, size_t size) { return lumivo::QUVX_calloc(count, size); }

void* QUVX_realloc(void* block, size_t size) { return lumivo::QUVX_realloc(block, size); }

void QUVX_free(void* block) { lumivo::QUVX_free(block); }

void QUVX_free_all() { lumivo::QUVX_free_all(); }
