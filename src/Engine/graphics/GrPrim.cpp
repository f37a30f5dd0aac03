/*
 * Computes vertex and index arrays for simple shapes and passes them to the geoset, model, texture
 * and material constructors. The shape functions fill local arrays, and the model variants wrap
 * the resulting geoset in a one-part model. Solid colours take a separate path: one compressed
 * block is encoded on the stack and reused for every mip level and cube face, and the material
 * builder sits on top of that texture. Intermediate handles are closed once the object built from
 * them exists, so a caller receives a single handle to close.
 */
#include "Engine/graphics/GrPrim.h"

#include <cmath>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/Img/ImgDxt.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

// The member order is the memory layout of the vertex format: position, normal, then one texture
// coordinate pair. Reordering would keep the size check happy and still scramble the vertices.
struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};
static_assert(sizeof(Vertex) == 32, "format 0x105 is 32 bytes a vertex");

constexpr float kPi = 3.14159265f;

HHandle MakeGeoset(const Array<Vertex>& v, const Array<uint16_t>& ix) {
    return GrGeosetCreate(v.Count(), kGrPrimFvf, v.Data(), ix.Count(), ix.Data(), 0);
}

// Wraps a geoset into a one-part model that holds the only reference to it.
HHandle MakeModel(HHandle geoset, HHandle material) {
    HHandle model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    // Closed only after the model has been created from it. The material handle belongs to the
    // caller and stays open.
    HandleClose(geoset);
    return model;
}

// Appends n + 1 points, not n: the last repeats the position of the first but carries u 1 instead
// of 0. With n = 4, u runs 0, 0.25, 0.5, 0.75, 1, and the last segment does not run the texture
// backwards.
void Rim(Array<Vertex>& v, float cx, float cy, float z, float r, uint32_t n, float nz, float vv) {
    const float step = 6.2831855f / static_cast<float>(n);
    float a = 0.0f;
    for (uint32_t k = 0; k <= n; ++k, a += step)
        v.Append(Vertex{cx + r * std::cos(a), cy + r * std::sin(a), z, 0, 0, nz,
                        static_cast<float>(k) / static_cast<float>(n), vv});
}

}  // namespace

HHandle GrBuildBoxGeoset(const Vector3* mn, const Vector3* mx) {
    // Equal bounds are allowed and give a flat box; a single swapped axis would mirror it and turn
    // the triangles inside out.
    ASSERTMSG(mn->x <= mx->x, "box min.x above max.x");
    ASSERTMSG(mn->y <= mx->y, "box min.y above max.y");
    ASSERTMSG(mn->z <= mx->z, "box min.z above max.z");
    const float cx = (mn->x + mx->x) * 0.5f, cy = (mn->y + mx->y) * 0.5f;
    const float x0 = mn->x, x1 = mx->x, y0 = mn->y, y1 = mx->y, z0 = mn->z, z1 = mx->z;
    // Corners are repeated for each face because the normals differ: five vertices for each z
    // face, centre included, and four for each side. The texture wraps round the box, with v 0 and
    // 1 at the two face centres, 0.25 and 0.75 at the edges, and u growing by a quarter per
    // corner. The last side ends at u 1 to close the wrap.
    const Vertex v[26] = {
        {cx, cy, z0, 0, 0, -1, 0, 0},         {x0, y0, z0, 0, 0, -1, 0, 0.25f},
        {x1, y0, z0, 0, 0, -1, 0.25f, 0.25f}, {x1, y1, z0, 0, 0, -1, 0.5f, 0.25f},
        {x0, y1, z0, 0, 0, -1, 0.75f, 0.25f}, {cx, cy, z1, 0, 0, 1, 0, 1},
        {x0, y0, z1, 0, 0, 1, 0, 0.75f},      {x1, y0, z1, 0, 0, 1, 0.25f, 0.75f},
        {x1, y1, z1, 0, 0, 1, 0.5f, 0.75f},   {x0, y1, z1, 0, 0, 1, 0.75f, 0.75f},
        {x0, y0, z0, 0, -1, 0, 0, 0.25f},     {x1, y0, z0, 0, -1, 0, 0.25f, 0.25f},
        {x0, y0, z1, 0, -1, 0, 0, 0.75f},     {x1, y0, z1, 0, -1, 0, 0.25f, 0.75f},
        {x1, y0, z0, 1, 0, 0, 0.25f, 0.25f},  {x1, y1, z0, 1, 0, 0, 0.5f, 0.25f},
        {x1, y0, z1, 1, 0, 0, 0.25f, 0.75f},  {x1, y1, z1, 1, 0, 0, 0.5f, 0.75f},
        {x1, y1, z0, 0, 1, 0, 0.5f, 0.25f},   {x0, y1, z0, 0, 1, 0, 0.75f, 0.25f},
        {x1, y1, z1, 0, 1, 0, 0.5f, 0.75f},   {x0, y1, z1, 0, 1, 0, 0.75f, 0.75f},
        {x0, y1, z0, -1, 0, 0, 0.75f, 0.25f}, {x0, y0, z0, -1, 0, 0, 1, 0.25f},
        {x0, y1, z1, -1, 0, 0, 0.75f, 0.75f}, {x0, y0, z1, -1, 0, 0, 1, 0.75f},
    };
    // Four triangles fan out from each z face centre and two cover each side. Every triangle is
    // ordered so that the cross product of its edges points outwards, like its vertex normals.
    static const uint16_t kIndices[48] = {0,  2,  1,  0,  3,  2,  0,  4,  3,  0,  1,  4,
                                          5,  6,  7,  5,  7,  8,  5,  8,  9,  5,  9,  6,
                                          10, 11, 12, 12, 11, 13, 14, 15, 16, 16, 15, 17,
                                          18, 19, 20, 20, 19, 21, 22, 23, 24, 24, 23, 25};
    return GrGeosetCreate(26, kGrPrimFvf, v, 48, kIndices, 0);
}

HHandle GrBuildCylinderGeoset(const float* centre, const float z[2], float r, uint32_t n) {
    ASSERTMSG(n >= 3, "cylinder of fewer than 3 segments");
    const float cx = centre[0], cy = centre[1];
    // The angle at which the rim is seen from the middle of the cylinder sets v, as latitude does
    // on a sphere. Height 2 and radius 1 give a quarter of pi, so the rims lie at v 0.75 and 0.25,
    // and the cap centres at 1 and 0.
    const float theta = std::atan2(std::fabs(z[1] - z[0]) * 0.5f, r);
    const float vTop = 0.5f + theta / kPi, vBottom = 0.5f - theta / kPi;
    Array<Vertex> v;
    // Vertex order, which the index arithmetic below relies on: top centre 0, top rim 1 to n + 1,
    // bottom centre n + 2, bottom rim n + 3 to 2n + 3, then top and bottom pairs for the side from
    // 2n + 4.
    v.Append(Vertex{cx, cy, z[1], 0, 0, 1, 0.5f, 1});
    Rim(v, cx, cy, z[1], r, n, 1, vTop);
    v.Append(Vertex{cx, cy, z[0], 0, 0, -1, 0.5f, 0});
    Rim(v, cx, cy, z[0], r, n, -1, vBottom);
    const float step = 6.2831855f / static_cast<float>(n);
    float a = 0.0f;
    for (uint32_t k = 0; k <= n; ++k, a += step) {
        const float c = std::cos(a), s = std::sin(a), u = float(k) / float(n);
        // The side repeats the rim positions with radial normals, so the edge between side and cap
        // is shaded sharp.
        v.Append(Vertex{cx + r * c, cy + r * s, z[1], c, s, 0, u, vTop});
        v.Append(Vertex{cx + r * c, cy + r * s, z[0], c, s, 0, u, vBottom});
    }
    Array<uint16_t> ix;
    auto tri = [&](uint32_t a0, uint32_t a1, uint32_t a2) {
        // Indices are stored in 16 bits and the highest is 4n + 5, so n may be at most 16382.
        ix.Append(uint16_t(a0));
        ix.Append(uint16_t(a1));
        ix.Append(uint16_t(a2));
    };
    const uint32_t B = n + 2;
    for (uint32_t k = 0; k < n; ++k) {
        // For n = 3 the side pairs start at 10, 12 and 14, and the last triangle ends at vertex
        // 17, the final one.
        const uint32_t s0 = 2 * n + 4 + 2 * k, s1 = s0 + 2;
        tri(0, 1 + k, 2 + k);
        // The bottom fan runs the other way round from the top one, so that it faces down.
        tri(B, n + 4 + k, n + 3 + k);
        tri(s0, s0 + 1, s1);
        tri(s1, s0 + 1, s1 + 1);
    }
    return MakeGeoset(v, ix);
}

HHandle GrBuildCylinderModel(const float* centre, const float z[2], float radius, uint32_t segments,
                             HHandle material) {
    return MakeModel(GrBuildCylinderGeoset(centre, z, radius, segments), material);
}

HHandle GrBuildDiscModel(const Vector3* centre, uint32_t n, float r, uint32_t uvMode,
                         HHandle material) {
    ASSERTMSG(n >= 3, "disc of fewer than 3 segments");
    ASSERTMSG(GrMaterialResolve(material) != nullptr, "disc material does not resolve");
    Array<Vertex> v;
    v.Append(Vertex{centre->x, centre->y, centre->z, 0, 0, -1, uvMode == 1 ? 0.5f : 0.0f,
                    uvMode == 1 ? 0.5f : 0.0f});
    const float step = 6.2831855f / static_cast<float>(n);
    float a = 0.0f;
    for (uint32_t i = 1; i <= n; ++i, a += step) {
        const float c = std::cos(a), s = std::sin(a);
        // Mode 1 puts angle 0 at (1, 0.5) and a quarter turn at (0.5, 0), so v falls as y rises.
        // Other modes use the plain cosine and sine, with the centre at (0, 0).
        const float u = uvMode == 1 ? (c + 1) * 0.5f : c, w = uvMode == 1 ? 0.5f - s * 0.5f : s;
        v.Append(Vertex{centre->x + r * c, centre->y + r * s, centre->z, 0, 0, -1, u, w});
    }
    Array<uint16_t> ix;
    for (uint32_t i = 1; i <= n; ++i) {
        ix.Append(0);
        // The modulo joins the last rim point to the first: for n = 16, i = 16 gives 1. No
        // repeated seam vertex is needed, since the texture coordinates also return to their start
        // after a full turn.
        ix.Append(uint16_t(i % n + 1));
        ix.Append(uint16_t(i));
    }
    return MakeModel(MakeGeoset(v, ix), material);
}

HHandle GrBuildRectGeoset(const float rect[4], uint32_t uvLayout, float z) {
    // (u, v) per corner: left-top, left-bottom, right-top, right-bottom.
    static const float kCentred[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    // Here v is 1 on the top edge and 0 on the bottom; the centred layout runs the opposite way,
    // from -1 at the top to 1 at the bottom.
    static const float kUnit[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    const float(*uv)[2] = uvLayout == 1 ? kUnit : kCentred;
    const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
    const Vertex v[4] = {{l, t, z, 0, 0, -1, uv[0][0], uv[0][1]},
                         {l, b, z, 0, 0, -1, uv[1][0], uv[1][1]},
                         {r, t, z, 0, 0, -1, uv[2][0], uv[2][1]},
                         {r, b, z, 0, 0, -1, uv[3][0], uv[3][1]}};
    // With left below right and top below bottom in value, both triangles face -z, as the normals
    // do.
    static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
    return GrGeosetCreate(4, kGrPrimFvf, v, 6, kIndices, 0);
}

HGrGeoset GrGeosetCreateRect(const float rect[4], uint32_t uvLayout, float z) {
    return GrBuildRectGeoset(rect, uvLayout, z);
}

HHandle GrBuildRectModel(const float rect[4], uint32_t uvLayout, float z, HHandle material) {
    return MakeModel(GrBuildRectGeoset(rect, uvLayout, z), material);
}

// ---- Solid colours ------------------------------------------------------------------

uint32_t GrBuildSolidBlock(const uint8_t color[4], uint8_t block[16]) {
    const uint32_t alpha = color[3];
    // Packs B, G, R into 0xFFRRGGBB, so the bytes {0, 0, 255} become 0xFFFF0000. Alpha is forced
    // to full here because it is encoded separately.
    const uint32_t argb =
        uint32_t(color[0]) | uint32_t(color[1]) << 8 | uint32_t(color[2]) << 16 | 0xFF000000u;
    uint32_t words[2];
    // Both DXT1 cases fill only the first 8 bytes and leave the other 8 as they were, so the
    // returned format decides how much of the block may be read.
    if (alpha == 0) {
        // Both end colours 0xFFFF and every index 3: transparent black.
        for (int i = 0; i < 8; ++i) block[i] = 0xFF;
        return IMG_FORMAT_DXT1;
    }
    if (alpha == 255) {
        ImgDxtEncodeSolidBlock(words, argb, 0);
        ByteStore32(block, words[0]);
        ByteStore32(block + 4, words[1]);
        return IMG_FORMAT_DXT1;
    }
    // In DXT5 the alpha half comes first. It has to be stored before the colour encoder runs,
    // since both write to the same two words.
    ImgDxtSolidAlphaBlock(words, alpha);
    ByteStore32(block, words[0]);
    ByteStore32(block + 4, words[1]);
    ImgDxtEncodeSolidBlock(words, argb, 0);
    ByteStore32(block + 8, words[0]);
    ByteStore32(block + 12, words[1]);
    return IMG_FORMAT_DXT5;
}

HHandle GrTextureCreateSolidColor(const uint8_t color[4], uint32_t flags) {
    uint8_t block[16];
    const uint32_t format = GrBuildSolidBlock(color, block);
    // Levels of 4x4, 2x2 and 1x1 texels each occupy one whole compressed block, so the same block
    // serves all three.
    const void* levels[4] = {block, block, block, nullptr};
    const uint32_t size[2] = {4, 4};
    // The block is ours and temporary: it is never handed over (flag bit 0).
    return GrTextureCreate(levels, format, size, 3, flags & ~1u);
}

HHandle GrTextureCreateSolidColorDefault(const uint8_t color[4]) {
    return GrTextureCreateSolidColor(color, 0);
}

HHandle GrTextureCubeCreateSolidColor(const uint8_t color[4], uint32_t flags) {
    uint8_t block[16];
    const uint32_t format = GrBuildSolidBlock(color, block);
    const void* levels[4] = {block, block, block, nullptr};
    // All six faces point at the same level list, so the cube shows one colour in every direction.
    const void* faces[6] = {levels, levels, levels, levels, levels, levels};
    const uint32_t size[2] = {4, 4};
    return GrTextureCubeCreate(faces, format, size, 3, flags & ~1u);
}

HHandle GrMatCreateSolidColor(const uint8_t color[4], uint32_t materialFlags,
                              uint32_t textureFlags) {
    HHandle texture = GrTextureCreateSolidColor(color, textureFlags);
    const uint32_t op = color[3] < 255 ? 7 : 0;
    HHandle m = GrMatCreate(1, &texture, &op, nullptr, nullptr, nullptr, materialFlags, 0);
    // The material has been built from the texture by now, so only the local reference is given
    // up.
    HandleClose(texture);
    return m;
}

HHandle GrMatCreateSolidColorPlain(const uint8_t color[4]) {
    return GrMatCreateSolidColor(color, 0, 0);
}
