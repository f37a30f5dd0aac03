// The Windows runtime can grow a block in place (_expand).
#include "Base/rtl/MemRuntime.h"

#include <malloc.h>

size_t MemRtSize(void* block) { return _msize(block); }

bool MemRtResizeInPlace(void* block, size_t size) {
    _expand(block, size ? size : 1);  // null when the block cannot stay; then unchanged
    return MemRtSize(block) >= size;
}
