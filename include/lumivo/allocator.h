/* The tracked allocator of lumivo.so: it lists every block that it hands out, so that all of them
 * can be released at once. The list belongs to the process, and only one thread may use it.
 *
 * Every new byte is zero. When memory is exhausted or a size overflows the answer is null and
 * nothing has changed; a failed QUVX_realloc leaves its block as it was. */
#ifndef LUMIVO_ALLOCATOR_H
#define LUMIVO_ALLOCATOR_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef LUMIVO_API
#define LUMIVO_API __attribute__((visibility("default")))
#endif

LUMIVO_API void* QUVX_malloc(size_t size);
LUMIVO_API void* QUVX_calloc(size_t count, size_t size);
/* A null block is allocated anew. */
LUMIVO_API void* QUVX_realloc(void* block, size_t size);
/* A null block is ignored. */
LUMIVO_API void QUVX_free(void* block);
LUMIVO_API void QUVX_free_all(void);

#ifdef __cplusplus
}
#endif

#endif
