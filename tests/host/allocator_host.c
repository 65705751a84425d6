/* A program that takes its memory from the library's tracked allocator. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lumivo/allocator.h"

#define CHECK(condition) \
  ((condition) ? (void)0 : (fprintf(stderr, "line %d: %s\n", __LINE__, #condition), exit(1)))

static int all_zero(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) return 0;
  }
  return 1;
}

int main(void) {
  char* first = QUVX_malloc(16);
  char* second = QUVX_calloc(4, 8);
  CHECK(first && second && all_zero(first, 16) && all_zero(second, 32));

  memcpy(second, "abcdefgh", 8);
  second = QUVX_realloc(second, 4);
  CHECK(second && memcmp(second, "abcd", 4) == 0);
  second = QUVX_realloc(second, 4096);
  CHECK(second && memcmp(second, "abcd", 4) == 0 && all_zero(second + 4, 4092));

  char* third = QUVX_realloc(NULL, 8);
  CHECK(third && all_zero(third, 8));
  CHECK(QUVX_malloc((size_t)-1) == NULL);

  /* One released on its own, the others all at once: the sanitizer sees a broken list. */
  QUVX_free(first);
  QUVX_free(NULL);
  QUVX_free_all();
  return 0;
}
