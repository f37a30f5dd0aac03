#pragma once
// The fuzz input read as a stream of bytes and little-endian words; past
// its end every read gives 0, so a target never reads out of bounds.

#include <cstddef>
#include <cstdint>

struct FuzzReader {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool More() const { return at < n; }
    uint8_t U8() { return at < n ? p[at++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(U8()) << (8 * i);
        return v;
    }
};
