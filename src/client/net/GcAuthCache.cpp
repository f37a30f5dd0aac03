#include "client/net/GcAuthCache.h"

#include "Base/compress/CmpApi.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Crc.h"

uint32_t GcAuthCacheCheck(const uint8_t* data, uint32_t size, Array<uint8_t>* plain,
                          uint32_t* crc) {
    plain->SetCount(0);
    if (size < 8) return 0;
    const uint32_t unpacked = ByteLoad32(data);
    const uint32_t want = ByteLoad32(data + 4);
    const uint32_t packed = size - 8;
    if (unpacked > GC_CACHE_MAX_UNPACKED || packed > unpacked) return 0;
    plain->GrowCount(unpacked, true);
    if (unpacked && !CmpDecompress(plain->Data(), unpacked, data + 8, packed, nullptr, 0)) {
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
