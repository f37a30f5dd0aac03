// Key tracks over arbitrary bytes: one control byte picks the kind, the
// rest is a track {u32 id, u32 count, times, values} read as the loader
// reads its key-track tables. Evaluation at any time stays inside the
// track: the found keys exist, the factor lies in [0, 1], and one-key and
// equal-time tracks divide by nothing.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "Engine/model/MdlPose.h"
#include "Engine/model/MdlTable.h"

namespace {

uint64_t pTail(const uint8_t* head, void* itemSize) {
    return uint64_t(ByteLoad32(head + 4)) * *static_cast<uint32_t*>(itemSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x10000) return 0;
    static const uint32_t kSizes[] = {MDL_TRACK_VECTOR, MDL_TRACK_ROTATION, MDL_TRACK_SCALAR,
                                      MDL_TRACK_BYTE, MDL_TRACK_COLOR_ALPHA};
    const uint32_t kind = data[0] % 5;
    uint32_t item = 4 + kSizes[kind];
    ByteReader r(data + 1, size - 1);
    MdlTable table;
    if (!MdlTableRead(r, 1, 8, pTail, &item, &table)) return 0;
    const MdlTrack t = MdlTrackFromTable(table, 1);
    const int32_t times[] = {INT_MIN, -1, 0, 1, 5, 10, 100, 100000, INT_MAX};
    for (uint32_t k = 0; k < t.count && k < 16; ++k) {
        for (int32_t d : {-1, 0, 1}) {
            int64_t at = int64_t(MdlTrackGetTime(t, k)) + d;
            if (at < INT_MIN || at > INT_MAX) continue;
            MdlTrackPos p = pTrackFind(t, static_cast<int32_t>(at));
            if (p.k0 >= t.count || p.k1 >= t.count || !(p.f >= 0.0f && p.f <= 1.0f))
                __builtin_trap();
        }
    }
    for (int32_t at : times) {
        if (t.count) {
            MdlTrackPos p = pTrackFind(t, at);
            if (p.k0 >= t.count || p.k1 >= t.count || !(p.f >= 0.0f && p.f <= 1.0f))
                __builtin_trap();
        }
        float q[4];
        uint8_t bytes[4];
        switch (kind) {
            case 0:
                (void)pTrackVector(t, at);
                break;
            case 1:
                pTrackRotation(t, at, q);
                break;
            case 2:
                (void)pTrackScalar(t, at);
                break;
            case 3:
                (void)pTrackByte(t, at);
                break;
            default:
                pTrackColorAlpha(t, at, 0.5f, bytes);
                break;
        }
    }
    if (table.records) MemFree(table.records);
    return 0;
}
