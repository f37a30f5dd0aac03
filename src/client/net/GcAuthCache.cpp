/*
 * Unpacks a received data file into the caller's array and reports it good when its CRC matches
 * the header's; each refusal leaves the array empty.
 */
#include "client/net/GcAuthCache.h"

#include "Base/compress/CmpApi.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Crc.h"

uint32_t GcAuthCacheCheck(const uint8_t* data, uint32_t size, Array<uint8_t>* plain,
                          uint32_t* crc) {
    plain->SetCount(0);
    // {u32 unpacked size, u32 CRC of the unpacked bytes}, then the packed bytes.
    ByteReader r(data, size);
    const uint32_t unpacked = r.U32();
    const uint32_t want = r.U32();
    if (!r.Ok()) return 0;
    const uint32_t packed = static_cast<uint32_t>(r.Left());
    // The packed part may be as long as the unpacked size but not longer, so an empty file must
    // end right after its header.
    if (unpacked > GC_CACHE_MAX_UNPACKED || packed > unpacked) return 0;
    plain->GrowCount(unpacked, true);
    if (unpacked && !CmpDecompress(plain->Data(), unpacked, data + r.Pos(), packed, nullptr, 0)) {
        plain->SetCount(0);
        return 0;
    }
    const uint32_t got = CrcCompute(0, plain->Data(), unpacked);
    if (got != want) {
        plain->SetCount(0);
        return 0;
    }
    *crc = got;
    return 1;
}
