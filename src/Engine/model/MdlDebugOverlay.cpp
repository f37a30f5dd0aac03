// Overlay models of a model instance: a second graphics model drawn with
// it that shows what its file carries: collision hulls, collision shapes
// with the walls of its path records, the path records as bands, extents,
// lights and sounds. Hulls, walls and paths are read from the model's
// collision stream once per geometry record and kept with it.
#include <cmath>
#include <cstring>
#include <map>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlCollide.h"
#include "Engine/model/MdlDebug.h"
#include "Engine/model/MdlFx.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/Model.h"

namespace {

// Marks the tag of an overlay model; it is ORed over the file id in MdlTexBuildOverlay.
constexpr uint32_t kOverlayTag = 0xD0000000u;
constexpr uint32_t kPrismSides = 30;
// 8 bytes that are skipped, a 4-byte distance and three 2-byte coordinates.
constexpr uint32_t kSoundRecordBytes = 18;

// Hulls, walls and paths of one geometry record.
struct OverlayCache {
    int32_t hullCount = 0;  // 0 not built, -1 without hulls
    // hulls and hullColours run in step: a hull without a geoset is left out of both, so positions
    // here are not hull numbers of the stream.
    Array<HGrGeoset> hulls;
    Array<GrColor> hullColours;
    bool wallsBuilt = false;
    // Index 0 holds the walls of kind 0 and index 1 those of the other kinds; null where there are
    // no such segments.
    HGrGeoset walls[2] = {};
    bool pathsBuilt = false;
    HGrGeoset paths[3] = {};
    // Per main part: the normal lines and the influence colours (null
    // where the part has no positions or the geoset was refused).
    bool normalsBuilt = false, influencesBuilt = false;
    // Indexed by mesh, which is why null entries are kept rather than left out.
    Array<HGrGeoset> normals, influences;
};

struct OverlayState {
    // Keyed by the record's address, so pMdlTexForgetOverlayCaches has to run before a record is
    // freed. References to an entry stay valid while others are added, until the entry itself is
    // erased.
    std::map<const CMdlGeomData*, OverlayCache> caches;
};

OverlayState& pState() {
    static OverlayState s;
    return s;
}

void pCloseCache(OverlayCache& c) {
    for (HGrGeoset g : c.hulls) HandleCloseSafe(g);
    for (HGrGeoset g : c.walls) HandleCloseSafe(g);
    for (HGrGeoset g : c.paths) HandleCloseSafe(g);
    for (HGrGeoset g : c.normals) HandleCloseSafe(g);
    for (HGrGeoset g : c.influences) HandleCloseSafe(g);
}

// Null when there is no animation record, no name or no stream. The caller closes the file.
HFile pCollisionStream(const ModelInstance* inst) {
    const char16_t* name = inst->animData ? inst->animData->name : nullptr;
    return name ? ModelOpenCollisionStream(name, 0) : nullptr;
}

// A position-only geoset of quads (four corners each, two triangles).
HGrGeoset pQuadGeoset(const Array<Vector3>& corners) {
    const uint32_t quads = corners.Count() / 4;
    // Indexes are 16 bits wide, so 65536 corners, or 16384 quads, are the most one geoset can
    // address. More than that gives no geoset at all, not a shortened one.
    if (quads == 0 || corners.Count() > 65536) return nullptr;
    Array<uint16_t> ix;
    for (uint32_t q = 0; q < quads; ++q) {
        const uint16_t b = uint16_t(4 * q);
        // Corners must come in order round the quad, as the split runs along the diagonal from 0
        // to 2. Quad 2 starts at vertex 8 and gives 8, 9, 10 and 8, 10, 11.
        for (uint16_t k : {0, 1, 2, 0, 2, 3}) ix.Append(uint16_t(b + k));
    }
    // Detach gives the block away, so a copy is made of the caller's array. The counts are read
    // beforehand because the order in which call arguments are evaluated is not fixed.
    Array<Vector3> vertices = corners;
    const uint32_t n = vertices.Count(), indexCount = ix.Count();
    // Flags 3: the geoset takes both blocks.
    return GrGeosetCreate(n, 0x1, vertices.Detach(), indexCount, ix.Detach(), 3);
}

void pBuildHulls(const ModelInstance* inst, OverlayCache& c) {
    // Set before anything can fail, so that a missing stream or a stream without usable hulls is
    // remembered and not read again at each request.
    c.hullCount = -1;
    HFile file = pCollisionStream(inst);
    if (!file) return;
    Array<uint32_t> kinds, counts;
    Array<MdlCollideRecord> records;
    ModelReadGroupChunk(file, &kinds, &counts, &records);
    HandleClose(file);
    Array<MdlHullPlane> planes;
    // All hulls' planes lie in one flat list, each read from the first 16 bytes of its record as
    // normal and distance. The commas below keep the reads in stream order.
    for (const MdlCollideRecord& r : records) {
        ByteReader br(r.bytes, sizeof r.bytes);
        MdlHullPlane p;
        p.n.x = br.F32(), p.n.y = br.F32(), p.n.z = br.F32(), p.d = br.F32();
        planes.Append(p);
    }
    uint32_t first = 0;
    for (uint32_t h = 0; h < kinds.Count(); ++h) {
        HGrGeoset g = pMdlTexHullGeoset(counts[h], planes.Data() + first);
        // Moves on before the null test, so a hull that gives no geoset does not shift the
        // following ones. With counts 6 and 5 the second hull starts at plane 6 either way.
        first += counts[h];
        if (!g) continue;
        c.hulls.Append(g);
        c.hullColours.Append(pMdlTexHullColor(kinds[h]));
    }
    if (c.hulls.Count()) c.hullCount = int32_t(c.hulls.Count());
}

OverlayCache& pCache(const ModelInstance* inst) { return pState().caches[inst->geomData]; }

OverlayCache& pHulls(const ModelInstance* inst) {
    OverlayCache& c = pCache(inst);
    if (c.hullCount == 0) pBuildHulls(inst, c);
    return c;
}

// Leaves the list empty when there is no stream; the callers then get null geosets and mark their
// cache as built all the same.
void pPathRecords(const ModelInstance* inst, Array<MdlCollideRecord>* out) {
    if (HFile file = pCollisionStream(inst)) {
        ModelReadFileChunks(file, nullptr, nullptr, out, nullptr);
        HandleClose(file);
    }
}

OverlayCache& pWalls(const ModelInstance* inst) {
    OverlayCache& c = pCache(inst);
    if (!c.wallsBuilt) {
        // Marked before the work, so an empty result also counts as built and the stream is read
        // once.
        c.wallsBuilt = true;
        Array<MdlCollideRecord> records;
        pPathRecords(inst, &records);
        Array<Vector3> corners[2];
        pMdlTexWallQuads(records.Count(), records.Data(), corners);
        for (int k = 0; k < 2; ++k) c.walls[k] = pQuadGeoset(corners[k]);
    }
    return c;
}

OverlayCache& pNormals(const ModelInstance* inst) {
    OverlayCache& c = pCache(inst);
    if (!c.normalsBuilt) {
        c.normalsBuilt = true;
        const CMdlGeomData* g = inst->geomData;
        // One entry per mesh, null included, because pMainCopy looks entries up by mesh index.
        for (uint32_t i = 0; i < g->meshCount; ++i)
            c.normals.Append(pMdlTexNormalGeoset(g->meshes[i]));
    }
    return c;
}

OverlayCache& pInfluences(const ModelInstance* inst) {
    OverlayCache& c = pCache(inst);
    if (!c.influencesBuilt) {
        c.influencesBuilt = true;
        const CMdlGeomData* g = inst->geomData;
        for (uint32_t i = 0; i < g->meshCount; ++i)
            c.influences.Append(pMdlTexInfluenceGeoset(g->meshes[i]));
    }
    return c;
}

OverlayCache& pPaths(const ModelInstance* inst) {
    OverlayCache& c = pCache(inst);
    if (!c.pathsBuilt) {
        c.pathsBuilt = true;
        Array<MdlCollideRecord> records;
        pPathRecords(inst, &records);
        Array<Vector3> corners[3];
        pMdlTexPathQuads(records.Count(), records.Data(), corners);
        for (int k = 0; k < 3; ++k) c.paths[k] = pQuadGeoset(corners[k]);
    }
    return c;
}

// A model of the parts gathered so far; none when there are none.
struct Parts {
    // The three lists run in step and hold borrowed handles: whoever adds a geoset or material
    // remains responsible for closing it.
    Array<HGrGeoset> geosets;
    Array<HGrMaterial> materials;
    Array<GrColor> colours;
    void Add(HGrGeoset g, HGrMaterial m, GrColor c = 0xFFFFFFFFu) {
        // A missing geoset drops its material and colour too, so callers can add cache entries
        // without testing them, but part numbers then no longer follow the caller's own count.
        if (!g) return;
        geosets.Append(g);
        materials.Append(m);
        colours.Append(c);
    }
    HGrModel Create(bool withColours) const {
        if (geosets.Count() == 0) return nullptr;
        return GrModelCreate(geosets.Count(), geosets.Data(), materials.Data(), nullptr,
                             withColours ? colours.Data() : nullptr);
    }
};

// No colours are given here, so these parts take white when the model is created with colours, as
// kind 3 does for the sake of its hulls.
void pAddShapesAndWalls(const ModelInstance* inst, Parts* parts) {
    const CMdlGeomData* g = inst->geomData;
    const MdlTexBuiltins& b = pMdlTexGetBuiltins();
    for (uint32_t i = 0; i < g->posGeometryCount; ++i)
        parts->Add(g->posGeometry[i].geoset, b.matBlueA);
    const OverlayCache& c = pWalls(inst);
    parts->Add(c.walls[0], b.matRedA);
    parts->Add(c.walls[1], b.matGreenA);
}

void pAddHulls(const ModelInstance* inst, Parts* parts) {
    const OverlayCache& c = pHulls(inst);
    // The hull colour travels as the part colour over the shared flat material, so the model must
    // be created with colours for it to take effect.
    for (uint32_t i = 0; i < c.hulls.Count(); ++i)
        parts->Add(c.hulls[i], pMdlTexGetBuiltins().matFlat, c.hullColours[i]);
}

// The main parts, each with its cache geoset and the replacing material
// where the cache has one, else its own geometry and material.
HGrModel pMainCopy(const ModelInstance* inst, const Array<HGrGeoset>& cache, HGrMaterial replace) {
    const CMdlGeomData* g = inst->geomData;
    const HGrGeoset* own = pModelGetGeosets(g);
    const MdlTexSet* set = inst->materials;
    if (!own || !set) return nullptr;
    Parts parts;
    // Without a single cache geoset the copy would only repeat the model itself, so none is built.
    bool any = false;
    for (uint32_t i = 0; i < g->meshCount; ++i) {
        const uint32_t m = g->meshes[i].material;
        HGrGeoset lines = i < cache.Count() ? cache[i] : nullptr;
        if (lines) {
            any = true;
            parts.Add(lines, replace);
        } else if (m < set->count && own[i]) {
            parts.Add(own[i], set->materials[m]);
        } else {
            // A part with nothing to show ends the whole copy. Leaving it out would shift the
            // parts after it, and the copy's parts would no longer match the mesh indexes.
            return nullptr;
        }
    }
    return any ? parts.Create(false) : nullptr;
}

// Takes over the material handle: it is closed here whether or not a model was built, so callers
// can pass a newly created material straight in. A null material gives a null model.
HGrModel pPrismModel(const float centre[2], const float z[2], float radius, HGrMaterial material) {
    HGrModel m =
        material ? GrBuildCylinderModel(centre, z, radius, kPrismSides, material) : nullptr;
    HandleCloseSafe(material);
    return m;
}

HGrModel pExtentModel(const MdlBounds& e) {
    float z[2];
    pMdlTexExtentZRange(e, z);
    const uint8_t grey[4] = {128, 128, 128, 128};
    const float centre[2] = {0.0f, 0.0f};
    HGrModel m = pPrismModel(centre, z, e.radius, GrMatCreateSolidColorPlain(grey));
    if (!m) return nullptr;
    // The transform is set while the world matrix is the identity, so whatever the caller had on
    // the stack does not enter into it; the pop brings that matrix back.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(m, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    return m;
}

// One column about the origin, 100 in radius and from -5000 to 5000 in z, however many lights the
// record counts.
HGrModel pLightModel(const CMdlGeomData* g) {
    if (g->rec28Count == 0) return nullptr;
    const uint8_t colour[4] = {0, 255, 255, 168};
    const float centre[2] = {0.0f, 0.0f}, z[2] = {-5000.0f, 5000.0f};
    return pPrismModel(centre, z, 100.0f, GrMatCreateSolidColor(colour, 0x100, 0));
}

HGrModel pSoundModel(const CMdlAnimData* a) {
    const uint32_t n = a->soundCount;
    if (n == 0 || !a->sounds) return nullptr;
    const uint8_t red[4] = {255, 0, 0, 168}, green[4] = {0, 255, 0, 127};
    HGrMaterial box = GrMatCreateSolidColor(red, 0x180, 0);
    HGrMaterial ring = GrMatCreateSolidColor(green, 0x140, 0);
    Parts parts;
    // The records follow the per-sound sequence indexes (4 bytes each).
    const uint8_t* records = a->sounds + 4 * n;
    for (uint32_t i = 0; i < n; ++i) {
        ByteReader r(records + kSoundRecordBytes * i, kSoundRecordBytes);
        r.Skip(8);
        const float distance = r.F32();
        const float x = r.I16(), y = r.I16(), z = r.I16();
        const Vector3 lo = {x - 5.0f, y - 5.0f, z - 5.0f}, hi = {x + 5.0f, y + 5.0f, z + 5.0f};
        const float centre[2] = {x, y}, range[2] = {z, z - 50.0f};
        parts.Add(GrBuildBoxGeoset(&lo, &hi), box);
        // A distance of 0 is drawn with a radius of 1080. The ring reaches from the sound's height
        // to 50 below it.
        parts.Add(GrBuildCylinderGeoset(centre, range, distance != 0.0f ? distance : 1080.0f,
                                        kPrismSides),
                  ring);
    }
    // Both materials are needed for a model, but the geosets and materials are closed in either
    // case. The model therefore has to hold on to its parts by itself, and closing has to come
    // after Create.
    HGrModel m = box && ring ? parts.Create(false) : nullptr;
    for (HGrGeoset g : parts.geosets) HandleCloseSafe(g);
    HandleCloseSafe(box);
    HandleCloseSafe(ring);
    return m;
}

}  // namespace

// ---- Shapes of the collision stream --------------------------------------------------

GrColor pMdlTexHullColor(uint32_t flags) {
    // The order of the tests decides. 13 is green through bit 0, and exactly 12 has to be tested
    // before bit 2, which would otherwise make it yellow. Flags with none of the low four bits,
    // such as 16, give black at alpha 96.
    if (flags == 0) return 0xFF000000u;
    uint32_t rgb;
    if (flags & 1)
        rgb = 0x00FF00u;  // green
    else if (flags & 2)
        rgb = 0x0000FFu;  // blue
    else if (flags == 12)
        rgb = 0xCF6060u;  // red 207, green 96, blue 96
    else if (flags & 4)
        rgb = 0xFFFF00u;  // yellow
    else if (flags & 8)
        rgb = 0x00FFFFu;  // cyan
    else
        rgb = 0;
    return 0x60000000u | rgb;
}

// Walks the edges once, keeping corners inside or on the plane and adding a point where an edge
// crosses it. The polygon must be convex, with its corners in order round it.
void pMdlTexClipPolygon(Array<MdlPoint>* polygon, const MdlHullPlane& plane) {
    constexpr double kOn = 1e-8;
    const uint32_t n = polygon->Count();
    Array<double> side;
    bool front = false, behind = false;
    for (const MdlPoint& p : *polygon) {
        // The sign is turned round so that inside is positive. For n = (1, 0, 0) and d = -5 a
        // corner at x = 3 gives 2 and one at x = 9 gives -4.
        const double s = -(plane.n.x * p.x + plane.n.y * p.y + plane.n.z * p.z + plane.d);
        side.Append(s);
        front |= s > kOn;
        behind |= s < -kOn;
    }
    // With no corner behind the plane the polygon is left exactly as it was. With corners behind
    // and none in front, at most an edge or a corner touches the plane, and the polygon is
    // emptied.
    if (!behind) return;
    if (!front) {
        polygon->Clear();
        return;
    }
    Array<MdlPoint> out;
    for (uint32_t k = 0; k < n; ++k) {
        const MdlPoint& a = (*polygon)[k];
        const MdlPoint& b = (*polygon)[(k + 1) % n];
        const double s0 = side[k], s1 = side[(k + 1) % n];
        if (s0 >= -kOn) out.Append(a);
        // Corners within the tolerance are kept above and start no crossing, so no near-duplicate
        // point is added beside them. The sides here have opposite signs, so the divisor is not
        // zero and t lies between 0 and 1.
        if ((s0 > kOn && s1 < -kOn) || (s0 < -kOn && s1 > kOn)) {
            // With the sides 2 and -4 from x = 3 to x = 9, t is 2 / 6 and the new point is at x =
            // 5, on the plane.
            const double t = s0 / (s0 - s1);
            out.Append({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
        }
    }
    *polygon = out;
}

// True with an empty polygon means that the plane is valid but the other planes cut its face away
// entirely. Where no plane closes the hull, the edges of the starting square remain.
bool pMdlTexHullPolygon(uint32_t count, const MdlHullPlane* planes, uint32_t i,
                        Array<MdlPoint>* polygon) {
    polygon->Clear();
    const MdlHullPlane& P = planes[i];
    const double nx = P.n.x, ny = P.n.y, nz = P.n.z;
    if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(nz) || !std::isfinite(P.d))
        return false;
    // The reference is (0, 0, -1), or (1, 0, 0) once the normal is nearly vertical. A reference
    // almost parallel to the normal would leave a cross product too short to give a direction.
    const double rx = std::fabs(nz) <= 0.95 ? 0.0 : 1.0, rz = std::fabs(nz) <= 0.95 ? -1.0 : 0.0;
    // u = normalise(n x reference), v = normalise(n x u).
    double ux = ny * rz, uy = nz * rx - nx * rz, uz = -ny * rx;
    double l = std::sqrt(ux * ux + uy * uy + uz * uz);
    // Reached by a zero normal and by a short vertical one such as (0, 0, 0.5), which is parallel
    // to its reference.
    if (l == 0.0) return false;
    ux /= l, uy /= l, uz /= l;
    double vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
    l = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (l == 0.0) return false;
    vx /= l, vy /= l, vz /= l;
    const double px = -P.d * nx, py = -P.d * ny, pz = -P.d * nz;
    // A normal that is not unit length leaves p0 off its plane: bad data.
    if (std::fabs(nx * px + ny * py + nz * pz + P.d) >= 0.01) return false;
    constexpr double s = 100000.0;
    // u, v and n form a right-handed frame, so the corners run counterclockwise seen from the side
    // the normal points to, which is the outside of the hull. Clipping keeps that order.
    for (auto [a, b] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}})
        polygon->Append(
            {px + s * (a * ux + b * vx), py + s * (a * uy + b * vy), pz + s * (a * uz + b * vz)});
    for (uint32_t j = 0; j < count && polygon->Count(); ++j)
        if (j != i) pMdlTexClipPolygon(polygon, planes[j]);
    return true;
}

HGrGeoset pMdlTexHullGeoset(uint32_t count, const MdlHullPlane* planes) {
    Array<float> vertices;
    Array<uint16_t> indices;
    Array<MdlPoint> polygon;
    for (uint32_t i = 0; i < count; ++i) {
        if (!pMdlTexHullPolygon(count, planes, i, &polygon)) {
            LogPrintfA(kLogError, "MdlTex: hull plane %u is not a plane", i);
            // Only this face is left out; the remaining planes still get theirs.
            continue;
        }
        const uint32_t base = vertices.Count() / 8;
        // Stops before the 16-bit indexes would overflow; the faces gathered so far are still made
        // into a geoset.
        if (base + polygon.Count() > 65536) break;
        // Eight floats per vertex: position, the plane's normal and two zeros. Faces share no
        // vertices, so each keeps its flat normal.
        for (const MdlPoint& p : polygon)
            for (float f : {float(p.x), float(p.y), float(p.z), planes[i].n.x, planes[i].n.y,
                            planes[i].n.z, 0.0f, 0.0f})
                vertices.Append(f);
        // A face of five corners gives (0, 1, 2), (0, 2, 3) and (0, 3, 4). An empty polygon adds
        // nothing.
        for (uint32_t k = 2; k < polygon.Count(); ++k)
            for (uint32_t v : {0u, k - 1, k}) indices.Append(uint16_t(base + v));
    }
    if (indices.Count() == 0) return nullptr;
    const uint32_t n = vertices.Count() / 8, indexCount = indices.Count();
    return GrGeosetCreate(n, 0x105, vertices.Detach(), indexCount, indices.Detach(), 3);
}

namespace {

struct PathRecord {
    uint8_t flags, kind;
    Vector3 p;
};

// Flags are byte 1, kind is byte 2 and the position starts at byte 4; bytes 0 and 3 are passed
// over.
PathRecord pRecord(const MdlCollideRecord& r) {
    ByteReader br(r.bytes, sizeof r.bytes);
    br.Skip(1);
    PathRecord out;
    out.flags = br.U8();
    out.kind = br.U8();
    br.Skip(1);
    out.p.x = br.F32(), out.p.y = br.F32(), out.p.z = br.F32();
    return out;
}

// Calls segment(a, b) for every segment of the records' polylines and
// alone(a) for every record that stands alone. A segment may not start at
// the last record nor at a record that ends a polyline (flags bit 1): such
// data ends the walk.
template <class Segment, class Alone>
void pWalk(uint32_t n, const MdlCollideRecord* records, Segment segment, Alone alone) {
    uint32_t i = 0;
    while (i < n) {
        const PathRecord a = pRecord(records[i]);
        if (a.flags & 1) {
            alone(a);
            ++i;
            continue;
        }
        if (i + 1 >= n || (a.flags & 2)) {
            LogPrintfA(kLogError, "MdlTex: path record %u starts no segment", i);
            return;
        }
        const PathRecord b = pRecord(records[i + 1]);
        segment(a, b);
        // A record that ends a polyline is stepped over, any other becomes the start of the next
        // segment. Flags 0, 0, 2, 1 give the segments 0-1 and 1-2, then record 3 alone.
        i += (b.flags & 2) ? 2 : 1;
    }
}

}  // namespace

void pMdlTexWallQuads(uint32_t n, const MdlCollideRecord* records, Array<Vector3> out[2]) {
    pWalk(
        n, records,
        [&](const PathRecord& a, const PathRecord& b) {
            // The kind of the record a segment starts from decides for the whole segment; that of
            // its end record is not looked at.
            const bool wall0 = a.kind == 0;
            const float h = wall0 ? 100.0f : 25.0f, k = wall0 ? 100.0f : 0.0f;
            Array<Vector3>& q = out[wall0 ? 0 : 1];
            q.Append({a.p.x, a.p.y, a.p.z - h});
            q.Append({a.p.x, a.p.y, a.p.z + k});
            q.Append({b.p.x, b.p.y, b.p.z + k});
            q.Append({b.p.x, b.p.y, b.p.z - h});
        },
        [](const PathRecord&) {});
}

void pMdlTexPathQuads(uint32_t n, const MdlCollideRecord* records, Array<Vector3> out[3]) {
    pWalk(
        n, records,
        [&](const PathRecord& a, const PathRecord& b) {
            float dx = b.p.x - a.p.x, dy = b.p.y - a.p.y, dz = b.p.z - a.p.z;
            float l2 = dx * dx + dy * dy + dz * dz;
            // Two records at the same place have no direction. The test avoids the reciprocal root
            // of 0, and the band then has no width.
            if (l2 > 0.0f) {
                MathFastRsqrt(&l2);
                dx *= l2, dy *= l2, dz *= l2;
            }
            const float w = a.kind == 0 ? 10.0f : 5.0f;
            // The direction turned by 90 degrees in the xy plane. From (0, 0, 0) to (30, 40, 0) it
            // is (0.6, 0.8), so at half width 10 the offset is (-8, 6). The length includes z, so
            // a sloping segment gives a narrower band.
            const float ox = -dy * w, oy = dx * w;
            Array<Vector3>& q = out[a.kind == 0 ? 0 : 1];
            q.Append({a.p.x + ox, a.p.y + oy, a.p.z});
            q.Append({a.p.x - ox, a.p.y - oy, a.p.z});
            q.Append({b.p.x - ox, b.p.y - oy, b.p.z});
            q.Append({b.p.x + ox, b.p.y + oy, b.p.z});
        },
        [&](const PathRecord& a) {
            Array<Vector3>& q = out[2];
            q.Append({a.p.x - 20.0f, a.p.y - 20.0f, a.p.z});
            q.Append({a.p.x + 20.0f, a.p.y - 20.0f, a.p.z});
            q.Append({a.p.x + 20.0f, a.p.y + 20.0f, a.p.z});
            q.Append({a.p.x - 20.0f, a.p.y + 20.0f, a.p.z});
        });
}

namespace {

// Byte offsets of the vertex elements (in bit order, without padding).
uint32_t pOffset(uint32_t fvf, uint32_t element) {
    uint32_t at = 0;
    const struct {
        uint32_t bit, bytes;
    } kElements[] = {{GR_FVF_POSITION, 12}, {GR_FVF_MATRIX_INDEX, 4}, {GR_FVF_NORMAL, 12},
                     {GR_FVF_COLOR, 4},     {GR_FVF_TANGENT, 12},     {GR_FVF_BINORMAL, 12}};
    for (const auto& e : kElements) {
        if (e.bit == element) return at;
        if (fvf & e.bit) at += e.bytes;
    }
    return at;
}

bool pUsable(const ModelMesh& m) {
    // The offsets from pOffset are right only if the format's stride is the stored vertex size, so
    // a mesh where the two differ is refused.
    return (m.fvf & GR_FVF_POSITION) && m.vertices && m.vertexCount &&
           GrFvfGetStride(m.fvf) == m.vertexSize;
}

// Empties both arrays into the geoset. The mesh's groups and bones go along, so matrix indexes
// copied from its vertices keep their meaning.
HGrGeoset pPartGeoset(const ModelMesh& m, uint32_t fvf, Array<uint8_t>& vertices,
                      Array<uint16_t>& indices) {
    const uint32_t n = vertices.Count() / GrFvfGetStride(fvf), indexCount = indices.Count();
    return GrGeosetCreateEx(n, fvf, vertices.Detach(), indexCount, indices.Detach(), m.groupCount,
                            m.groupSizes, m.groupBoneTotal, m.bones, 3);
}

}  // namespace

HGrGeoset pMdlTexNormalGeoset(const ModelMesh& m) {
    if (!pUsable(m)) return nullptr;
    const uint32_t stride = m.vertexSize, n = m.vertexCount;
    // The normal (or the down vector), then the tangent and the binormal.
    uint32_t vectors[3], count = 0;
    // 0xFFFFFFFF stands for no normal in the vertex; the loop below then keeps the down vector.
    vectors[count++] = (m.fvf & GR_FVF_NORMAL) ? pOffset(m.fvf, GR_FVF_NORMAL) : 0xFFFFFFFFu;
    if (m.fvf & GR_FVF_TANGENT) vectors[count++] = pOffset(m.fvf, GR_FVF_TANGENT);
    if (m.fvf & GR_FVF_BINORMAL) vectors[count++] = pOffset(m.fvf, GR_FVF_BINORMAL);
    // The original vertices come first, followed by one full copy per vector. 100 vertices with
    // normal, tangent and binormal make 400, and the total must fit 16-bit indexes.
    if (uint64_t{n} * (1 + count) > 65536) return nullptr;
    Array<uint8_t> vertices;
    vertices.Append(m.vertices, n * stride);
    Array<uint16_t> indices;
    for (uint32_t j = 0; j < count; ++j) {
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* v = m.vertices + size_t{i} * stride;
            ByteReader p(v, 12);
            float x = p.F32(), y = p.F32(), z = p.F32();
            float d[3] = {0.0f, 0.0f, -1.0f};
            if (vectors[j] != 0xFFFFFFFFu) {
                ByteReader r(v + vectors[j], 12);
                d[0] = r.F32(), d[1] = r.F32(), d[2] = r.F32();
            }
            x += 4.0f * d[0], y += 4.0f * d[1], z += 4.0f * d[2];
            const uint32_t at = vertices.Count();
            // The whole vertex is copied and only its position overwritten, so the far end of a
            // line keeps the matrix index of its vertex and moves with the same bone.
            vertices.Append(v, stride);
            std::memcpy(vertices.Data() + at, &x, 4);
            std::memcpy(vertices.Data() + at + 4, &y, 4);
            std::memcpy(vertices.Data() + at + 8, &z, 4);
            // The copy of vertex 7 for the second vector, with 100 vertices, is 100 * 2 + 7 = 207.
            const uint16_t b = uint16_t(n * (j + 1) + i);
            for (uint16_t k : {uint16_t(i), b, b}) indices.Append(k);
        }
    }
    return pPartGeoset(m, m.fvf, vertices, indices);
}

GrColor pMdlTexInfluenceColor(uint32_t c) {
    // The mask keeps the shift below 32 and makes the colours repeat every four counts. A count of
    // 0 wraps to a shift of 24 and gives blue, as 4 does.
    const GrColor colour = (0xFF000000u >> ((8 * c - 8) & 31)) | 0xFF000000u;
    return colour == 0xFF000000u ? 0xFFFFFFFFu : colour;
}

HGrGeoset pMdlTexInfluenceGeoset(const ModelMesh& m) {
    if (!pUsable(m)) return nullptr;
    // Normals and the other elements are dropped. A vertex takes 20 bytes with a matrix index and
    // 16 without, its colour last.
    const uint32_t fvf = (m.fvf & (GR_FVF_POSITION | GR_FVF_MATRIX_INDEX)) | GR_FVF_COLOR;
    const uint32_t stride = GrFvfGetStride(fvf), index = pOffset(m.fvf, GR_FVF_MATRIX_INDEX);
    Array<uint8_t> vertices;
    vertices.GrowCount(m.vertexCount * stride, true);
    for (uint32_t i = 0; i < m.vertexCount; ++i) {
        const uint8_t* v = m.vertices + size_t{i} * m.vertexSize;
        uint8_t* out = vertices.Data() + size_t{i} * stride;
        uint32_t palette = 0;
        std::memcpy(out, v, 12);
        if (m.fvf & GR_FVF_MATRIX_INDEX) {
            std::memcpy(out + 12, v + index, 4);
            palette = ByteLoad32(v + index);
        }
        // A vertex without a matrix index uses palette entry 0. An index beyond the palette, or a
        // mesh without bones, gives the word 0 and so blue.
        const uint32_t word = m.bones && palette < m.groupBoneTotal ? m.bones[palette] : 0;
        const GrColor colour = pMdlTexInfluenceColor(word & 0xFF);
        std::memcpy(out + pOffset(fvf, GR_FVF_COLOR), &colour, 4);
    }
    Array<uint16_t> indices;
    // The vertices keep their number and order, so the mesh's indexes hold unchanged.
    indices.Append(m.indices, m.indexCount);
    return pPartGeoset(m, fvf, vertices, indices);
}

// A top of -3 gives 0 to 3 whatever the bottom is. Top 10 with bottom 4 gives -10 to -4, and top
// 10 with a bottom of 0 or less gives -10 to 0.
void pMdlTexExtentZRange(const MdlBounds& e, float z[2]) {
    float a, b;
    if (e.top < 0.0f)
        a = 0.0f, b = e.top;
    else if (e.bottom > 0.0f)
        a = e.top, b = e.bottom;
    else
        a = e.top, b = 0.0f;
    z[0] = -a;
    z[1] = -b;
}

void pMdlTexForgetOverlayCaches(const CMdlGeomData* geom) {
    auto& m = pState().caches;
    for (auto it = m.begin(); it != m.end();) {
        if (geom && it->first != geom) {
            ++it;
            continue;
        }
        // The entry does not close its handles itself, so this comes before the erase, which
        // returns the next position to go on from.
        pCloseCache(it->second);
        it = m.erase(it);
    }
}

// ---- The overlay model ---------------------------------------------------------------

uint32_t MdlTexBuildOverlay(ModelInstance* inst, uint32_t kind) {
    ASSERTMSG(inst->grOverlay == nullptr, "MdlTex: the overlay already exists");
    // From here on the result is 1 even when no model comes out, for instance without a geometry
    // or animation record.
    if (kind < 1 || kind > 10) return 0;
    const CMdlGeomData* g = inst->geomData;
    const CMdlAnimData* a = inst->animData;
    if (!g || !a) return 1;
    HGrModel model = nullptr;
    const MdlTexBuiltins& b = pMdlTexGetBuiltins();
    switch (kind) {
        case 1: {
            Parts parts;
            pAddHulls(inst, &parts);
            model = parts.Create(true);
            break;
        }
        case 2: {
            Parts parts;
            pAddShapesAndWalls(inst, &parts);
            model = parts.Create(false);
            break;
        }
        case 3: {
            Parts parts;
            pAddShapesAndWalls(inst, &parts);
            pAddHulls(inst, &parts);
            // Created with colours for the hulls; the shapes and walls pass the default white.
            model = parts.Create(true);
            break;
        }
        case 4: {
            const OverlayCache& c = pPaths(inst);
            Parts parts;
            parts.Add(c.paths[0], b.matRed);
            parts.Add(c.paths[1], b.matGreen);
            parts.Add(c.paths[2], b.matWhite);
            model = parts.Create(false);
            break;
        }
        case 5:
        case 6: {
            const OverlayCache& c = kind == 5 ? pNormals(inst) : pInfluences(inst);
            model = pMainCopy(inst, kind == 5 ? c.normals : c.influences,
                              kind == 5 ? b.matWhite2 : b.matFallback);
            // Set only when there is a copy, and cleared again wherever the overlay is removed.
            if (model) inst->flags |= MDL_FLAG_OVERLAY_FOLLOWS;
            break;
        }
        case 7:
        case 8:
            model = pExtentModel(a->bounds[kind - 7]);
            break;
        case 9:
            model = pLightModel(g);
            break;
        case 10:
            model = pSoundModel(a);
            break;
        default:
            break;
    }
    if (model) {
        inst->grOverlay = model;
        inst->flags |= MDL_FLAG_DIRTY;
        GrModelSetTag(model, (a->name ? FileNameToId(a->name) : 0) | kOverlayTag);
    }
    return 1;
}

// Any kind is stored, even one outside 1 to 10, for which the build then makes nothing. The old
// overlay is closed and set to null first, as the build asserts that there is none.
void MdlTexSetOverlayEffect(ModelInstance* inst, uint32_t kind) {
    if (inst->overlayKind != 0) {
        HandleCloseSafe(inst->grOverlay);
        inst->grOverlay = nullptr;
        inst->flags &= ~uint32_t(MDL_FLAG_OVERLAY_FOLLOWS);
    }
    inst->overlayKind = kind;
    // An instance not built yet gets its overlay from its build.
    if (inst->flags & MDL_FLAG_READY) MdlTexBuildOverlay(inst, kind);
}

// Takes the overlay down and builds the stored kind again, from the caches where they are still
// held.
void MdlTexRebuildOverlay(ModelInstance* inst) {
    if (inst->overlayKind == 0) return;
    HandleCloseSafe(inst->grOverlay);
    inst->grOverlay = nullptr;
    inst->flags &= ~uint32_t(MDL_FLAG_OVERLAY_FOLLOWS);
    MdlTexBuildOverlay(inst, inst->overlayKind);
}

void ModelSetOverlay(HModel model, uint32_t kind) {
    MdlTexSetOverlayEffect(MDL_RESOLVE(model), kind);
}
