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
#include "../tests/Engine/Map/PathTestChunk.h"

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
    if (!PathTestChunkWrite(s, p, q, 0, &chunk)) return 0;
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
