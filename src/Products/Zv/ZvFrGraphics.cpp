#include "Products/Zv/ZvFrGraphics.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrFont.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/GrTrans.h"

namespace {

// Position and one texture coordinate set: x, y, z, u, v.
constexpr GrFvfCode kFrameVertexFormat = 257;

HFrGeoset pGeosetCreate(uint32_t vertexCount, const float* vertices, uint32_t indexCount,
                        const uint16_t* indices, uint32_t flags) {
    return GrGeosetCreate(vertexCount, kFrameVertexFormat, vertices, indexCount, indices, flags);
}
HFrModel pModelCreate(HFrGeoset geoset, HFrMaterial material) {
    return GrModelCreate(1, &geoset, &material, nullptr, nullptr);
}

HFrTexture pTextureFromFile(const char16_t* name, uint32_t flags) {
    return GrTextureCreateFromFile(name, flags);
}
HFrTexture pTextureCreate(uint32_t format, const uint32_t size[2], uint32_t levels,
                          uint32_t flags) {
    // A given level count is announced by its flag.
    return GrTextureCreateEmpty(format, size, levels, levels ? flags | GR_TEX_LEVEL_COUNT : flags);
}
HFrTexture pTextureSolid(const uint32_t size[2], const uint8_t bgra[4], uint32_t flags) {
    uint32_t pixel = ByteLoad32(bgra);  // B, G, R, A in memory is ARGB 8888
    Array<uint32_t> pixels;
    for (uint32_t i = 0; i < size[0] * size[1]; ++i) pixels.Append(pixel);
    uint8_t* table[2] = {reinterpret_cast<uint8_t*>(pixels.Data()), nullptr};
    return GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, flags);
}
// The whole first level from 32-bit pixels: a one-level copy source copied over it.
void pTextureWritePixels(HFrTexture texture, const uint32_t* pixels) {
    uint32_t size[2] = {}, levels = 0, flags = 0;
    DdiTextureGetDesc(GrTextureGetId(texture), size, &levels, &flags);
    if (size[0] == 0 || size[1] == 0) return;
    const uint8_t* table[2] = {reinterpret_cast<const uint8_t*>(pixels), nullptr};
    HGrTexture source = GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, 0);
    const uint32_t at[2] = {0, 0};
    GrTextureCopy(texture, source, at, 0);
    HandleClose(source);
}
void pTextureCopyRect(HFrTexture destination, const uint32_t point[2], HFrTexture source,
                      const uint32_t sourceRect[4], uint32_t word, uint32_t flag) {
    GrTextureCopyRect(destination, source, point, sourceRect, word, flag);
}
void pTextureCopy(HFrTexture destination, HFrTexture source, uint32_t blend) {
    const uint32_t at[2] = {0, 0};
    GrTextureCopy(destination, source, at, blend);
}

HFrMaterial pMaterialCreate(uint32_t count, const HFrTexture* textures, const uint32_t* ops,
                            const uint32_t* args, uint32_t flags, uint32_t blend) {
    return GrMatCreate(count, textures, ops, args, nullptr, nullptr, flags, blend);
}

}  // namespace

FrGraphics ZvFrGraphicsTable() {
    FrGraphics g{};
    g.geosetCreate = pGeosetCreate;
    g.modelCreate = pModelCreate;
    g.textureCreateFromFile = pTextureFromFile;
    g.textureCreate = pTextureCreate;
    g.textureWritePixels = pTextureWritePixels;
    g.textureCopyRect = pTextureCopyRect;
    g.textureCopy = pTextureCopy;
    g.textureCreateSolid = pTextureSolid;
    g.materialCreate = pMaterialCreate;
    g.fontMeasure = GrFontMeasure;
    g.fontBuildModel = GrFontBuildModel;
    // Pixel writes and texture copies wait for the engine's texture processes.
    return g;
}

void ZvFrGraphicsInstall() {
    FrGraphics g = ZvFrGraphicsTable();
    FrSetGraphics(&g);
}
