// The terrain height stream over outside bytes: the first byte gives the
// grid (low nibble: tiles across - 1, high nibble: tiles down - 1, at most 4
// each), the rest is the stream. A decode either fails, leaving the output
// as it was and the position unmoved, or appends exactly 4096 bytes a tile
// and moves the position inside the data.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Log.h"
#include "Engine/Map/TrnCodecHeight.h"

namespace {
void pQuiet(uint32_t, const char16_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x20000) return 0;
    static bool once = (LogAddSink(&pQuiet), true);
    (void)once;
    const uint32_t across = (data[0] & 3) + 1, down = ((data[0] >> 4) & 3) + 1;
    const uint8_t* start = data + 1;
    const uint8_t* end = data + size;
    const uint8_t* pos = start;
    Array<uint8_t> out;
    out.Append(uint8_t(0x3C));
    if (!TrnCodecHeightDecode(32 * across, 32 * down, &pos, end, out)) {
        if (pos != start || out.Count() != 1 || out[0] != 0x3C) __builtin_trap();
        return 0;
    }
    if (pos < start || pos > end || out.Count() != 1 + 4096 * across * down) __builtin_trap();
    return 0;
}
