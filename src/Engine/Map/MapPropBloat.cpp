// Props: the expansion of the packed chunk and the collision build that
// turns the props' model collision data into path-map inputs.
#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/MapPropData.h"
#include "Engine/Map/MapSection.h"
#include "Engine/model/MdlCollide.h"
#include "Engine/model/Model.h"

namespace {

// PropsBloat checks a packed chunk and appends its expanded form to the output, tag by tag. The
// prop records come first, because PropsBuildCollision reads them back from the output, stores
// each prop's radius in them and produces the contents of tags 1 to 3. For each prop it takes the
// collision points from a per-model cache, thins them, then rotates, scales and moves them into
// the world. One Builder carries the cache and the running plane and link numbers from prop to
// prop, so prop order decides the numbering. A 0 result leaves the bytes appended so far in the
// output.
constexpr float kTwoPi = 6.283185307179586f;

// One collision shape point in model coordinates.
struct ShapePoint {
    // Numbers are local to the model and 0 means none: group 0 is ground, higher groups are
    // surfaces that become planes. In flags, bit 1 marks the last point of a polyline.
    uint8_t group, flags, link, linkedGroup;
    float x, y, z;
};

// A model's slice of Builder::points. It holds an index, not a pointer, because the vector may
// reallocate as later models are added.
struct CacheEntry {
    uint32_t count = 0;
    uint32_t first = 0;
    float radius = 0.0f;
};

struct Builder {
    // Both bases are the highest number handed out so far; a prop's local numbers, which start at
    // 1, are added to them.
    uint32_t planeBase = 0;
    uint32_t linkBase = 0;
    Array<PathingRecord> ground;
    Array<PathingRecord> surface;
    std::unordered_map<std::u16string, CacheEntry, IProps::NameHash, IProps::NameEqual> cache;
    std::vector<ShapePoint> points;
};

ShapePoint pDecodePoint(const MdlCollideRecord& rec) {
    ByteReader r(rec.bytes, 16);
    ShapePoint p;
    p.group = r.U8();
    p.flags = r.U8();
    p.link = r.U8();
    p.linkedGroup = r.U8();
    p.x = r.F32();
    p.y = r.F32();
    p.z = r.F32();
    return p;
}

// The model's cache entry, read on first use; null when the model file is
// missing from the archive (logged).
const CacheEntry* pModelEntry(Builder& b, const char16_t* name) {
    auto it = b.cache.find(name);
    if (it != b.cache.end()) return &it->second;
    // A name that yields id 0 skips the existence check and goes straight to the open below.
    if (FileId id = FileNameToId(name)) {
        if (!FileStreamExists(nullptr, id, 0)) {
            LogPrintfA(kLogError, "Prop FileExists: %08x", id);
            return nullptr;
        }
    }
    // If the stream does not open, the empty entry is still cached: the prop then places no shape
    // and gets radius 0.
    CacheEntry e;
    e.first = uint32_t(b.points.size());
    if (HFile f = ModelOpenCollisionStream(name, 0)) {
        Array<MdlCollideRecord> shape, radii;
        ModelReadFileChunks(f, nullptr, nullptr, &shape, &radii);
        HandleClose(f);
        for (uint32_t i = 0; i < shape.Count(); ++i) b.points.push_back(pDecodePoint(shape[i]));
        e.count = shape.Count();
        bool keyed = false;
        for (uint32_t i = 0; i < radii.Count() && !keyed; ++i) {
            ByteReader r(radii[i].bytes, 16);
            const uint32_t key = r.U32();
            e.radius = r.F32();
            // The record with key 0 wins and ends the search; without one, the last record's
            // radius stays.
            keyed = key == 0;
        }
    }
    // The pointer stays valid while more models are cached, since unordered_map does not move its
    // elements on a rehash.
    return &b.cache.emplace(std::u16string(name), e).first->second;
}

// Perpendicular distance of p from the line a -> c, below 2.0.
bool pNearLine(const ShapePoint& a, const ShapePoint& p, const ShapePoint& c) {
    const float dx = c.x - a.x, dy = c.y - a.y;
    float len2 = dx * dx + dy * dy;
    // Coinciding end points define no line, so the point between them is kept and the reciprocal
    // root never sees zero.
    if (len2 <= 0.0f) return false;
    MathFastRsqrt(&len2);
    // The cross product divided by the length of a -> c is the distance. For a (0,0), p (10,1), c
    // (20,0) it is 20 / 20 = 1, so p counts as near.
    const float cross = std::fabs(dx * (p.y - a.y) - dy * (p.x - a.x));
    return cross * len2 < 2.0f;
}

// Near-collinear runs after an anchor that is not an end of a polyline
// collapse to their end points.
void pMerge(const ShapePoint* pts, uint32_t n, std::vector<ShapePoint>* out) {
    out->clear();
    uint32_t i = 0;
    while (i < n) {
        const ShapePoint& anchor = pts[i];
        out->push_back(anchor);
        uint32_t j = i + 1;
        if (!(anchor.flags & 3)) {
            // A point is dropped only if it matches the anchor's flags, group and link. The j + 1
            // < n test keeps the last point, which has no successor to form a line with.
            while (j + 1 < n && pts[j].flags == anchor.flags && pts[j].group == anchor.group &&
                   pts[j].link == anchor.link && !(pts[j].flags & 2) &&
                   pNearLine(anchor, pts[j], pts[j + 1]))
                ++j;
        }
        i = j;
    }
}

void pPlaceModel(Builder& b, const CacheEntry& e, uint32_t propIndex, const Vector3& pos,
                 const Vector3& fwd, float s, Array<uint16_t>* planeToProp) {
    std::vector<ShapePoint> merged;
    pMerge(b.points.data() + e.first, e.count, &merged);
    uint32_t highestLink = 0, highestGroup = 0;
    bool havePrev = false;
    ShapePoint prev{};
    PathingRecord prevPlaced{};
    for (const ShapePoint& p : merged) {
        // The model's y axis turns onto the horizontal part of fwd: fwd (0,1) leaves a point as it
        // is, fwd (1,0) sends (x, y) to (y, -x). X and Y are rounded to whole units, Z is not.
        const float X = float(MathRound((p.x * fwd.y + p.y * fwd.x) * s + pos.x));
        const float Y = float(MathRound((p.y * fwd.y - p.x * fwd.x) * s + pos.y));
        // The height travels in the record's field named unused, here and in the later steps that
        // write it out.
        const float Z = s * p.z + pos.z;
        // Rounding can put neighbours on the same spot; the repeat is skipped. After a polyline's
        // last point the next one is kept, as it starts a new polyline.
        if (havePrev && X == prevPlaced.x && Y == prevPlaced.y && Z == prevPlaced.unused &&
            p.group == prev.group && !(prev.flags & 2))
            continue;
        PathingRecord r{};
        r.x = X;
        r.y = Y;
        r.unused = Z;
        r.owner = p.group ? p.group + b.planeBase : 0;
        // Bit 4 marks a linked point; PropsBuildCollision looks for it when it forms the link
        // pairs.
        r.flags = p.flags | (p.link ? 4u : 0u);
        r.portalId = uint16_t(p.link ? b.linkBase + p.link : 0);
        r.otherPlane = uint16_t(p.linkedGroup ? b.planeBase + p.linkedGroup : 0);
        (p.group ? b.surface : b.ground).Append(r);
        if (p.link > highestLink) highestLink = p.link;
        if (p.group > highestGroup) highestGroup = p.group;
        prev = p;
        prevPlaced = r;
        havePrev = true;
    }
    // Raised only after all points are placed, so that the whole prop shares one base.
    b.linkBase += highestLink;
    // Entry 0 stands for no plane. If prop 0 has groups 1 and 2 and prop 1 has group 1, they get
    // planes 1, 2 and 3, and the table reads 0, 0, 0, 1.
    if (highestGroup) {
        while (planeToProp->Count() < b.planeBase + highestGroup + 1) planeToProp->Append(0);
        for (uint32_t k = 1; k <= highestGroup; ++k)
            (*planeToProp)[b.planeBase + k] = uint16_t(propIndex);
        b.planeBase += highestGroup;
    }
}

void pAdvance(MsProgress* progress, uint32_t done, uint32_t count) {
    if (!progress || progress->ranges.Empty()) return;
    const MsProgressRange& r = progress->ranges.Last();
    // Maps the share done into the last range: with a range of 10 to 50 and 1 of 4 props done,
    // current becomes 20.
    progress->current = r.from + (r.to - r.from) * float(done) / float(count);
    MsProgressNotify(progress);
}

}  // namespace

uint32_t PropsBuildCollision(uint32_t propCount, uint32_t size, uint8_t* records,
                             const char16_t* names, MsProgress* progress,
                             Array<PathingRecord>* blockers, Array<uint16_t>* planeToProp,
                             Array<Vector3>* linkPoints) {
    ASSERT(blockers && planeToProp && linkPoints);
    std::vector<const char16_t*> list;
    IProps::SplitNames(names, &list);
    if (propCount && list.empty()) return 0;
    Builder b;
    // The table is rebuilt from its zero entry, while blockers and linkPoints are appended to, and
    // only once every prop has succeeded.
    planeToProp->Clear();
    planeToProp->Append(0);
    uint32_t at = 0;
    for (uint32_t i = 0; i < propCount; ++i) {
        // at never passes size, because both size checks come before it advances, so the unsigned
        // subtraction cannot wrap.
        if (size - at < 48) return 0;
        ByteReader r(records + at, 48);
        const uint32_t nameIndex = r.U16();
        Vector3 pos, fwd;
        pos.x = r.F32();
        pos.y = r.F32();
        pos.z = r.F32();
        r.Skip(12);  // up: the placement uses the forward vector only
        fwd.x = r.F32();
        fwd.y = r.F32();
        fwd.z = r.F32();
        const float scale = r.F32();
        r.F32();
        const uint32_t flags = r.U8();
        const uint32_t outline = r.U8();
        if (nameIndex >= list.size()) return 0;
        if ((size - at - 48) / 8 < outline) return 0;
        const CacheEntry* e = pModelEntry(b, list[nameIndex]);
        if (!e) return 0;
        ByteReader pts(records + at + 48, 8ull * outline);
        // Outline points are already in world coordinates and go in unchanged as ground; flag 2
        // closes the polyline at the last one.
        for (uint32_t k = 0; k < outline; ++k) {
            PathingRecord g{};
            g.x = pts.F32();
            g.y = pts.F32();
            g.flags = k + 1 == outline ? 2u : 0u;
            b.ground.Append(g);
        }
        const float radius = scale * e->radius;
        uint32_t bits;
        std::memcpy(&bits, &radius, 4);
        // Offset 42 is the radius field: 2 bytes of name index, 36 of position, up and forward,
        // and 4 of scale come before it.
        ByteStore32(records + at + 42, bits);
        // A prop with this flag still contributes its outline and radius, but none of its model's
        // shape.
        if (e->count && !(flags & PROP_FLAG_NO_DEBUG0))
            pPlaceModel(b, *e, i, pos, fwd, scale, planeToProp);
        at += 48 + 8 * outline;
        pAdvance(progress, i + 1, propCount);
    }
    // Ground records precede all surface records, whatever the prop order.
    for (uint32_t i = 0; i < b.ground.Count(); ++i) blockers->Append(b.ground[i]);
    for (uint32_t i = 0; i < b.surface.Count(); ++i) blockers->Append(b.surface[i]);
    // A linked ground record pairs with the one after it; the last record
    // has no partner and gives no pair.
    for (uint32_t i = 0; i + 1 < b.ground.Count(); ++i) {
        if (!(b.ground[i].flags & 4)) continue;
        const PathingRecord& a = b.ground[i];
        const PathingRecord& c = b.ground[i + 1];
        linkPoints->Append(Vector3{a.x, a.y, a.unused});
        linkPoints->Append(Vector3{c.x, c.y, c.unused});
    }
    return 1;
}

namespace {

void pF32(Array<uint8_t>* out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    ByteWriter(out).U32(bits);
}

// Copies a table of 4-byte entries; entries receives a reader over them.
bool pCopyTable(ByteReader& r, uint32_t tag, bool leadingZero, Array<uint8_t>* out,
                ByteReader* entries) {
    // Everything is checked before the first byte is written, so a bad table adds nothing to out.
    // The body pointer refers to the packed input and survives out growing.
    if (!MsChunkReadTag(MS_CHUNK_MODE_STRIPPED, r, tag, nullptr)) return false;
    if (leadingZero && r.U8() != 0) return false;
    const uint32_t count = r.U16();
    *entries = r.Sub(4ull * count);
    if (!r.Ok()) return false;
    const uint8_t* body = entries->Data();
    uint32_t lengthAt = 0;
    MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, tag, 0, &lengthAt, *out);
    ByteWriter w(out);
    if (leadingZero) w.U8(0);
    w.U16(count);
    if (count) out->Append(body, 4 * count);
    MsChunkPatchLength(MS_CHUNK_MODE_BLOATED, lengthAt, *out);
    return true;
}

// The prop indexes of a tag 4 or 6 table must name props of tag 0.
bool pIndexesValid(ByteReader entries, uint32_t indexOffset, uint32_t propCount) {
    // The reader is a by-value copy, so the caller's position does not move. With no props, even a
    // single entry fails.
    while (!entries.AtEnd()) {
        ByteReader e = entries.Sub(4);
        e.Skip(indexOffset);
        if (e.U16() >= propCount) return false;
    }
    return entries.Ok();
}

}  // namespace

uint32_t PropsBloat(uint32_t size, const uint8_t* packed, const char16_t* names,
                    MsProgress* progress, Array<uint8_t>* out) {
    ASSERT(size != 0 && packed != nullptr && out != nullptr);
    ByteReader r(packed, size);
    const uint32_t magic = r.U32();
    const uint32_t version = r.U8();
    // Versions 17 and 18 are both read; the output is written as PROPS_VERSION either way.
    if (!r.Ok() || magic != PROPS_MAGIC || (version != 17 && version != 18)) return 0;
    ByteWriter w(out);
    w.U32(PROPS_MAGIC);
    w.U8(PROPS_VERSION);

    // Tag 0: the prop records, expanded.
    if (!MsChunkReadTag(MS_CHUNK_MODE_STRIPPED, r, 0, nullptr)) return 0;
    const uint32_t count = r.U16();
    if (!r.Ok()) return 0;
    uint32_t lengthAt = 0;
    MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, 0, 0, &lengthAt, *out);
    ByteWriter(out).U16(count);
    Array<PathingRecord> blockers{ArrayStep{10}};
    Array<uint16_t> planeToProp{ArrayStep{128}};
    Array<Vector3> linkPoints{ArrayStep{32}};
    if (count) {
        const uint32_t recordsAt = out->Count();
        for (uint32_t i = 0; i < count; ++i) {
            // {u16 name; f32 x, y, z; u8 angles[3], scale, flags, points}, then
            // the points' i16 offsets.
            ByteReader rec = r.Sub(20);
            if (!r.Ok()) return 0;
            const uint32_t nameIndex = rec.U16();
            const float x = rec.F32(), y = rec.F32(), z = rec.F32();
            // A byte covers a full turn in 256 steps, so 64 is a quarter turn.
            const float a0 = float(rec.U8()) * kTwoPi / 256.0f;
            const float a1 = float(rec.U8()) * kTwoPi / 256.0f;
            const float a2 = float(rec.U8()) * kTwoPi / 256.0f;
            // Maps the byte to a scale that is never zero: 0 gives 0.0078125, 128 gives 1.00390625
            // and 255 about 1.992.
            const float scale = float(rec.U8()) * (2.0f - 0.0078125f) / 256.0f + 0.0078125f;
            const uint32_t flags = rec.U8();
            const uint32_t points = rec.U8();
            ByteReader offsets = r.Sub(4ull * points);
            if (!r.Ok()) return 0;
            const float s0 = std::sin(a0), c0 = std::cos(a0);
            const float s1 = std::sin(a1), c1 = std::cos(a1);
            const float s2 = std::sin(a2), c2 = std::cos(a2);
            ByteWriter o(out);
            o.U16(nameIndex);
            pF32(out, x);
            pF32(out, y);
            pF32(out, z);
            // With all angles zero, up is (0, 0, -1) and forward is (0, 1, 0).
            pF32(out, -s1 * c0);  // up
            pF32(out, -s0);
            pF32(out, -c1 * c0);
            pF32(out, s2 * c1 - c2 * s1 * s0);  // forward
            pF32(out, c2 * c0);
            pF32(out, -s2 * s1 - c2 * c1 * s0);
            pF32(out, scale);
            // Holds the place of the radius until PropsBuildCollision fills it in.
            pF32(out, 0.0f);
            o.U8(flags);
            o.U8(points);
            for (uint32_t k = 0; k < points; ++k) {
                const float dx = float(offsets.I16());
                const float dy = float(offsets.I16());
                // Offsets are relative to the prop: x 1000 with offset -24 gives 976.
                pF32(out, x + dx);
                pF32(out, y + dy);
            }
        }
        // Runs after the last record is appended, since growing out could move the bytes that
        // Data() points to.
        if (!PropsBuildCollision(count, out->Count() - recordsAt, out->Data() + recordsAt, names,
                                 progress, &blockers, &planeToProp, &linkPoints))
            return 0;
    }
    MsChunkPatchLength(MS_CHUNK_MODE_BLOATED, lengthAt, *out);

    // Tags 1 to 3: the path-map inputs.
    MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, 1, 0, &lengthAt, *out);
    ByteWriter(out).U32(blockers.Count());
    for (uint32_t i = 0; i < blockers.Count(); ++i) {
        const PathingRecord& b = blockers[i];
        pF32(out, b.x);
        pF32(out, b.y);
        pF32(out, b.unused);
        ByteWriter o(out);
        o.U32(b.owner);
        o.U32(b.flags);
        o.U16(b.portalId);
        o.U16(b.otherPlane);
    }
    MsChunkPatchLength(MS_CHUNK_MODE_BLOATED, lengthAt, *out);
    MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, 2, 0, &lengthAt, *out);
    // For a chunk without props the collision build is skipped, so this table is empty and lacks
    // even its zero entry.
    ByteWriter(out).U32(planeToProp.Count());
    for (uint32_t i = 0; i < planeToProp.Count(); ++i) ByteWriter(out).U16(planeToProp[i]);
    MsChunkPatchLength(MS_CHUNK_MODE_BLOATED, lengthAt, *out);
    MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, 3, 0, &lengthAt, *out);
    // The count is of points, two per pair, and only x and y are written.
    ByteWriter(out).U32(linkPoints.Count());
    for (uint32_t i = 0; i < linkPoints.Count(); ++i) {
        pF32(out, linkPoints[i].x);
        pF32(out, linkPoints[i].y);
    }
    MsChunkPatchLength(MS_CHUNK_MODE_BLOATED, lengthAt, *out);

    // Tags 4 and 6: copied; their prop indexes must name props of tag 0.
    ByteReader entries;
    if (!pCopyTable(r, 4, false, out, &entries)) return 0;
    // The prop index is the second 16-bit half of a tag 4 entry and the first half of a tag 6
    // entry.
    if (!pIndexesValid(entries, 2, count)) return 0;
    const uint8_t* next = r.Cursor();
    // Tag 6 is optional, so its tag byte is peeked at without consuming it.
    if (next && *next == 6) {
        if (!pCopyTable(r, 6, true, out, &entries)) return 0;
        if (!pIndexesValid(entries, 0, count)) return 0;
    }
    if (!MsChunkReadEnd(MS_CHUNK_MODE_STRIPPED, r)) return 0;
    MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, 255, 0, nullptr, *out);
    return 1;
}
