// glibc cannot resize in place: a block "grows" in place only when its
// usable size already suffices.
#include "Base/rtl/MemRuntime.h"

#include <malloc.h>

size_t MemRtSize(void* block) { return malloc_usable_size(block); }

bool MemRtResizeInPlace(void* block, size_t size) { return MemRtSize(block) >= size; }
