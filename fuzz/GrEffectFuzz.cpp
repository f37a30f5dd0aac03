// Effect creation from model-file-shaped records: the first byte picks the
// effect (cloth, cloud, lightning, streak), the rest are the record's values
// in the order the model builder passes them (bytes past the end read as
// 0). Each record must give an effect or a refusal; an accepted effect is
// then updated a few times and drawn into buffers of the sizes it reports.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Random.h"
#include "Engine/graphics/GrCloth.h"
#include "Engine/graphics/GrCloud.h"
#include "Engine/graphics/GrLightning.h"
#include "Engine/graphics/GrMatrix.h"
#include "Engine/graphics/GrStreak.h"

namespace {

// Reinterprets the four bytes as a float without any filter, so NaN, infinities, denormals and
// negative values all reach the effects. 0x7F800000 in the input, for example, arrives as positive
// infinity.
float F32(ByteReader& r) {
    uint32_t b = r.U32();
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// A small time step from one byte: 0 to 0.255 s.
float Seconds(ByteReader& r) { return static_cast<float>(r.U8()) / 1000.0f; }

// The scene the effects are drawn in. The palette has 256 entries because bone numbers are read
// from one byte, so even bone 255 has a transform.
struct Draw {
    GrTransform palette[256];
    GrCamera camera;
    Draw() {
        for (GrTransform& t : palette) GrMatrixIdentity(&t);
        GrMatrixIdentity(&camera.view);
        camera.view.rows[2][3] = 10;
    }
};

// Draws into buffers sized from the geometry's own counts and vertex format, so a count that is
// too low shows up as a write past the heap block. The extra element keeps data() usable at a
// count of zero, and size_t keeps the product from wrapping at 32 bits.
void Output(GrGeometryBase* g, Draw& d, uint32_t drawFlags) {
    uint32_t nv = g->GetVertexCount(), ni = g->GetIndexCount();
    std::vector<uint8_t> vertices(size_t{nv} * GrFvfGetStride(g->GetFvf()) + 1);
    std::vector<uint16_t> indices(size_t{ni} + 1);
    uint32_t pre = 0;
    g->OutputVertices(nv, vertices.data(), g->GetFvf(), ni, indices.data(), d.palette, &d.camera,
                      &pre, drawFlags);
}

void Cloth(ByteReader& r, Draw& d) {
    uint32_t sets = r.U8();
    uint32_t vertexCount = r.U8();
    uint32_t indexCount = r.U16() & 0x1FF;
    uint32_t pinned = r.U8();
    uint32_t flags = r.U8();
    uint32_t counts = r.U8() & 7;
    // Three position floats per vertex plus two per coordinate set: 10 vertices with 2 sets need
    // 10 * 7 + 1 = 71. Above 4 sets only the positions are sized, while the raw set count still
    // goes to the create call.
    std::vector<float> vertices(size_t{vertexCount} * (3 + 2 * (sets <= 4 ? sets : 0)) + 1);
    // The fill loops cover the spare element too, so it also consumes input. Changing a buffer's
    // padding shifts the meaning of every later byte in saved inputs.
    for (float& f : vertices) f = F32(r);
    std::vector<uint16_t> indices(indexCount + 1);
    // Indices are not reduced to the vertex count, so out-of-range ones get to the create call.
    for (uint16_t& i : indices) i = r.U8();
    std::vector<uint32_t> bones(vertexCount + 1), countArray(counts + 1);
    for (uint32_t& b : bones) b = r.U8();
    for (uint32_t& c : countArray) c = r.U8();
    HGrCloth c = GrClothCreate(sets, vertexCount, vertices.data(), indexCount, indices.data(),
                               pinned, bones.data(), counts, countArray.data(), 0, nullptr, flags);
    if (!c) return;
    uint32_t constraints = r.U8();
    std::vector<uint16_t> pairs(2 * constraints + 1);
    std::vector<float> lengths(constraints + 1);
    for (uint16_t& p : pairs) p = r.U8();
    for (float& l : lengths) l = F32(r);
    GrClothSetConstraints(c, r.U8() & 1, constraints, pairs.data(), lengths.data());
    uint32_t coarse = r.U8();
    // Vertices beyond the coarse level, clamped so the unsigned difference cannot wrap: 10
    // vertices with coarse 4 give 6, hence 19 weights and corners, while coarse 12 gives 0.
    uint32_t n = coarse < vertexCount ? vertexCount - coarse : 0;
    std::vector<float> weights(3 * n + 1);
    std::vector<uint16_t> corners(3 * n + 1);
    for (float& w : weights) w = static_cast<float>(r.U8()) / 255.0f;
    for (uint16_t& k : corners) k = r.U8();
    GrClothSetCoarseLevel(c, coarse, 0, nullptr, weights.data(), corners.data());
    std::vector<float> skin(vertexCount + 1, 0.5f);
    // The count is that of the vertices that are not pinned: 12 vertices with 5 pinned give 7, and
    // 20 pinned give 0. The array holds an entry for every vertex, so it covers any such count.
    GrClothSetSkinWeights(c, vertexCount - (pinned < vertexCount ? pinned : vertexCount),
                          skin.data());
    for (uint32_t k = r.U8() & 3; k > 0; --k) {
        uint32_t kind = r.U8(), bone = r.U8();
        // Braced initializers are evaluated left to right, which fixes the order in which the
        // floats leave the stream.
        float offset[3] = {F32(r), F32(r), F32(r)}, axis[3] = {F32(r), F32(r), F32(r)};
        GrClothAddCollider(c, kind, bone, offset, axis, F32(r));
    }
    // Both 256 values match the length of the palette in Draw and must change with it.
    GrClothPose pose = {1, 256, d.palette, 256, d.palette};
    const float accel[3] = {0, 0, -980};
    for (uint32_t k = 0; k < 3; ++k) {
        GrClothSelectLevel(c, r.U8());
        // The mask and the added one keep this argument between 1 and 8, never zero.
        GrClothUpdate(c, 1 + (r.U8() & 7), Seconds(r), &pose, accel, 1.0f);
    }
    Output(GrClothResolve(c), d, 0);
    HandleClose(c);
}

void Cloud(ByteReader& r, Draw& d) {
    uint32_t bone = r.U8();
    float force[3] = {F32(r), F32(r), F32(r)}, accel[3] = {F32(r), F32(r), F32(r)};
    float size = F32(r), drag = F32(r);
    float life[2] = {F32(r), F32(r)};
    uint32_t flags = r.U8();
    HGrCloud c = GrCloudCreate(bone, force, size, accel, drag, life, 0, nullptr, flags);
    if (!c) return;
    // One key count serves the size keys and the color keys, which also share the times array.
    // Colors take four bytes per key.
    uint32_t keys = r.U8() & 7;
    std::vector<float> times(keys + 1), sizes(keys + 1);
    std::vector<uint8_t> colors(4 * keys + 4);
    for (float& t : times) t = F32(r);
    for (float& s : sizes) s = F32(r);
    for (uint8_t& b : colors) b = r.U8();
    GrCloudSetSizeKeys(c, keys, times.data(), sizes.data());
    uint32_t planes = r.U8() & 3;
    std::vector<float> plane(4 * planes + 1), damping(planes + 1);
    std::vector<uint32_t> modes(planes + 1);
    for (float& p : plane) p = F32(r);
    for (uint32_t& m : modes) m = r.U8();
    for (float& x : damping) x = F32(r);
    GrCloudSetPlanes(c, planes, plane.data(), modes.data(), damping.data());
    GrCloudSetFlipbook(c, r.U8(), r.U8(), r.U8(), r.U16(), F32(r));
    GrCloudSetColorKeys(c, keys, times.data(), colors.data());
    for (uint32_t k = r.U8() & 3; k > 0; --k) {
        uint32_t kind = r.U8();
        float interval = F32(r);
        float offset[2] = {F32(r), F32(r)}, velocity[3] = {F32(r), F32(r), F32(r)};
        float speed[2] = {F32(r), F32(r)}, radial[2] = {F32(r), F32(r)};
        float random[2] = {F32(r), F32(r)}, mass[2] = {F32(r), F32(r)};
        GrCloudAddEmitter(c, kind, interval, offset, velocity, speed, radial, random, mass);
    }
    // The count passed to the update below is this array's length; at most three emitters are
    // added above.
    const uint32_t on[4] = {1, 1, 1, 1};
    for (uint32_t k = 0; k < 3; ++k) GrCloudUpdate(c, nullptr, Seconds(r), 4, on);
    Output(GrCloudResolve(c), d, 0xE0000 | 0x2000);
    GrCloudStop(c);
    HandleClose(c);
}

void Lightning(ByteReader& r, Draw& d) {
    uint32_t bone = r.U8();
    float life[2] = {F32(r), F32(r)};
    float shapeRate = F32(r);
    // Creation sees the full 16-bit range, up to 65535, but only bolts of at most 255 segments go
    // on to be updated and drawn.
    uint32_t segments = r.U16();
    float scroll = F32(r), length = F32(r), width = F32(r), amplitude = F32(r);
    uint32_t flags = r.U8();
    HGrLightning l =
        GrLightningCreate(bone, life, shapeRate, segments, scroll, length, width, amplitude, flags);
    if (!l) return;
    // Up to 63 targets and then up to 7 sources are added, both before the first update.
    for (uint32_t k = r.U8() & 63; k > 0; --k) {
        uint32_t spread = r.U8();
        float range[2] = {F32(r), F32(r)}, p[3] = {F32(r), F32(r), F32(r)};
        GrLightningAddTarget(l, spread, range, p);
    }
    for (uint32_t k = r.U8() & 7; k > 0; --k) {
        uint32_t spread = r.U8();
        float period = F32(r);
        float range[2] = {F32(r), F32(r)}, p[3] = {F32(r), F32(r), F32(r)};
        GrLightningAddSource(l, spread, period, range, p, r.U32());
    }
    uint32_t keys = r.U8() & 7;
    std::vector<float> times(keys + 1);
    std::vector<uint8_t> colors(4 * keys + 4);
    for (float& t : times) t = F32(r);
    for (uint8_t& b : colors) b = r.U8();
    GrLightningSetColorKeys(l, keys, times.data(), colors.data());
    // Long bolts of many segments stay within memory for a few updates.
    if (segments <= 255) {
        for (uint32_t k = 0; k < 3; ++k) GrLightningUpdate(l, r.U32(), Seconds(r), r.U32());
        Output(GrLightningResolve(l), d, 0x2000);
    }
    HandleClose(l);
}

void Streak(ByteReader& r, Draw& d) {
    HGrStreak s = GrStreakCreate(r.U8());
    uint32_t trails = r.U8() & 3;
    for (uint32_t k = 0; k < trails; ++k) {
        uint32_t flags = r.U8();
        float duration = F32(r), interval = F32(r), uScale = F32(r);
        GrStreakAddTrail(s, flags, duration, interval, uScale);
        uint32_t color = r.U32();
        // Takes k as the index of the trail just added; the result of the add is not looked at.
        GrStreakSetTrailColor(s, k, &color);
    }
    for (uint32_t k = 0; k < 6; ++k) {
        float a[3] = {F32(r), F32(r), F32(r)}, b[3] = {F32(r), F32(r), F32(r)};
        const float v[3] = {0, 0, 1};
        // The index runs from 0 to 3 whatever was added, so updates also name absent trails: with
        // two trails, 2 and 3 do not exist.
        GrStreakUpdateTrail(s, r.U8() & 3, Seconds(r), a, v, b, v);
    }
    GrStreakUpdateBounds(s);
    Output(GrStreakResolve(s), d, 0x2000);
    HandleClose(s);
}

}  // namespace

// Runs one effect per input. An empty input reads as zeros and takes the cloth path, and since
// each loop count comes from a masked or narrow read, every run is bounded without a size limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once and kept for the life of the process, so the palette is not set up again for each
    // input.
    static Draw* draw = new Draw();
    ByteReader r(data, size);
    // Reseeding on every call keeps a run from depending on the inputs before it, so a failing
    // input can be replayed alone.
    RandomRand15Seed(1);
    // Only the low two bits choose: a first byte of 5 gives 1, the cloud.
    switch (r.U8() & 3) {
        case 0:
            Cloth(r, *draw);
            break;
        case 1:
            Cloud(r, *draw);
            break;
        case 2:
            Lightning(r, *draw);
            break;
        default:
            Streak(r, *draw);
            break;
    }
    return 0;
}
