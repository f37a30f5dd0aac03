/*
 * Fills small vertex and index arrays on the stack and hands them to one shared finishing step,
 * which makes the geoset and the model and closes the handles the builder no longer needs.
 * Builders that draw a named texture first ask for a material, whose texture comes from a
 * process-wide cache searched by name. The cache keeps its handles open until it is flushed, so a
 * texture found there is on loan. When that material is missing, the builder returns null before
 * it creates a geoset.
 */
#include "Engine/frame/FrModel.h"

#include <cmath>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

// The name is a heap copy owned by the entry and the texture is the cache's own open handle;
// FrModelFlushTextures releases both together.
struct TextureEntry {
    char16_t* name;
    HFrTexture texture;
};

struct ModelState {
    Array<TextureEntry> textures{ArrayStep{8}};
};

// The state is built on the first call, so the order of static initialisation between source files
// does not matter.
ModelState& pState() {
    static ModelState s;
    return s;
}

// The geoset reads these fields as a run of floats starting at x, so their order and the lack of
// padding must keep matching FR_MODEL_VERTEX_FORMAT.
struct Vertex {
    float x, y, z, u, v;
};

// Geoset, model, tag, layer and world transform; releases the geoset and,
// when the builder made it, the material.
HFrModel pFinish(uint32_t vertexCount, const Vertex* vertices, uint32_t indexCount,
                 const uint16_t* indices, HFrMaterial material, bool ownMaterial) {
    HFrGeoset geoset =
        GrGeosetCreate(vertexCount, FR_MODEL_VERTEX_FORMAT, &vertices[0].x, indexCount, indices, 0);
    ASSERTMSG(geoset != nullptr, "Frame model: no geoset");
    HFrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    ASSERTMSG(model != nullptr, "Frame model: the model could not be created");
    GrModelSetTag(model, FR_MODEL_TAG);
    GrModelSetLayer(model, FR_MODEL_LAYER);
    // The world transform is identity: stored from a pushed identity top.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(model, 0);
    // The pop has to come after the model has stored its transform from the stack top; it also
    // gives the caller back the world transform it had.
    GrTransPop(GR_STACK_WORLD, 1);
    // Closing gives up the builder's handle and relies on the model holding its own reference. The
    // material given to FrModelQuad stays open because its caller still owns it.
    HandleClose(geoset);
    if (ownMaterial) HandleClose(material);
    return model;
}

// Searches the entries in order and loads the file on a miss. A failed load is not stored, so the
// next request for that name tries the file and logs again. The returned handle belongs to the
// cache, and callers must not close it.
HFrTexture pCachedTexture(const char16_t* name) {
    ModelState& s = pState();
    for (const TextureEntry& e : s.textures) {
        if (StrCmpIW(e.name, name) == 0) return e.texture;
    }
    HFrTexture texture = GrTextureCreateFromFile(name, 48);
    if (!texture) {
        LogPrintfW(2, u"Frame: cannot load texture \"%s\"", name);
        return nullptr;
    }
    s.textures.Append(TextureEntry{StrDupW(name), texture});
    return texture;
}

// One axis of the nine-part border: positions and texture coordinates of the
// four grid lines. a0 and a1 are the rectangle's edges, lo and hi the border
// widths at them, size the texture side.
void pBorderAxis(float a0, float a1, float lo, float hi, float size, float pos[4], float tex[4]) {
    // Half a texel, so that the outer coordinates fall on the centres of the edge texels: a size
    // of 64 gives 0.0078125.
    float h = 0.5f / size;
    pos[0] = a0;
    pos[3] = a1;
    tex[0] = h;
    tex[3] = 1 - h;
    // A rectangle too small for both borders is split in proportion to them and the middle part
    // gets zero width. With edges 0 and 12, borders 10 and 20 and size 64, both inner lines sit at
    // 4, and the texture coordinates 0.0625 and 0.875 crop the borders instead of squeezing them.
    if (std::fabs(a1 - a0) < lo + hi) {
        float mid = (lo + hi) > 0 ? a0 + (a1 - a0) * lo / (lo + hi) : a0;
        pos[1] = pos[2] = mid;
        tex[1] = std::fabs(mid - a0) / size;
        tex[2] = 1 - std::fabs(a1 - mid) / size;
        return;
    }
    // The borders go inward whichever way the axis runs: with borders 10 and 20, edges 0 and 100
    // give 10 and 80, while edges 100 and 0 give 90 and 20.
    pos[1] = a0 <= a1 ? a0 + lo : a0 - lo;
    pos[2] = a0 <= a1 ? a1 - hi : a1 + hi;
    // Maps 0..1 onto h..1-h so the inner lines agree with the inset outer ones; a border of 10 on
    // a 64 texture gives about 0.162.
    tex[1] = (lo / size) * (1 - 2 * h) + h;
    tex[2] = (1 - hi / size) * (1 - 2 * h) + h;
}

}  // namespace

HFrModel FrModelQuad(const float rect[4], const float uvMin[2], const float uvMax[2],
                     HFrMaterial material) {
    // The y0 corners take uvMax[1] because v runs against y. The vertices go row by row, so the
    // two triangles share the diagonal from 1 to 2.
    const Vertex v[4] = {{rect[0], rect[1], 0, uvMin[0], uvMax[1]},
                         {rect[2], rect[1], 0, uvMax[0], uvMax[1]},
                         {rect[0], rect[3], 0, uvMin[0], uvMin[1]},
                         {rect[2], rect[3], 0, uvMax[0], uvMin[1]}};
    static const uint16_t idx[6] = {0, 2, 1, 1, 2, 3};
    return pFinish(4, v, 6, idx, material, false);
}

HFrMaterial FrModelTextureMaterial(const char16_t* name, uint32_t stageOp, uint32_t stageArg) {
    HFrTexture texture = pCachedTexture(name);
    if (!texture) return nullptr;
    // Without bit 0x100000 the argument gains 0x12, so 0x40 becomes 0x52; with the bit set it
    // passes unchanged.
    if (!(stageArg & 0x100000)) stageArg |= 0x12;
    return GrMatCreate(1, &texture, &stageOp, &stageArg, nullptr, nullptr, 0x3E0,
                       stageOp < 13 ? 0 : 12);
}

HFrModel FrModelTexture(const float rect[4], const char16_t* name, const uint32_t texSize[2],
                        const uint32_t texelOrigin[2], const uint32_t texelSize[2],
                        uint32_t stageOp, uint32_t stageArg) {
    HFrMaterial material = FrModelTextureMaterial(name, stageOp, stageArg);
    if (!material) return nullptr;
    float w = static_cast<float>(texSize[0]), h = static_cast<float>(texSize[1]);
    // The half-texel inset keeps filtering from reaching neighbours in a shared texture: origin 16
    // and size 32 in a width of 64 give 16.5/64 and 47.5/64.
    float uL = (texelOrigin[0] + 0.5f) / w, uR = (texelOrigin[0] + texelSize[0] - 0.5f) / w;
    float vT = (texelOrigin[1] + 0.5f) / h, vB = (texelOrigin[1] + texelSize[1] - 0.5f) / h;
    const Vertex v[4] = {{rect[0], rect[1], 0, uL, vB},
                         {rect[2], rect[1], 0, uR, vB},
                         {rect[2], rect[3], 0, uR, vT},
                         {rect[0], rect[3], 0, uL, vT}};
    static const uint16_t idx[6] = {0, 2, 1, 0, 3, 2};
    return pFinish(4, v, 6, idx, material, true);
}

HFrModel FrModelBorder(const float rect[4], const float border[4], const char16_t* name,
                       const uint32_t texSize[2], uint32_t stageOp, uint32_t stageArg) {
    HFrMaterial material = FrModelTextureMaterial(name, stageOp, stageArg);
    if (!material) return nullptr;
    float xs[4], us[4], ys[4], ts[4];
    pBorderAxis(rect[0], rect[2], border[0], border[2], static_cast<float>(texSize[0]), xs, us);
    pBorderAxis(rect[1], rect[3], border[1], border[3], static_cast<float>(texSize[1]), ys, ts);
    Vertex v[16];
    for (uint32_t row = 0; row < 4; ++row) {
        for (uint32_t col = 0; col < 4; ++col) {
            // The y0 edge takes the larger v (toward the texture's last row).
            v[row * 4 + col] = Vertex{xs[col], ys[row], 0, us[col], 1 - ts[row]};
        }
    }
    uint16_t idx[54];
    uint32_t n = 0;
    for (uint16_t row = 0; row < 3; ++row) {
        for (uint16_t col = 0; col < 3; ++col) {
            // The index of the cell's corner at the lower row and column. Row 1, column 2 gives 6,
            // hence triangles 6, 10, 7 and 7, 10, 11; nine cells of six fill the 54 indices.
            uint16_t a = static_cast<uint16_t>(row * 4 + col);
            const uint16_t quad[6] = {a,
                                      static_cast<uint16_t>(a + 4),
                                      static_cast<uint16_t>(a + 1),
                                      static_cast<uint16_t>(a + 1),
                                      static_cast<uint16_t>(a + 4),
                                      static_cast<uint16_t>(a + 5)};
            for (uint16_t q : quad) idx[n++] = q;
        }
    }
    return pFinish(16, v, 54, idx, material, true);
}

HFrModel FrModelOutline(const float rect[4], const uint32_t* colour, uint32_t pattern) {
    ASSERT(colour != nullptr);
    const uint32_t size[2] = {32, 32};
    HFrTexture texture = GrTextureCreateEmpty(IMG_FORMAT_ARGB8888, size, 1, GR_TEX_LEVEL_COUNT);
    ASSERTMSG(texture != nullptr, "Frame model: no pattern texture");
    Array<uint32_t> pixels;
    pixels.GrowCount(32 * 32, true);
    for (uint32_t y = 0; y < 32; ++y) {
        // Bit x of the pattern decides column x in each row alike, so 0x0000FFFF colours columns 0
        // to 15 and leaves the others at 0.
        for (uint32_t x = 0; x < 32; ++x) pixels[y * 32 + x] = (pattern >> x) & 1 ? *colour : 0;
    }
    // Written as a one-level source copied over the whole texture.
    const uint8_t* table[2] = {reinterpret_cast<const uint8_t*>(pixels.Data()), nullptr};
    HFrTexture source = GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, 0);
    const uint32_t at[2] = {0, 0};
    GrTextureCopy(texture, source, at, 0);
    HandleClose(source);
    uint32_t op = 7, arg = 0x400312;
    HFrMaterial material = GrMatCreate(1, &texture, &op, &arg, nullptr, nullptr, 0x3E0, 0);
    HandleClose(texture);
    float x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    // The texture spans 32 units of length, one pattern bit per unit; an edge 96 long runs u from
    // 0 to 3. Edges have their own vertices so that each starts again at u 0.
    float w = std::fabs(x1 - x0) / 32, h = std::fabs(y1 - y0) / 32;
    const Vertex v[8] = {{x0, y0, 0, 0, 0.5f}, {x1, y0, 0, w, 0.5f},   // bottom
                         {x1, y0, 0, 0, 0.5f}, {x1, y1, 0, h, 0.5f},   // right
                         {x1, y1, 0, 0, 0.5f}, {x0, y1, 0, w, 0.5f},   // top
                         {x0, y1, 0, 0, 0.5f}, {x0, y0, 0, h, 0.5f}};  // left
    // Each triple repeats its last vertex, so an edge is a triangle without area, such as 0, 1, 1.
    static const uint16_t idx[12] = {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7};
    return pFinish(8, v, 12, idx, material, true);
}

HFrTexture FrModelSolidTexture(const uint32_t size[2], const uint8_t bgra[4], uint32_t flags) {
    // For example, the bytes 10 20 30 FF load as 0xFF302010.
    const uint32_t pixel = ByteLoad32(bgra);  // B, G, R, A in memory is ARGB 8888
    Array<uint32_t> pixels;
    for (uint32_t i = 0; i < size[0] * size[1]; ++i) pixels.Append(pixel);
    uint8_t* table[2] = {reinterpret_cast<uint8_t*>(pixels.Data()), nullptr};
    return GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, flags);
}

void FrModelFlushTextures() {
    // Handles and names are released before the array goes, since it is the cache's record of
    // them.
    ModelState& s = pState();
    for (TextureEntry& e : s.textures) {
        HandleClose(e.texture);
        MemFree(e.name);
    }
    s.textures.Free();
}

uint32_t FrModelTextureCount() { return pState().textures.Count(); }
