// Feeds arbitrary bytes to the chunk-file parser, then checks that what it
// writes back parses to the same bytes and the same chunk data.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Riff.h"

namespace {

uint32_t pReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    uint8_t empty = 0;
    const uint8_t* bytes = size ? data : &empty;
    uint32_t n = static_cast<uint32_t>(size);

    const uint8_t* cursor = bytes;
    while (RiffNextString(&cursor, bytes + n)) {
    }
    cursor = bytes;
    while (RiffNextStringA(&cursor, bytes + n)) {
    }

    uint32_t type = RiffGetType(n, bytes);
    for (uint32_t flags : {0u, 1u, 3u}) {
        HRiff riff = RiffOpen(flags, n, bytes);
        pCheck((riff != nullptr) ==
               (type != 0 || (n >= 5 && bytes[4] == 0 && pReadU32(bytes) == RIFF_MAGIC)));
        if (!riff) continue;
        Array<uint8_t> out;
        RiffWrite(riff, out);
        pCheck(out.Count() <= n);

        // The written form is canonical: reading it back writes it unchanged,
        // and every chunk in it is found with the same data in both riffs.
        HRiff again = RiffOpen(0, out.Count(), out.Data());
        pCheck(again != nullptr);
        Array<uint8_t> out2;
        RiffWrite(again, out2);
        pCheck(out2.Count() == out.Count());
        for (uint32_t i = 0; i < out.Count(); ++i) pCheck(out[i] == out2[i]);
        for (uint32_t pos = RIFF_HEADER_SIZE; pos + 8 <= out.Count();) {
            uint32_t id = pReadU32(out.Data() + pos);
            uint32_t len = pReadU32(out.Data() + pos + 4);
            uint32_t got = 0;
            const uint8_t* p = RiffLockChunk(riff, id, &got);
            pCheck(p != nullptr && got == len);
            for (uint32_t i = 0; i < len; ++i) pCheck(p[i] == out[pos + 8 + i]);
            RiffUnlockChunk(riff, id);
            pos += 8 + len;
        }
        if (flags & 2) {
            // Rewrite the first chunk, if any, with fewer bytes.
            if (out.Count() >= 13) {
                uint32_t id = pReadU32(out.Data() + RIFF_HEADER_SIZE);
                Array<uint8_t>* buf = RiffBeginChunk(riff, id);
                buf->Append(uint8_t(1));
                RiffEndChunk(riff, id);
                Array<uint8_t> out3;
                RiffWrite(riff, out3);
                pCheck(out3.Count() + pReadU32(out.Data() + RIFF_HEADER_SIZE + 4) ==
                       out.Count() + 1);
            }
        }
        HandleClose(again);
        HandleClose(riff);
    }
    return 0;
}
