// Line of sight: the expanded Sight chunk's reader and the segment trace
// through its kd-tree of blockers.
#include "Engine/Map/MapSight.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapSection.h"

// Answers whether a segment meets a blocking convex piece and how far along the first hit lies.
// StImport copies three sections into one handle and checks the offsets and indices that a trace
// follows; the trace then reads the blobs without bounds tests and depends on that check.
// StTraceRay walks the tree, prunes with clipped parts of the segment, and hands each node it
// reaches to pTestNode, which moves the whole segment into blocker space and clips it against the
// pieces. Blocker states persist between traces, while the stamps and the query counter serve the
// running trace.
struct StHandle {
    uint32_t guid[4];
    MapRect rect;
    std::vector<uint8_t> nodes;
    std::vector<uint8_t> blockers;  // 56-byte entries
    uint32_t blockerCount = 0;
    // Piece lists and pieces, addressed by byte offset. A list is a count and that many offsets; a
    // piece is its flags, a plane count and 16 bytes per plane.
    std::vector<uint8_t> pieces;
    std::unordered_map<uint32_t, uint32_t> byProp;
    // Per blocker, the number of the last query that tested it.
    std::vector<uint32_t> stamps;
    std::vector<uint32_t> states;
    uint32_t queryCounter = 0;
};

namespace {

constexpr uint32_t kEntrySize = 56;
constexpr uint32_t kNodeHeader = 16;

float pF32(const uint8_t* p) {
    const uint32_t bits = ByteLoad32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A reader over the piece or node blob from offset at (failed when at lies
// past its end).
ByteReader pAt(const std::vector<uint8_t>& blob, uint32_t at) {
    ByteReader r(blob.data(), blob.size());
    r.Seek(at);
    return r;
}

// Every piece list and piece of every blocker lies inside the piece blob.
bool pCheckBlockers(const StHandle& h) {
    // pTestNode follows these same offsets later with no checks of its own, so a change to the
    // piece layout has to be made in both places.
    for (uint32_t i = 0; i < h.blockerCount; ++i) {
        ByteReader at = pAt(h.pieces, ByteLoad32(&h.blockers[size_t(i) * kEntrySize]));
        const uint32_t n = at.U32();
        // Widened to 64 bits because n comes from the data: 0x40000000 offsets of 4 bytes would
        // wrap to 0 in 32 bits and pass.
        ByteReader list = at.Sub(uint64_t(n) * 4);
        if (!at.Ok()) return false;
        for (uint32_t k = 0; k < n; ++k) {
            ByteReader piece = pAt(h.pieces, list.U32());
            piece.U32();
            const uint32_t planes = piece.U32();
            if (!piece.Skip(uint64_t(planes) * 16)) return false;
        }
    }
    return true;
}

// The node tree from the root: every node fits, lists only existing
// blockers, and each child lies after its parent and is reached once (so
// the walk is a tree and ends).
bool pCheckNodes(const StHandle& h) {
    if (h.nodes.empty()) return true;
    std::vector<uint32_t> todo = {0};
    std::unordered_set<uint32_t> seen;
    while (!todo.empty()) {
        const uint32_t at = todo.back();
        todo.pop_back();
        if (!seen.insert(at).second) return false;
        ByteReader node = pAt(h.nodes, at);
        const uint32_t children[2] = {node.U32(), node.U32()};
        node.U32();
        const uint32_t n = node.U32();
        ByteReader list = node.Sub(uint64_t(n) * 4);
        if (!node.Ok()) return false;
        for (uint32_t k = 0; k < n; ++k)
            if (list.U32() >= h.blockerCount) return false;
        for (uint32_t child : children) {
            // The root sits at offset 0 and is no node's child, so 0 can stand for "no child".
            if (child == 0) continue;
            if (child <= at) return false;
            todo.push_back(child);
        }
    }
    return true;
}

bool pReadSection(ByteReader& r, uint32_t id, std::vector<uint8_t>* out) {
    uint32_t length = 0;
    if (!MsChunkReadTag(MS_CHUNK_MODE_BLOATED, r, id, &length)) return false;
    const uint8_t* body = r.Take(length);
    if (!r.Ok()) return false;
    out->assign(body, body + length);
    return true;
}

struct Segment {
    Vector3 p0, p1;
};

Vector3 pLocal(const uint8_t* entry, const Vector3& p) {
    Vector3 out;
    float* o = &out.x;
    for (int row = 0; row < 3; ++row) {
        const uint8_t* m = entry + 4 + 16 * row;
        o[row] = pF32(m) * p.x + pF32(m + 4) * p.y + pF32(m + 8) * p.z + pF32(m + 12);
    }
    return out;
}

// The fraction at which the local segment enters the piece, or < 0 for no
// hit. radius != 0 moves every plane outwards by it.
float pPieceHit(const uint8_t* planes, uint32_t count, const Vector3& p0, const Vector3& p1,
                float radius) {
    // The positive side of a plane is outside. tEnter becomes the latest crossing inwards and, for
    // a thin segment, tExit the earliest crossing outwards. With a piece from x = 2 to 4 and a
    // segment from x = 0 to 10, the near plane gives 2 / 10 = 0.2 and the far plane -4 / -10 =
    // 0.4; 0.2 comes first, so the result is 0.2.
    const bool thick = radius != 0.0f;
    float tEnter = -1.0f, tExit = 1.0f;
    bool startOutside = false, endOutside = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* pl = planes + 16 * i;
        const float a = pF32(pl), b = pF32(pl + 4), c = pF32(pl + 8), d = pF32(pl + 12);
        const float d0 = a * p0.x + b * p0.y + c * p0.z + d - radius;
        const float d1 = a * p1.x + b * p1.y + c * p1.z + d - radius;
        // With both ends outside one plane the segment cannot touch a convex piece.
        if (d0 > 0.0f && d1 > 0.0f) return -1.0f;
        if (d0 > 0.0f) startOutside = true;
        if (d1 > 0.0f) endOutside = true;
        if (d0 < 0.0f && d1 < 0.0f) continue;
        // Only a segment lying in the plane (both distances 0) gets here; the divisions below
        // would divide by zero.
        if (d0 == d1) continue;
        if (d1 < d0)
            tEnter = std::max(tEnter, (d0 - 1e-8f) / (d0 - d1));
        else if (!thick)
            tExit = std::min(tExit, (d0 + 1e-8f) / (d0 - d1));
    }
    // The start is outside no plane: a thin segment does not hit the piece it begins in, a thick
    // one hits it at once.
    if (!startOutside) return thick && radius > 0.0f ? 0.0f : -1.0f;
    if (tEnter >= tExit && endOutside) return -1.0f;
    if (tEnter <= -1.0f) return -1.0f;
    // The 1e-8 can pull an entry right at the start slightly below 0, which the caller would take
    // for a miss.
    return std::max(0.0f, tEnter);
}

// Lowers *hit to the nearest entry among the node's blockers. It takes the whole segment, not the
// part clipped to the node, so that each fraction refers to the full trace.
void pTestNode(StHandle* h, const uint8_t* node, const Segment& seg, uint32_t mask, float* hit,
               float radius) {
    const uint32_t n = ByteLoad32(node + 12);
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t b = ByteLoad32(node + kNodeHeader + 4 * k);
        // A blocker that straddles a split is listed in several nodes; the stamp lets one query
        // test it only once.
        if (h->stamps[b] == h->queryCounter) continue;
        h->stamps[b] = h->queryCounter;
        const uint8_t* entry = &h->blockers[size_t(b) * kEntrySize];
        const Vector3 l0 = pLocal(entry, seg.p0), l1 = pLocal(entry, seg.p1);
        const uint32_t state = h->states[b];
        const uint32_t list = ByteLoad32(entry);
        const uint32_t pieces = ByteLoad32(&h->pieces[list]);
        for (uint32_t i = 0; i < pieces; ++i) {
            const uint32_t at = ByteLoad32(&h->pieces[list + 4 + 4 * size_t(i)]);
            const uint32_t flags = ByteLoad32(&h->pieces[at]);
            // Only mask bits 2 and 3 choose pieces, so a nonzero mask with neither of them selects
            // nothing.
            if (!(flags & mask & 12)) continue;
            // A piece with neither state bit is present in all states; one with both bits never
            // blocks.
            if ((flags & ST_PIECE_STATE1) && state != 1) continue;
            if ((flags & ST_PIECE_STATE2) && state != 2) continue;
            const float t =
                pPieceHit(&h->pieces[at + 8], ByteLoad32(&h->pieces[at + 4]), l0, l1, radius);
            if (t >= 0.0f) *hit = std::min(*hit, t);
        }
    }
}

// The axis (0 for x, 1 for y) is not stored in the nodes. It starts at x and alternates with each
// level, and must do so exactly as in the builder's pChild.
struct Visit {
    uint32_t node;
    uint32_t axis;
    Vector3 a, b;  // the part of the segment in the node's region
};

}  // namespace

StHandle* StCreate(const uint32_t guid[4], const MapRect* rect) {
    ASSERT(guid != nullptr && rect != nullptr);
    StHandle* h = new StHandle();
    std::memcpy(h->guid, guid, sizeof(h->guid));
    h->rect = *rect;
    return h;
}

StHandle* StImport(const uint32_t guid[4], const MapRect* rect, uint32_t size,
                   const uint8_t* data) {
    ASSERT(size == 0 || data != nullptr);
    StHandle* h = StCreate(guid, rect);
    ByteReader r(data, size);
    const uint32_t magic = r.U32(), version = r.U32();
    std::vector<uint8_t> blockers;
    bool ok = r.Ok() && magic == ST_MAGIC && version == ST_VERSION;
    // The sections come in the order in which StBuildWith writes them: nodes, blockers, pieces.
    ok = ok && pReadSection(r, 0, &h->nodes);
    ok = ok && pReadSection(r, 1, &blockers) && blockers.size() % kEntrySize == 0;
    ok = ok && pReadSection(r, 2, &h->pieces);
    ok = ok && MsChunkReadEnd(MS_CHUNK_MODE_BLOATED, r);
    if (ok) {
        h->blockers = std::move(blockers);
        // Set before the checks, since both of them use the count as a bound.
        h->blockerCount = uint32_t(h->blockers.size() / kEntrySize);
        ok = pCheckBlockers(*h) && pCheckNodes(*h);
    }
    if (!ok) {
        LogPrintfA(kLogError, "Sight: damaged sight chunk");
        StDestroy(h);
        return nullptr;
    }
    for (uint32_t i = 0; i < h->blockerCount; ++i) {
        const uint32_t id = ByteLoad32(&h->blockers[size_t(i) * kEntrySize + 52]);
        // emplace keeps the first entry, so where blockers share a prop id, StSetBlockerState
        // reaches only the one with the lowest index.
        if (id != ST_NO_PROP) h->byProp.emplace(id, i);
    }
    h->stamps.assign(h->blockerCount, 0);
    // In state 0 the pieces tied to state 1 or 2 are absent until StSetBlockerState changes it.
    h->states.assign(h->blockerCount, 0);
    return h;
}

void StDestroy(StHandle* handle) {
    ASSERT(handle != nullptr);
    delete handle;
}

uint32_t StGetBlockerCount(const StHandle* handle) {
    ASSERT(handle != nullptr);
    return handle->blockerCount;
}

void StSetBlockerState(StHandle* handle, uint32_t propId, uint32_t state) {
    ASSERT(handle != nullptr);
    auto it = handle->byProp.find(propId);
    if (it != handle->byProp.end()) handle->states[it->second] = state;
}

uint32_t StTraceRay(StHandle* h, const Vector3* from, const Vector3* to, uint32_t mask, float* hit,
                    float radius) {
    ASSERT(h != nullptr && from != nullptr && to != nullptr && hit != nullptr);
    // On this path *hit is left unwritten.
    if (h->nodes.empty()) return 0;
    if (mask == 0) mask = 8;
    // Incremented before use, so the first query is number 1 and differs from the zeroed stamps.
    if (++h->queryCounter == 0) {
        // The stamps wrapped: start them again.
        std::fill(h->stamps.begin(), h->stamps.end(), 0);
        h->queryCounter = 1;
    }
    *hit = 1.0f;
    const Segment whole = {*from, *to};
    const bool thick = radius > 0.0f;
    std::vector<Visit> todo;
    todo.push_back(Visit{0, 0, *from, *to});
    // The walk does not end at the first hit: it goes on through the remaining nodes and keeps the
    // minimum, so the push order has no effect on the result.
    while (!todo.empty()) {
        const Visit v = todo.back();
        todo.pop_back();
        const uint8_t* node = &h->nodes[v.node];
        pTestNode(h, node, whole, mask, hit, radius);
        const uint32_t first = ByteLoad32(node), second = ByteLoad32(node + 4);
        const float split = pF32(node + 8);
        const float d0 = (&v.a.x)[v.axis] - split, d1 = (&v.b.x)[v.axis] - split;
        const uint32_t next = v.axis ^ 1;
        // A thick segment takes both sides while it is within the radius of
        // the split, so no piece near the split on the far side is missed.
        const float margin = thick ? radius : 0.0f;
        if (d0 > margin && d1 > margin) {
            if (second) todo.push_back(Visit{second, next, v.a, v.b});
        } else if (d0 <= -margin && d1 <= -margin) {
            if (first) todo.push_back(Visit{first, next, v.a, v.b});
        } else if (thick) {
            if (second) todo.push_back(Visit{second, next, v.a, v.b});
            if (first) todo.push_back(Visit{first, next, v.a, v.b});
        } else {
            // One end is above the split and the other is not, so d0 - d1 is never 0. From x = 0
            // to 10 with the split at 4: d0 = -4, d1 = 6, t = 0.4 and the cut is at x = 4.
            const float t = d0 / (d0 - d1);
            const Vector3 cut = {v.a.x + (v.b.x - v.a.x) * t, v.a.y + (v.b.y - v.a.y) * t,
                                 v.a.z + (v.b.z - v.a.z) * t};
            const Vector3& neg = d0 <= 0.0f ? v.a : v.b;
            const Vector3& pos = d0 <= 0.0f ? v.b : v.a;
            if (second) todo.push_back(Visit{second, next, cut, pos});
            if (first) todo.push_back(Visit{first, next, neg, cut});
        }
    }
    // 1 is also the starting value, so a piece entered exactly at the end point counts as a miss.
    return *hit < 1.0f ? 1u : 0u;
}

// ---- Chunk handlers ----------------------------------------------------------------

void StChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->sight == nullptr);
    map->sight = StCreate(map->guid, &map->rect);
}

void StChunkFree(uint32_t, Map* map) {
    if (map->sight) StDestroy(static_cast<StHandle*>(map->sight));
    // Cleared because StChunkCreate and StChunkImport assert that the slot is empty.
    map->sight = nullptr;
}

uint32_t StChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size, const uint8_t* data,
                       const char16_t*, MsProgress*, Map* map) {
    ASSERT(map->sight == nullptr);
    if (size == 0 || data == nullptr) {
        map->sight = StCreate(map->guid, &map->rect);
        return 1;
    }
    map->sight = StImport(map->guid, &map->rect, size, data);
    return map->sight ? 1u : 0u;
}

uint32_t StChunkBloat(uint32_t stage, uint32_t, uint32_t size, const uint8_t* data, const char16_t*,
                      MapBloatContext* context, MsProgress*, Array<uint8_t>* out) {
    // For other stages and empty chunks out stays untouched, and that counts as success.
    if (stage != MAP_STAGE_BLOATED || size == 0 || data == nullptr) return 1;
    return StBuild(&context->rect, size, data, context->props, context->zones, out);
}
