// The bloat of a stored Path chunk: the seed points are copied, the path maps
// of every plane are built from the ground's flooded outline, the collision
// edges and the props' blockers, and the zones' circles become the obstacle
// block; both carry a checksum compared with the stored one.

#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Crc.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapSection.h"
#include "Engine/Map/MapSmall.h"
#include "Engine/Map/Zn.h"
#include "Engine/Map/Path.h"
#include "Engine/Map/PathBuild.h"
#include "Engine/Map/PathObstacle.h"

namespace {

// Sections are read from the stored chunk with this mode and written, or have their length
// patched, with the next one.
constexpr uint32_t kStored = MS_CHUNK_MODE_STRIPPED;
constexpr uint32_t kExpanded = MS_CHUNK_MODE_BLOATED;
// Must equal the 96 unit spacing that PathFloodBuild assumes between grid vertices, or the outline
// would not fit the map.
constexpr float kWalkCell = 96.0f;

// Returns false so that a caller can log and leave in one statement; in PathBloat it becomes the
// result 0.
bool pFail(const char* what) {
    LogPrintfA(1, "PathBloat: %s", what);
    return false;
}

// Covers the bytes from the offset to the present end, so it must run before anything else is
// appended.
uint32_t pCrcSince(const Array<uint8_t>& out, uint32_t from) {
    return CrcCompute(0, out.Data() + from, out.Count() - from);
}

// The walk grid: flat ground over the map rectangle (the terrain gives no
// walk grid of its own).
void pWalkGrid(const MapBloatContext* ctx, uint32_t size[2], Array<float>* heights) {
    double w = double(ctx->rect.maxX) - ctx->rect.minX, h = double(ctx->rect.maxY) - ctx->rect.minY;
    // An empty, inverted or NaN side, or one of 1e7 and more, gives 0 cells. A width of 1000 gives
    // 10, as 1000 / 96 is cut to a whole number.
    size[0] = w > 0 && w < 1e7 ? uint32_t(w / kWalkCell) : 0;
    size[1] = h > 0 && h < 1e7 ? uint32_t(h / kWalkCell) : 0;
    heights->GrowCount(size[0] * size[1], true);
}

// Stable by owner plane: the build takes each array grouped by plane.
template <class T>
void pGroupByOwner(Array<T>* a) {
    // Insertion sort that moves only past strictly greater owners: 0, 2, 1, 2 becomes 0, 1, 2, 2
    // with the two 2s in their old order. A segment names its portal by position within the plane,
    // so portals of one plane must not change places.
    for (uint32_t i = 1; i < a->Count(); ++i) {
        T v = (*a)[i];
        uint32_t j = i;
        for (; j > 0 && (*a)[j - 1].owner > v.owner; --j) (*a)[j] = (*a)[j - 1];
        (*a)[j] = v;
    }
}

bool pBuildMaps(uint32_t version, MapBloatContext* ctx, uint32_t paramFlags,
                const Array<Vector2>& seeds, const Array<uint16_t>& owners, Array<uint8_t>* out) {
    uint32_t size[2];
    Array<float> heights;
    pWalkGrid(ctx, size, &heights);
    Array<PathingRecord> records;
    Array<Vector2> linePoints;
    if (ctx->collision != nullptr) {
        Array<CollVertex> edges;
        CollGetPathEdges(ctx->collision, &edges, &linePoints);
        // Owner 0 puts the collision edges on the ground plane; id becomes the portal id and pad
        // the other plane.
        for (const CollVertex& v : edges) records.Append({v.x, v.y, 0.0f, 0, v.flags, v.id, v.pad});
    }
    if (ctx->props != nullptr) PropsGetPathBlockers(ctx->props, &records, &linePoints);
    Array<PathSegment> segments;
    Array<float> seedXY, lineXY;
    for (const Vector2& p : seeds) {
        seedXY.Append(p.x);
        seedXY.Append(p.y);
    }
    for (const Vector2& p : linePoints) {
        lineXY.Append(p.x);
        lineXY.Append(p.y);
    }
    const float origin[2] = {ctx->rect.minX, ctx->rect.maxY};
    if (!PathFloodBuild(version, size, heights.Data(), origin, paramFlags, seeds.Count(),
                        seedXY.Data(), linePoints.Count(), lineXY.Data(), &segments))
        return pFail("the ground's flood failed");
    // Checked before the records are converted, as their segments go into the same array and would
    // hide an empty outline.
    if (segments.Count() == 0) return pFail("the flood gave the ground no outline");
    Array<PathBuildPoint> points;
    // The flood took the seeds as stored; the plane's points are rounded to multiples of 4, so 103
    // becomes 100.
    for (const Vector2& p : seeds) {
        double qx, qy;
        if (!PathBuildQuantiseSeed(p.x, &qx) || !PathBuildQuantiseSeed(p.y, &qy))
            return pFail("a seed point lies outside the quantisation range");
        points.Append({qx, qy, 0});
    }
    Array<PathBuildPortal> portals;
    ConvertPathingRecords(records.Data(), records.Count(), &segments, &portals, &points);
    pGroupByOwner(&segments);
    pGroupByOwner(&portals);
    pGroupByOwner(&points);
    return BuildPathMaps(kExpanded, owners.Count(), segments, portals, points, out) != 0;
}

}  // namespace

uint32_t PathBloat(uint32_t version, MapBloatContext* ctx, uint32_t paramFlags, uint32_t size,
                   const void* data, Array<uint8_t>* out) {
    ASSERT(out != nullptr && ctx != nullptr);
    ASSERT(data != nullptr || size == 0);
    if (data == nullptr) return 0;
    ByteReader r(data, size);
    ByteWriter w(out);
    uint32_t magic = r.U32();
    uint32_t headerSize = r.U8();
    uint32_t value = r.U32();
    if (!r.Ok() || magic != PATH_CHUNK_MAGIC || headerSize != 12)
        return pFail("the stored header is damaged");
    if (value == 0xFFFFFFFFu) return pFail("the stored header value is 0xFFFFFFFF");
    // From here on a failure returns 0 with the sections written so far left in out.
    w.U32(magic);
    w.U32(12);
    w.U32(value);
    // The stored chunk is read for sections 7, 14 and 255 only; 8, 12 and 13 are generated between
    // them.
    if (!MsChunkReadTag(kStored, r, 7, nullptr)) return pFail("no seed section");
    uint32_t count = r.U16();
    if (!r.Ok() || uint64_t(count) * 8 > r.Left()) return pFail("the seed section is cut short");
    Array<Vector2> seeds;
    for (uint32_t i = 0; i < count; ++i) seeds.Append({r.F32(), r.F32()});
    MsChunkWriteTag(kExpanded, 7, 8 * count + 2, nullptr, *out);
    w.U16(count);
    for (const Vector2& p : seeds) {
        w.F32(p.x);
        w.F32(p.y);
    }
    Array<uint16_t> owners;
    if (ctx->props != nullptr) {
        // The owning prop of each pathable plane.
        uint32_t ownerCount = 0;
        const uint16_t* table = PropsGetPathIndices(ctx->props, &ownerCount);
        for (uint32_t i = 0; i < ownerCount; ++i) owners.Append(table[i]);
    }
    if (owners.Count() > 0xFFFF) return pFail("too many pathable planes");
    uint32_t at = 0;
    // The length is not known yet: 0 is written, and at keeps the place for MsChunkPatchLength.
    MsChunkWriteTag(kExpanded, 8, 0, &at, *out);
    uint32_t start = out->Count();
    if (!pBuildMaps(version, ctx, paramFlags, seeds, owners, out)) return 0;
    uint32_t checksum = pCrcSince(*out, start);
    MsChunkPatchLength(kExpanded, at, *out);
    MsChunkWriteTag(kExpanded, 12, 2 * owners.Count() + 2, nullptr, *out);
    w.U16(owners.Count());
    for (uint16_t o : owners) w.U16(o);
    MsChunkWriteTag(kExpanded, 13, 0, &at, *out);
    start = out->Count();
    Array<uint32_t> words;
    if (ctx->zones != nullptr) ZnGetObjects(ctx->zones, 2, 1, &words);
    Array<ZnObjectRecord> objects;
    // Twelve words make one object; a shorter rest is dropped.
    objects.GrowCount(words.Count() / 12, true);
    for (uint32_t i = 0; i < objects.Count(); ++i)
        for (uint32_t k = 0; k < 12; ++k) std::memcpy(&objects[i].word[k], &words[12 * i + k], 4);
    PathObstacleBlock block;
    if (!PathObstacleBuild(&ctx->rect.minX, objects.Count(), objects.Data(), &block)) return 0;
    PathObstacleWrite(&block, &w);
    // The checksum is the exclusive or of the payload CRCs of sections 8 and 13; the tags, the
    // seeds and the owner table are not in it.
    checksum ^= pCrcSince(*out, start);
    MsChunkPatchLength(kExpanded, at, *out);
    if (!MsChunkReadTag(kStored, r, 14, nullptr)) return pFail("no checksum section");
    uint32_t stored = r.U32();
    // The stored byte is skipped: a fresh one is written below.
    r.U8();
    if (!r.Ok()) return pFail("the checksum section is cut short");
    MsChunkWriteTag(kExpanded, 14, 5, nullptr, *out);
    w.U32(stored);
    // A mismatch does not fail the bloat; it is only recorded as 1 in this byte.
    w.U8(stored != checksum ? 1 : 0);
    if (!MsChunkReadEnd(kStored, r)) return pFail("no end section");
    MsChunkWriteTag(kExpanded, 255, 0, nullptr, *out);
    return 1;
}
