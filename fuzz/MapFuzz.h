#pragma once
// What the map fuzz targets share: a failed check stops the run, nothing is
// logged, inputs over 1 MiB are passed over, and the chunk readers that take
// the map's rectangle are fed for a full-size map.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Log.h"
#include "Engine/Map/MapChunk.h"

namespace mapfuzz {

inline void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

inline void pQuiet(uint32_t, const char16_t*) {}

// The log silenced (the first time); false for an input too large to feed.
inline bool pStart(size_t size) {
    if (size > 0x100000) return false;
    static const bool quiet = [] {
        LogAddSink(pQuiet);
        return true;
    }();
    (void)quiet;
    return true;
}

// For a target whose first byte picks what is fed: false for an empty or too
// large input, else the bytes after the first in *n and *p.
inline bool pStartPicked(const uint8_t* data, size_t size, uint32_t* n, const uint8_t** p) {
    if (size == 0 || !pStart(size)) return false;
    *n = static_cast<uint32_t>(size - 1);
    *p = data + 1;
    return true;
}

inline constexpr MapRect kFullRect{-12288, -6144, 12288, 6144};

}  // namespace mapfuzz
