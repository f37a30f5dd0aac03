#pragma once
// The two heap services in which the C runtimes differ: a block's usable
// size and resizing a block without moving it. Mem_win.cpp binds the
// Windows runtime, Mem_host.cpp glibc.

#include <cstddef>

size_t MemRtSize(void* block);
// True when the block now holds at least size bytes at the same address.
bool MemRtResizeInPlace(void* block, size_t size);
