#pragma once
// The cached data file that the auth server sends in pieces: {u32 size,
// u32 CRC-32, compressed bytes}. It comes from the network, so it is
// unpacked and checked before the client keeps it.

#include <cstdint>

#include "Base/rtl/Array.h"

// At most this many unpacked bytes, and an 8-byte header before at most as
// many compressed ones; more is refused.
constexpr uint32_t GC_CACHE_MAX_UNPACKED = 32768;
constexpr uint32_t GC_CACHE_MAX_RECEIVED = 8 + GC_CACHE_MAX_UNPACKED;

// 1 with the plain bytes and their CRC when the file is sound; else 0 and
// no bytes.
uint32_t GcAuthCacheCheck(const uint8_t* data, uint32_t size, Array<uint8_t>* plain, uint32_t* crc);
