// The Path chunk's expanded form read into PathData, and the context that
// the map holds. Every count is bounded by the bytes that remain and every
// index is checked, so a damaged chunk fails its import with a log line.

#include <cmath>
#include <cstddef>
#include <new>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/PathData.h"

namespace {

// Parses a path chunk section by section into a PathData and hands it out inside a new PathContext
// with its scratch arrays sized. PathImport drives the readers in file order; they share an
// ImportState with the current plane, the running ids, the portal lookup and the first failure
// reason. In a plane the counts come first, because they allocate the block whose tables the later
// sections fill and point into. A reader that fails returns false, which stops the chain and makes
// PathImport delete the partly built data.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
constexpr uint32_t kRefLeaf = 0x80000000u;
constexpr uint32_t kRefPoint = 0x40000000u;
// Planes are named by 16-bit fields of portals.
constexpr uint32_t kMaxPlanes = 0x10000u;
// The smallest path map: ten section headers, the counts and the root kind.
constexpr uint32_t kMinMapBytes = 10 * 5 + 32 + 1;

// Lets a portal find its partner on another plane. The key comes from the state's pool and points
// at a portal inside a map's block; it is dropped when the import ends.
struct PortalKey {
    uint32_t key;
    HashNode<PortalKey> node;
    PathPortal* portal;
};

struct ImportState {
    PathData* data;
    PathMap* map;
    uint32_t plane;
    // Both counters run on from plane to plane, so a node or trapezoid id is unique in the whole
    // PathData and not just in its map.
    uint32_t nodeCounter;
    uint32_t trapezoidCounter;
    Hash<PortalKey, uint32_t> portalHash;
    Pool<PortalKey> portalKeys;
    const char* error;
};

// Keeps the first reason given, which is the one PathImport logs. It returns false so that a
// reader can end in a check followed by || pFail.
bool pFail(ImportState* s, const char* why) {
    if (s->error == nullptr) s->error = why;
    return false;
}

// Reads a section header of the expanded form: the expected tag and a length
// that lies inside the data.
bool pSection(ByteReader* r, uint8_t tag, uint32_t* length) {
    uint8_t got = r->U8();
    *length = r->U32();
    return r->Ok() && got == tag && *length <= r->Left();
}

// The payload just parsed from start must not run past its declared length.
bool pWithin(const ByteReader* r, size_t start, uint32_t length) {
    // A payload shorter than its declared length passes. The next header is then read where
    // parsing stopped, not at start plus length.
    return r->Ok() && r->Pos() - start <= length;
}

// Rounds up to a multiple of the alignment, which is a power of two capped at 8. With 8, a size of
// 13 becomes (13 + 7) & ~7 = 16, and 16 stays 16.
size_t pAlignUp(size_t n) {
    constexpr size_t a = alignof(std::max_align_t) > 8 ? 8 : alignof(std::max_align_t);
    return (n + a - 1) & ~(a - 1);
}

// Checks the declared counts against the data left, then lays seven tables out in one zeroed block
// owned by the map. The vertices stay outside it because they are needed just until the nodes are
// built.
bool pReadCounts(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 0, &length)) return pFail(s, "counts");
    size_t start = r->Pos();
    PathMap* m = s->map;
    m->seedCount = r->U32();
    uint32_t vertexCount = r->U32();
    m->trapezoidCount = r->U32();
    m->segmentNodeCount = r->U32();
    m->pointNodeCount = r->U32();
    m->leafCount = r->U32();
    m->portalCount = r->U32();
    m->listCount = r->U32();
    if (!pWithin(r, start, length)) return pFail(s, "counts");
    // Every table must fit in what is left before anything is sized by it.
    uint64_t need = uint64_t(m->seedCount) * 8 + uint64_t(vertexCount) * 8 +
                    uint64_t(m->trapezoidCount) * 44 + uint64_t(m->segmentNodeCount) * 16 +
                    uint64_t(m->pointNodeCount) * 12 + uint64_t(m->leafCount) * 4 +
                    uint64_t(m->portalCount) * 9 + uint64_t(m->listCount) * 4;
    // The factors are the record sizes in the file: a trapezoid takes 44 bytes (four references,
    // two 16-bit portal indexes, six floats) and a portal 9. The products are widened to 64 bits
    // first, so a huge count cannot wrap round to a small need.
    if (need > r->Left()) return pFail(s, "counts");
    m->vertices.GrowCount(vertexCount, true);
    size_t offsets[8];
    size_t size = 0;
    const size_t sizes[7] = {sizeof(Vector2) * m->seedCount,
                             sizeof(Trapezoid) * m->trapezoidCount,
                             sizeof(QuerySegmentNode) * m->segmentNodeCount,
                             sizeof(QueryPointNode) * m->pointNodeCount,
                             sizeof(QueryLeaf) * m->leafCount,
                             sizeof(Trapezoid*) * m->listCount,
                             sizeof(PathPortal) * m->portalCount};
    for (int i = 0; i < 7; ++i) {
        offsets[i] = size;
        // A table's offset is taken before its size is added; rounding the running size aligns the
        // start of the next table.
        size = pAlignUp(size + sizes[i]);
    }
    if (size > MEM_SIZE_LIMIT) return pFail(s, "counts");
    uint8_t* block = static_cast<uint8_t*>(ALLOCZERO(size ? size : 1));
    m->block = block;
    m->seeds = reinterpret_cast<Vector2*>(block + offsets[0]);
    // The tables are value-initialised in place, so a pointer that no reader sets is null.
    // Trapezoids, nodes and portals refer to each other by address, so the block must not move
    // until ~PathData frees it.
    m->trapezoids = new (block + offsets[1]) Trapezoid[m->trapezoidCount]();
    m->segmentNodes = new (block + offsets[2]) QuerySegmentNode[m->segmentNodeCount]();
    m->pointNodes = new (block + offsets[3]) QueryPointNode[m->pointNodeCount]();
    m->leaves = new (block + offsets[4]) QueryLeaf[m->leafCount]();
    m->portalList = reinterpret_cast<Trapezoid**>(block + offsets[5]);
    m->portals = new (block + offsets[6]) PathPortal[m->portalCount]();
    return true;
}

bool pReadSeeds(ImportState* s, ByteReader* r) {
    // The length is written as 16 bytes a seed while each seed takes 8: the
    // stated length is checked, and only the 8 bytes a seed must be there.
    const uint32_t tag = r->U8();
    const uint32_t length = r->U32();
    PathMap* m = s->map;
    // Three seeds need a stated length of 48, while 24 bytes are read. pSection is not used here
    // because it would reject a length larger than what is left.
    if (!r->Ok() || tag != 11 || uint64_t(m->seedCount) * 16 != length ||
        uint64_t(m->seedCount) * 8 > r->Left())
        return pFail(s, "seeds");
    for (uint32_t i = 0; i < m->seedCount; ++i) {
        m->seeds[i].x = r->F32();
        m->seeds[i].y = r->F32();
    }
    return r->Ok() || pFail(s, "seeds");
}

bool pReadVertices(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 1, &length)) return pFail(s, "vertices");
    size_t start = r->Pos();
    Array<Vector2>& v = s->map->vertices;
    for (uint32_t i = 0; i < v.Count(); ++i) {
        v[i].x = r->F32();
        v[i].y = r->F32();
        // The nodes copy these positions, so a NaN or infinity is stopped before it reaches the
        // query tables.
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return pFail(s, "vertices");
    }
    return pWithin(r, start, length) || pFail(s, "vertices");
}

// An index of kNoIndex means no neighbour and gives null. Otherwise the target may be a trapezoid
// that is still to be read, since the table already exists and just its address is taken.
bool pTrapezoidRef(const PathMap* m, uint32_t index, Trapezoid** out) {
    if (index == kNoIndex) {
        *out = nullptr;
        return true;
    }
    if (index >= m->trapezoidCount) return false;
    *out = &m->trapezoids[index];
    return true;
}

bool pReadTrapezoids(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 2, &length)) return pFail(s, "trapezoids");
    size_t start = r->Pos();
    PathMap* m = s->map;
    for (uint32_t i = 0; i < m->trapezoidCount; ++i) {
        Trapezoid& t = m->trapezoids[i];
        // With 5 trapezoids on plane 0, the first on plane 1 gets id 5. Ids must stay dense,
        // because SetupScratch sizes its arrays by the total.
        t.id = s->trapezoidCounter++;
        uint32_t refs[4];
        for (uint32_t& ref : refs) ref = r->U32();
        t.leftPortal = r->U16();
        t.rightPortal = r->U16();
        t.topY = r->F32();
        t.bottomY = r->F32();
        t.topLeftX = r->F32();
        t.topRightX = r->F32();
        t.bottomLeftX = r->F32();
        t.bottomRightX = r->F32();
        if (!r->Ok()) return pFail(s, "trapezoids");
        if (!pTrapezoidRef(m, refs[0], &t.upper1) || !pTrapezoidRef(m, refs[1], &t.upper2) ||
            !pTrapezoidRef(m, refs[2], &t.lower1) || !pTrapezoidRef(m, refs[3], &t.lower2))
            return pFail(s, "trapezoid neighbour");
        // The portals are read later, so the index is checked against the declared count.
        if ((t.leftPortal != PATH_NO_PORTAL && t.leftPortal >= m->portalCount) ||
            (t.rightPortal != PATH_NO_PORTAL && t.rightPortal >= m->portalCount))
            return pFail(s, "trapezoid portal");
        // The queries rely on finite, ordered bounds.
        const float f[6] = {t.topY,      t.bottomY,     t.topLeftX,
                            t.topRightX, t.bottomLeftX, t.bottomRightX};
        for (float v : f)
            if (!std::isfinite(v)) return pFail(s, "trapezoid bounds");
        // Equal bounds pass: a top or bottom of zero length is the tip of a triangle.
        if (!(t.topY >= t.bottomY && t.topRightX >= t.topLeftX && t.bottomRightX >= t.bottomLeftX))
            return pFail(s, "trapezoid bounds");
    }
    return pWithin(r, start, length) || pFail(s, "trapezoids");
}

bool pReadRoot(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 3, &length)) return pFail(s, "root");
    size_t start = r->Pos();
    uint32_t kind = r->U8();
    if (!pWithin(r, start, length)) return pFail(s, "root");
    PathMap* m = s->map;
    // An empty table leaves the plane without a root: nothing is located on it.
    switch (kind) {
        // The root is the first entry of the table that the kind names. The node's fields are
        // filled in by the readers that follow.
        case QUERY_SEGMENT:
            m->root = m->segmentNodeCount ? &m->segmentNodes[0] : nullptr;
            break;
        case QUERY_POINT:
            m->root = m->pointNodeCount ? &m->pointNodes[0] : nullptr;
            break;
        case QUERY_LEAF:
            m->root = m->leafCount ? &m->leaves[0] : nullptr;
            break;
        default:
            return pFail(s, "root kind");
    }
    return true;
}

// The two top bits choose the table: 0x80000003 is leaf 3, 0x40000005 is point node 5, and plain 7
// is segment node 7. kNoIndex must be tested first, because it has the leaf bit set too.
bool pNodeRef(const PathMap* m, uint32_t ref, const QueryNode** out) {
    *out = nullptr;
    if (ref == kNoIndex) return true;
    if (ref & kRefLeaf) {
        uint32_t i = ref - kRefLeaf;
        if (i >= m->leafCount) return false;
        *out = &m->leaves[i];
    } else if (ref & kRefPoint) {
        uint32_t i = ref - kRefPoint;
        if (i >= m->pointNodeCount) return false;
        *out = &m->pointNodes[i];
    } else {
        if (ref >= m->segmentNodeCount) return false;
        *out = &m->segmentNodes[ref];
    }
    return true;
}

bool pVertex(const PathMap* m, uint32_t index, Vector2* out) {
    if (index >= m->vertices.Count()) return false;
    *out = m->vertices[index];
    return true;
}

bool pReadSegmentNodes(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 4, &length)) return pFail(s, "segment nodes");
    size_t start = r->Pos();
    PathMap* m = s->map;
    for (uint32_t i = 0; i < m->segmentNodeCount; ++i) {
        QuerySegmentNode& n = m->segmentNodes[i];
        n.kind = QUERY_SEGMENT;
        n.id = ++s->nodeCounter;
        uint32_t a = r->U32(), b = r->U32(), left = r->U32(), right = r->U32();
        Vector2 va, vb;
        if (!r->Ok() || !pVertex(m, a, &va) || !pVertex(m, b, &vb) || !pNodeRef(m, left, &n.left) ||
            !pNodeRef(m, right, &n.right))
            return pFail(s, "segment node");
        // The node keeps its first vertex and the vector to the second, so it does not need the
        // vertex array afterwards. Vertices (2, 3) and (5, 7) give dx 3 and dy 4.
        n.x = va.x;
        n.y = va.y;
        n.dx = vb.x - va.x;
        n.dy = vb.y - va.y;
    }
    return pWithin(r, start, length) || pFail(s, "segment nodes");
}

bool pReadPointNodes(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 5, &length)) return pFail(s, "point nodes");
    size_t start = r->Pos();
    PathMap* m = s->map;
    for (uint32_t i = 0; i < m->pointNodeCount; ++i) {
        QueryPointNode& n = m->pointNodes[i];
        n.kind = QUERY_POINT;
        n.id = ++s->nodeCounter;
        uint32_t v = r->U32(), above = r->U32(), below = r->U32();
        Vector2 p;
        if (!r->Ok() || !pVertex(m, v, &p) || !pNodeRef(m, above, &n.above) ||
            !pNodeRef(m, below, &n.below))
            return pFail(s, "point node");
        n.x = p.x;
        n.y = p.y;
    }
    return pWithin(r, start, length) || pFail(s, "point nodes");
}

bool pReadLeaves(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 6, &length)) return pFail(s, "leaves");
    size_t start = r->Pos();
    PathMap* m = s->map;
    for (uint32_t i = 0; i < m->leafCount; ++i) {
        QueryLeaf& n = m->leaves[i];
        n.kind = QUERY_LEAF;
        n.id = ++s->nodeCounter;
        uint32_t t = r->U32();
        // A leaf must name a trapezoid: kNoIndex fails the range check here instead of giving
        // null.
        if (!r->Ok() || t >= m->trapezoidCount) return pFail(s, "leaf");
        n.trapezoid = &m->trapezoids[t];
    }
    return pWithin(r, start, length) || pFail(s, "leaves");
}

// Portals refer to runs of this list, so it comes before them although its tag is the higher one.
bool pReadPortalList(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 10, &length)) return pFail(s, "portal list");
    size_t start = r->Pos();
    PathMap* m = s->map;
    for (uint32_t i = 0; i < m->listCount; ++i) {
        uint32_t t = r->U32();
        if (!r->Ok() || t >= m->trapezoidCount) return pFail(s, "portal list entry");
        m->portalList[i] = &m->trapezoids[t];
    }
    return pWithin(r, start, length) || pFail(s, "portal list");
}

bool pReadPortals(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 9, &length)) return pFail(s, "portals");
    size_t start = r->Pos();
    PathMap* m = s->map;
    uint32_t planeCount = s->data->maps.Count();
    for (uint32_t i = 0; i < m->portalCount; ++i) {
        PathPortal& p = m->portals[i];
        uint32_t runLength = r->U16();
        uint32_t runStart = r->U16();
        uint32_t otherPlane = r->U16();
        uint32_t portalId = r->U16();
        p.sides = r->U8();
        if (!r->Ok()) return pFail(s, "portals");
        // Both values are 16-bit, so their sum cannot overflow 32 bits.
        if (runStart + runLength > m->listCount) return pFail(s, "portal run");
        if (otherPlane >= planeCount) return pFail(s, "portal plane");
        p.plane = static_cast<uint16_t>(s->plane);
        p.otherPlane = static_cast<uint16_t>(otherPlane);
        p.runLength = runLength;
        p.run = m->portalList + runStart;
        p.linked = nullptr;
        // The partner is the portal that an earlier plane listed for this one.
        PortalKey* partner = s->portalHash.Find(otherPlane << 16 | portalId);
        // Both ends carry the same portal id. If plane 0 lists id 5 toward plane 2, it finds
        // nothing under 0x00020005 and stores itself as 0x00000005. When plane 2 lists id 5 toward
        // plane 0, it finds that key and both ends are linked. A portal whose partner does not
        // turn up keeps a null link.
        if (partner != nullptr) {
            if (partner->portal->linked != nullptr) return pFail(s, "portal linked twice");
            partner->portal->linked = &p;
            p.linked = partner->portal;
        }
        // The key is inserted after the lookup, so a portal that names its own plane cannot be
        // linked to itself.
        PortalKey* key = s->portalKeys.New();
        key->key = s->plane << 16 | portalId;
        key->portal = &p;
        s->portalHash.InsertKey(key, key->key);
    }
    return pWithin(r, start, length) || pFail(s, "portals");
}

bool pReadPathMaps(ImportState* s, ByteReader* chunk) {
    uint32_t length;
    if (!pSection(chunk, 8, &length)) return pFail(s, "path maps");
    ByteReader r = chunk->Sub(length);
    uint32_t count = r.U32();
    // kMinMapBytes comes to 83, so 1000 bytes left admit at most 12 planes. This bounds the array
    // before it is sized.
    if (!r.Ok() || count > kMaxPlanes || uint64_t(count) * kMinMapBytes > r.Left())
        return pFail(s, "plane count");
    PathData* data = s->data;
    data->maps.GrowCount(count, false);
    for (uint32_t p = 0; p < count; ++p) {
        PathMap& m = data->maps[p];
        // The ground belongs to no prop and keeps -1. The other planes hold 0 until pReadOwners
        // sets them; planes beyond its count keep these values.
        m.propIndex = m.surfaceIndex = p == 0 ? -1 : 0;
    }
    for (uint32_t p = 0; p < count; ++p) {
        s->map = &data->maps[p];
        s->plane = p;
        // The chain follows the file and also the dependencies: counts allocate, vertices precede
        // the nodes that copy them, and the list precedes the portals.
        bool ok = pReadCounts(s, &r) && pReadSeeds(s, &r) && pReadVertices(s, &r) &&
                  pReadTrapezoids(s, &r) && pReadRoot(s, &r) && pReadSegmentNodes(s, &r) &&
                  pReadPointNodes(s, &r) && pReadLeaves(s, &r) && pReadPortalList(s, &r) &&
                  pReadPortals(s, &r);
        // Freed before the result is tested, so a failing plane gives up its vertices too.
        s->map->vertices.Free();
        if (!ok) return false;
    }
    data->trapezoidCount = s->trapezoidCounter;
    return true;
}

// Numbers the surfaces of a prop within a run of consecutive planes with the same owner. If planes
// 1, 2 and 3 have owners 4, 4 and 7, they get surfaces 0, 1 and 0, and the keys 0x00040000,
// 0x00040001 and 0x00070000.
bool pReadOwners(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 12, &length)) return pFail(s, "owners");
    size_t start = r->Pos();
    uint32_t count = r->U16();
    PathData* data = s->data;
    if (!r->Ok() || count > data->maps.Count() || uint64_t(count) * 2 > r->Left())
        return pFail(s, "owner count");
    // The guard keeps count - 1 from wrapping when there are no owners. The index links to the
    // array's elements, so the array is sized before the first insert.
    if (count > 1) data->planeKeys.GrowCount(count - 1, false);
    uint32_t previous = 0;
    int32_t surface = 0;
    for (uint32_t p = 0; p < count; ++p) {
        uint32_t owner = r->U16();
        if (p == 0) continue;  // the ground has no owner
        // previous starts at 0, so without p > 1 a plane 1 owned by prop 0 would begin at surface
        // 1.
        surface = (p > 1 && owner == previous) ? surface + 1 : 0;
        previous = owner;
        PathMap& m = data->maps[p];
        m.propIndex = static_cast<int32_t>(owner);
        m.surfaceIndex = surface;
        PathPlaneKey& key = data->planeKeys[p - 1];
        key.key = owner << 16 | (static_cast<uint32_t>(surface) & 0xFFFF);
        key.plane = p;
        data->planeKeyIndex.InsertKey(&key, key.key);
    }
    return pWithin(r, start, length) || pFail(s, "owners");
}

bool pReadObstacles(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 13, &length)) return pFail(s, "obstacles");
    ByteReader sub = r->Sub(length);
    return PathObstacleRead(&s->data->obstacles, &sub) || pFail(s, "obstacles");
}

bool pReadChecksum(ImportState* s, ByteReader* r) {
    uint32_t length;
    if (!pSection(r, 14, &length)) return pFail(s, "checksum");
    size_t start = r->Pos();
    // The first word is stepped over. The flag byte after it is recorded and does not fail the
    // import.
    r->U32();
    s->data->checksumMismatch = r->U8() != 0 ? 1 : 0;
    return pWithin(r, start, length) || pFail(s, "checksum");
}

}  // namespace

PathData::PathData() { planeKeyIndex.Init(LIST_OFFSET(PathPlaneKey, node)); }

PathData::~PathData() {
    // The index is emptied while planeKeys, which holds its nodes, still exists.
    planeKeyIndex.Clear();
    for (PathMap& m : maps) FREE(m.block);
}

PathContext::PathContext() { queue.SetNodeOffset(LIST_OFFSET(PathNode, queueLink)); }

// The context does not delete its data; PathDestroy does that.
PathContext::~PathContext() {
    nodePool.FreeAll();
    if (debugModel) HandleClose(debugModel);
}

// The arrays are freed before they are grown, so a repeated call keeps no entry from the former
// contents.
void IPath::SetupScratch(PathContext* context) {
    const PathData* data = context->data;
    context->planeFlags.Free();
    context->planeFlags.GrowCount(data->maps.Count(), true);
    context->trapezoidWords.Free();
    context->trapezoidWords.GrowCount(data->trapezoidCount, true);
    context->trapezoidBytes.Free();
    context->trapezoidBytes.GrowCount(data->trapezoidCount, true);
    context->idCache.Reserve(512);
}

// Makes a context without planes: it stores the guid and the seed points, given as x, y pairs, so
// a count of 3 reads six floats.
PathContext* PathCreate(const uint32_t guid[4], uint32_t count, const float* points) {
    ASSERT(points != nullptr || count == 0);
    PathContext* context = new PathContext;
    PathData* data = new PathData;
    for (int i = 0; i < 4; ++i) data->guid[i] = guid[i];
    for (uint32_t i = 0; i < count; ++i)
        data->seedPoints.Append({points[2 * i], points[2 * i + 1]});
    context->data = data;
    IPath::SetupScratch(context);
    return context;
}

PathContext* PathImport(const uint32_t guid[4], uint32_t size, const void* data,
                        MsProgress* progress) {
    ASSERT(data != nullptr || size == 0);
    if (data == nullptr) return nullptr;
    ByteReader r(data, size);
    ImportState s{};
    PathData* pathData = new PathData;
    for (int i = 0; i < 4; ++i) pathData->guid[i] = guid[i];
    s.data = pathData;
    s.portalHash.Init(LIST_OFFSET(PortalKey, node));
    bool ok = true;
    uint32_t magic = r.U32();
    uint32_t headerSize = r.U32();
    uint32_t value = r.U32();
    if (!r.Ok() || magic != PATH_CHUNK_MAGIC || headerSize != 12) ok = pFail(&s, "header");
    // 0xFFFFFFFF is never a valid header value.
    if (ok && value == 0xFFFFFFFFu) ok = pFail(&s, "header value");
    uint32_t length;
    // The section is skipped whatever its tag, so seedPoints stays empty after an import. The
    // comma expression reads tag and length in order before the reader is tested.
    if (ok && !(r.U8(), length = r.U32(), r.Ok() && r.Skip(length))) ok = pFail(&s, "seed section");
    // The path maps take 0.9 of the progress, the owners 0.1, the rest none.
    if (ok) {
        if (progress) MsProgressPush(progress, 0.9f);
        ok = pReadPathMaps(&s, &r);
        if (progress) MsProgressPop(progress);
    }
    if (ok) {
        if (progress) MsProgressPush(progress, 0.1f);
        ok = pReadOwners(&s, &r);
        if (progress) MsProgressPop(progress);
    }
    ok = ok && pReadObstacles(&s, &r) && pReadChecksum(&s, &r);
    if (ok && !pSection(&r, 255, &length)) ok = pFail(&s, "end");
    // The hash links keys that the pool owns, so it is cleared before the pool is freed, on
    // success and failure alike.
    s.portalHash.Clear();
    s.portalKeys.FreeAll();
    if (!ok) {
        LogPrintfA(1, "PathImport: damaged path chunk (%s, guid=%08x-%08x-%08x-%08x)", s.error,
                   guid[0], guid[1], guid[2], guid[3]);
        delete pathData;
        return nullptr;
    }
    PathContext* context = new PathContext;
    context->data = pathData;
    IPath::SetupScratch(context);
    return context;
}

// Deletes the data directly, which requires that no reference to it is left.
void PathDestroy(PathContext* context) {
    ASSERT(context != nullptr);
    PathData* data = context->data;
    ASSERT(data == nullptr || data->RefCount() == 0);
    delete data;
    delete context;
}
