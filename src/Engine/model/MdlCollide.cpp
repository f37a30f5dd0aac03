/*
 * Reads the collision chunks of model files and answers altitude, ray and mesh queries against a
 * model's collision geosets. The functions taking a model handle resolve the instance, set its
 * world transform, pass its geometry to the matching MdlCollide function and pop the world stack
 * again. Shape numbers count from 1, and 0 stands for no shape. Building a mesh uses scratch
 * arrays shared by all calls, so two builds must not overlap; MdlCollideShutdown frees them.
 */
#include "Engine/model/MdlCollide.h"

#include <cstring>
#include <limits>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Riff.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrRay.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlDecomp.h"
#include "Engine/model/MdlInst.h"

namespace {

// Scratch space for MdlCollideBuildMesh, cleared at the start of a build. Nothing in it carries
// over from one call to the next.
struct CollideState {
    Array<float> points;  // gathered corners, three floats each
    Array<Vector3> vertices;
    Array<uint16_t> indices;
};

CollideState& pState() {
    static CollideState s;
    return s;
}

// The most vertices a mesh with u16 indices holds, in whole triangles.
constexpr uint32_t kMaxMeshVertices = 65535 / 3 * 3;

// A collision stream's riff over its locked data.
struct OpenChunks {
    // Each step of opening depends on the one before, and a failure leaves riff null, which is
    // what the callers test. The destructor undoes just the steps that succeeded.
    HFile file;
    const void* data = nullptr;
    uint32_t size = 0;
    HRiff riff = nullptr;

    explicit OpenChunks(HFile f) : file(f) {
        if (!file) return;
        data = FileLockData(file, &size);
        if (!data) return;
        if (RiffGetType(size, data) == 2) riff = RiffOpen(RIFF_FLAG_BORROWED, size, data);
    }
    ~OpenChunks() {
        // The riff was opened as borrowed over the locked data, so it is closed before that data
        // is unlocked.
        if (riff) HandleClose(riff);
        if (data) FileUnlockData(file, data);
    }
    // A copy would close the same riff and unlock the same data a second time.
    OpenChunks(const OpenChunks&) = delete;
    OpenChunks& operator=(const OpenChunks&) = delete;
};

// Appends the 16-byte records of a reader over exactly them to out.
void pTakeRecords(ByteReader records, Array<MdlCollideRecord>* out) {
    while (!records.AtEnd()) {
        MdlCollideRecord rec;
        if (!records.Bytes(rec.bytes, 16)) return;
        out->Append(rec);
    }
}

// Chunk {version, count, count records}: the records when the version
// matches, the count is allowed and the records fit.
void pReadRecordChunk(HRiff riff, uint32_t id, uint32_t version, bool nonZero,
                      Array<MdlCollideRecord>* out) {
    uint32_t size = 0;
    const uint8_t* data = RiffLockChunk(riff, id, &size);
    if (!data) return;
    ByteReader r(data, size);
    uint32_t v = r.U32(), n = r.U32();
    // A chunk that fails a test adds nothing to out, and the chunk is unlocked on this path as
    // well.
    if (r.Ok() && v == version && !(nonZero && n == 0)) {
        ByteReader records = r.Sub(16ull * n);
        if (r.Ok()) pTakeRecords(records, out);
    }
    RiffUnlockChunk(riff, id);
}

HGrGeoset pShape(const CMdlGeomData* geom, uint32_t shape) {
    // Turns the 1-based shape into an index: shape 3 reads entry 2, and shape 0 is refused before
    // the subtraction could wrap. The result can also be null for an entry without a geoset.
    if (!geom || shape == 0 || shape > geom->posGeometryCount) return nullptr;
    return geom->posGeometry[shape - 1].geoset;
}

// Larger z lies lower here: the casts start at a smaller z than the point and run towards larger
// z.
const Vector3 kDown = {0.0f, 0.0f, 1.0f};

}  // namespace

// The two words are set to 0 up front, so they are defined even if the file has no such chunk. The
// lists are appended to, not cleared, and a null output is skipped.
void ModelReadFileChunks(HFile file, uint32_t* a, uint32_t* b, Array<MdlCollideRecord>* c,
                         Array<MdlCollideRecord>* d) {
    if (a) *a = 0;
    if (b) *b = 0;
    OpenChunks chunks(file);
    if (!chunks.riff) return;
    uint32_t size = 0;
    if (const uint8_t* data = RiffLockChunk(chunks.riff, MDL_EXPANDED_COLLISION_FLAGS, &size)) {
        ByteReader r(data, size);
        // The word for b is stored ahead of the one for a.
        uint32_t v = r.U32(), wb = r.U32(), wa = r.U32();
        if (r.Ok() && v == 1) {
            if (a) *a = wa;
            if (b) *b = wb;
        }
        RiffUnlockChunk(chunks.riff, MDL_EXPANDED_COLLISION_FLAGS);
    }
    if (c) pReadRecordChunk(chunks.riff, MDL_EXPANDED_COLLISION_LIST, 2, false, c);
    if (d) pReadRecordChunk(chunks.riff, MDL_EXPANDED_BOUNDS, 1, true, d);
}

// Kind 0 becomes 12 and kind 3 becomes 4; 5 and above give 0, which no known kind maps to, so 0
// can mean unknown.
uint32_t MdlCollideMapGroupKind(uint32_t kind) {
    static const uint32_t kKinds[] = {12, 13, 14, 4, 8};
    return kind < 5 ? kKinds[kind] : 0;
}

// kinds and counts run in parallel, while records is one flat list in the same order. If two
// groups are added to empty lists with counts 2 and 3, records 0 to 1 belong to the first and 2 to
// 4 to the second.
void ModelReadGroupChunk(HFile file, Array<uint32_t>* kinds, Array<uint32_t>* counts,
                         Array<MdlCollideRecord>* records) {
    ASSERT(kinds && counts && records);
    OpenChunks chunks(file);
    if (!chunks.riff) return;
    uint32_t size = 0;
    const uint8_t* data = RiffLockChunk(chunks.riff, MDL_EXPANDED_COLLISION_RECORDS, &size);
    if (!data) return;
    ByteReader r(data, size);
    uint32_t v = r.U32(), groups = r.U32();
    if (r.Ok() && v == 1 && groups != 0) {
        for (uint32_t g = 0; g < groups; ++g) {
            uint32_t kind = r.U32(), n = r.U32();
            // Taking the group's bytes here moves r to the next group, so one passed over for its
            // kind does not upset the reading of those after it.
            ByteReader group = r.Sub(16ull * n);
            // Groups already appended are kept when a later one runs past the chunk.
            if (!r.Ok()) break;
            // A group of a kind the format does not know is passed over.
            uint32_t mapped = MdlCollideMapGroupKind(kind);
            if (!mapped) continue;
            kinds->Append(mapped);
            counts->Append(n);
            pTakeRecords(group, records);
        }
    }
    RiffUnlockChunk(chunks.riff, MDL_EXPANDED_COLLISION_RECORDS);
}

uint32_t MdlCollideAltitude(const CMdlGeomData* geom, const Vector3* point, uint32_t shape,
                            float radius, float* z) {
    ASSERT(point && z);
    HGrGeoset g = pShape(geom, shape);
    if (!g) return 0;
    const Vector3 origin = {point->x, point->y, point->z - kMdlCollideRayHeight};
    float distance = std::numeric_limits<float>::infinity();
    uint32_t hit = GrGeosetIntersectCylinder(g, &origin, &kDown, radius, &distance);
    // The distance counts from the raised origin: when it equals kMdlCollideRayHeight, the surface
    // is at the point's own z. On a miss *z is left as it was.
    if (hit) *z = origin.z + distance;
    return hit;
}

uint32_t MdlCollideHitTest(const CMdlGeomData* geom, const Vector3* origin,
                           const Vector3* direction, float slope, float* distance,
                           uint32_t* shape) {
    ASSERT(origin && direction && distance && shape);
    *shape = 0;
    // Each geoset is tested with a fresh copy of the caller's distance, so a miss cannot change
    // the value for the next one, and *distance is written on a hit alone.
    const float limit = *distance;
    const uint32_t n = geom ? geom->posGeometryCount : 0;
    for (uint32_t i = 0; i < n; ++i) {
        HGrGeoset g = geom->posGeometry[i].geoset;
        if (!g) continue;
        float d = limit;
        // The first geoset to report a hit ends the search, so the order of the list decides which
        // shape is returned.
        if (GrGeosetIntersectRay(g, origin, direction, slope, &d)) {
            *distance = d;
            *shape = i + 1;
            return 1;
        }
    }
    return 0;
}

// Works on the bits of the floats, so 0.0 and -0.0 hash differently. The count is the starting
// value: one vertex at (0, 0, 0) gives 1 << 4, which is 16.
uint32_t MdlCollideHashVertices(const Vector3* vertices, uint32_t count) {
    uint32_t h = count;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t x, y, z;
        std::memcpy(&x, &vertices[i].x, 4);
        std::memcpy(&y, &vertices[i].y, 4);
        std::memcpy(&z, &vertices[i].z, 4);
        h = y ^ (z ^ (h << 4) ^ x);
    }
    return h;
}

// The caller keeps *mesh and *hash from one call to the next, which is how an unchanged result is
// recognised. The model's world transform must be on the world stack.
void MdlCollideBuildMesh(const CMdlGeomData* geom, const Vector3* point, uint32_t shape,
                         float radius, HGrGeoset* mesh, uint32_t* hash, uint32_t* changed) {
    ASSERT(point && mesh && hash && changed);
    ASSERT(geom && shape != 0 && shape <= geom->posGeometryCount);
    CollideState& s = pState();
    s.points.Clear();
    s.vertices.Clear();
    s.indices.Clear();
    if (HGrGeoset g = geom->posGeometry[shape - 1].geoset) {
        const Vector3 origin = {point->x, point->y, point->z - kMdlCollideRayHeight};
        GrGeosetCollectTriangles(g, &origin, &kDown, radius, &s.points);
    }
    // u16 indices reach 65535 vertices: whole triangles up to there.
    uint32_t count = s.points.Count() / 3;
    // The limit is 21845 triangles; corners beyond it are left out of the mesh.
    if (count > kMaxMeshVertices) count = kMaxMeshVertices;
    if (count == 0) {
        *hash = 0;
        // With no triangles in reach the old mesh is given up, and changed is reported even if
        // there was none.
        HandleCloseSafe(*mesh);
        *mesh = nullptr;
        *changed = 1;
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        s.vertices.Append(Vector3{s.points[3 * i], s.points[3 * i + 1], s.points[3 * i + 2]});
    // Done before hashing, so a model that has moved gives a new hash even though the same
    // triangles were gathered.
    GrTransTransformPoints(GR_STACK_WORLD, 0, count, s.vertices.Data());
    uint32_t h = MdlCollideHashVertices(s.vertices.Data(), count);
    // The handle is tested too, because a matching hash is of no use without a mesh to keep.
    if (h == *hash && *mesh) {
        *changed = 0;
        return;
    }
    // Corners are not shared between triangles, so the indices simply count up: two triangles use
    // 0 to 5.
    for (uint32_t i = 0; i < count; ++i) s.indices.Append(static_cast<uint16_t>(i));
    // The old handle must be closed before it is overwritten, or its mesh could no longer be
    // released.
    HandleCloseSafe(*mesh);
    *mesh = GrGeosetCreate(count, GR_FVF_POSITION, s.vertices.Data(), count, s.indices.Data(), 0);
    *hash = h;
    *changed = 1;
}

void MdlCollideShutdown() {
    CollideState& s = pState();
    s.points.Free();
    s.vertices.Free();
    s.indices.Free();
}

uint32_t ModelCollisionAltitude(HHandle model, const Vector3* point, uint32_t shape, float radius,
                                float* z) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERT(shape != 0 && z);
    pModelSetWorldTransform(inst, false);
    const uint32_t hit = MdlCollideAltitude(inst->geomData, point, shape, radius, z);
    // The result is held in a local so that the world stack is restored on a hit and on a miss
    // alike.
    GrTransPop(GR_STACK_WORLD, 1);
    return hit;
}

uint32_t ModelCollisionHitTest(HHandle model, const Vector3* origin, const Vector3* direction,
                               float slope, float* distance, uint32_t* shape) {
    ModelInstance* inst = MDL_RESOLVE(model);
    pModelSetWorldTransform(inst, false);
    const uint32_t hit =
        MdlCollideHitTest(inst->geomData, origin, direction, slope, distance, shape);
    GrTransPop(GR_STACK_WORLD, 1);
    return hit;
}

void ModelBuildCollisionMesh(HHandle model, const Vector3* point, uint32_t shape, float radius,
                             HGrGeoset* mesh, uint32_t* hash, uint32_t* changed) {
    ModelInstance* inst = MDL_RESOLVE(model);
    // Needed before the build, which takes the gathered corners to world space through the top of
    // this stack.
    pModelSetWorldTransform(inst, false);
    MdlCollideBuildMesh(inst->geomData, point, shape, radius, mesh, hash, changed);
    GrTransPop(GR_STACK_WORLD, 1);
}
