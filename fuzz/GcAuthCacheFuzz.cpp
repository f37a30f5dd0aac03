// Feeds fuzzed cached data files, as the auth server's answers carry them
// ({u32 size, u32 CRC-32, compressed bytes}), to the check the client runs
// before it keeps one. An accepted file must unpack to its stated size with
// its stated CRC; a refused one leaves nothing behind.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Crc.h"
#include "client/net/GcAuthCache.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > GC_CACHE_MAX_RECEIVED + 64) return 0;
    Array<uint8_t> plain;
    uint32_t crc = 0xDEADBEEFu;
    if (GcAuthCacheCheck(data, uint32_t(size), &plain, &crc)) {
        pCheck(size >= 8);
        pCheck(plain.Count() == ByteLoad32(data));
        pCheck(plain.Count() <= GC_CACHE_MAX_UNPACKED);
        pCheck(crc == ByteLoad32(data + 4));
        pCheck(CrcCompute(0, plain.Data(), plain.Count()) == crc);
    } else {
        pCheck(plain.Count() == 0);
        pCheck(crc == 0xDEADBEEFu);
    }
    return 0;
}
