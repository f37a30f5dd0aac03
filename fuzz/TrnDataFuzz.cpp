// The "Terrain" chunk over outside bytes. The first byte picks the form: bit
// 0 clear, a packed chunk that is bloated (over the rectangle its header asks
// for) and, when that succeeds, imported; set, an expanded chunk that is
// imported. A failed bloat leaves its output as it was.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnData.h"

namespace {
void pQuiet(uint32_t, const char16_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x40000) return 0;
    static bool once = (LogAddSink(&pQuiet), true);
    (void)once;
    const uint8_t* chunk = data + 1;
    const uint32_t n = static_cast<uint32_t>(size - 1);
    // The rectangle from the packed header word (bytes 6..9 of the chunk).
    uint32_t width = 64, height = 64;
    if (n >= 10) {
        const uint32_t word = ByteLoad32(chunk + 6);
        width = 32 * ((word >> 24) + 1);
        height = 32 * ((((word >> 16) & 0xFF) + 1) % 256);
    }
    if (uint64_t(width) * height > 256 * 256) return 0;  // keeps each run small
    const float rect[4] = {0.0f, 0.0f, 96.0f * float(width), 96.0f * float(height)};
    MsProgress progress;
    MsProgressInit(&progress, nullptr, 0);
    if (data[0] & 1) {
        if (Terrain* t = TrnDataImport(rect, data[0] & 0x28, n, chunk, nullptr, &progress))
            TrnDestroy(t);
    } else {
        Array<uint8_t> out;
        out.Append(uint8_t(0xA5));
        if (!TrnDataBloat(rect, n, chunk, &progress, out)) {
            if (out.Count() != 1 || out[0] != 0xA5) __builtin_trap();
        } else if (width != 0 && height != 0) {
            static const char16_t kNames[] = u"a.tex\0b.tex\0";
            Terrain* t = TrnDataImport(rect, data[0] & 0x28, out.Count() - 1, out.Data() + 1,
                                       kNames, &progress);
            if (t) TrnDestroy(t);
        }
    }
    MsProgressFree(&progress);
    return 0;
}
