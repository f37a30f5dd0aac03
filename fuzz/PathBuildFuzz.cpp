// Segment soups for the path map build: the bytes become wall polylines,
// portal edges and seed points of a few planes; a build that succeeds must
// write path maps that the runtime imports and can query.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/ByteIo.h"
#include "Engine/Map/MapSection.h"
#include "Engine/Map/Path.h"
#include "Engine/Map/PathBuild.h"
#include "Engine/Map/PathData.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    ByteReader r(data, size);
    Array<PathingRecord> records;
    // Each record: i16 x, i16 y (coarse, so that ends meet and lines overlap),
    // a flags byte and a plane byte.
    while (r.Left() >= 6) {
        int16_t x = int16_t(r.U16()), y = int16_t(r.U16());
        uint32_t flags = r.U8(), plane = r.U8() % 3;
        records.Append({float(x % 512) * 4.0f, float(y % 512) * 4.0f, 0, plane, flags & 31,
                        uint16_t(flags >> 5), uint16_t((flags >> 6) % 3)});
    }
    if (records.Count() != 0) records[records.Count() - 1].flags |= PATHING_NO_NEXT;
    Array<PathSegment> segments;
    Array<PathBuildPortal> portals;
    Array<PathBuildPoint> points;
    ConvertPathingRecords(records.Data(), records.Count(), &segments, &portals, &points);
    // Group by plane as the bloat does.
    Array<PathSegment> s;
    Array<PathBuildPortal> p;
    Array<PathBuildPoint> q;
    for (uint16_t plane = 0; plane < 3; ++plane) {
        for (const PathSegment& g : segments)
            if (g.owner == plane) s.Append(g);
        for (const PathBuildPortal& g : portals)
            if (g.owner == plane) p.Append(g);
        for (const PathBuildPoint& g : points)
            if (g.owner == plane) q.Append(g);
    }
    Array<uint8_t> chunk;
    ByteWriter w(&chunk);
    w.U32(PATH_CHUNK_MAGIC);
    w.U32(12);
    w.U32(0);
    MsChunkWriteTag(2, 7, 2, nullptr, chunk);
    w.U16(0);
    uint32_t at = 0;
    MsChunkWriteTag(2, 8, 0, &at, chunk);
    if (!BuildPathMaps(2, 0, s, p, q, &chunk)) return 0;
    MsChunkPatchLength(2, at, chunk);
    MsChunkWriteTag(2, 12, 2, nullptr, chunk);
    w.U16(0);
    MsChunkWriteTag(2, 13, 6, nullptr, chunk);
    for (int i = 0; i < 3; ++i) w.U16(0);
    MsChunkWriteTag(2, 14, 5, nullptr, chunk);
    w.U32(0);
    w.U8(0);
    MsChunkWriteTag(2, 255, 0, nullptr, chunk);
    static const uint32_t guid[4] = {1, 2, 3, 4};
    PathContext* ctx = PathImport(guid, chunk.Count(), chunk.Data());
    pCheck(ctx != nullptr);
    for (const PathBuildPoint& pt : q) {
        PathPoint at2;
        PathFindLocate(ctx, {float(pt.x), float(pt.y), pt.owner}, &at2);
        PathPoint out[16];
        uint32_t n = 0;
        PathFindSearch(ctx, {float(pt.x), float(pt.y), pt.owner, nullptr},
                       {float(q[0].x), float(q[0].y), q[0].owner, nullptr}, 1e6f, 16, &n, out);
        pCheck(n <= 16);
    }
    PathDestroy(ctx);
    return 0;
}
