#pragma once
// The frame system's way to the graphics engine's models, textures, materials
// and fonts: content layers and the content models reach
// them through this table (grouped by the module that calls them); the
// driver calls the engine's device functions itself.
//
// Filled by the program (src/Products/Zv) at UI start, before FrInitialize,
// with the graphics engine's functions; called only by the frame system. An
// unfilled slot is a fault of the program: the callers assert on it.

#include <cstdint>

#include "Base/rtl/Handle.h"

// Graphics handles as the frame system passes them along (opaque here).
using HFrModel = HHandle;
using HFrGeoset = HHandle;
using HFrMaterial = HHandle;
using HFrTexture = HHandle;
using HFrFont = HHandle;

struct FrGraphics {
    // ---- Content models
    // A geoset of vertex format 257 (x, y, z, u, v) with 16-bit indices.
    HFrGeoset (*geosetCreate)(uint32_t vertexCount, const float* vertices, uint32_t indexCount,
                              const uint16_t* indices, uint32_t flags);
    // A one-part model over the geoset and material; 0 when it cannot be made.
    HFrModel (*modelCreate)(HFrGeoset geoset, HFrMaterial material);
    // A texture loaded from a file by name; 0 when it cannot be loaded.
    HFrTexture (*textureCreateFromFile)(const char16_t* name, uint32_t flags);
    // An empty texture (pixel format, size, levels, flags).
    HFrTexture (*textureCreate)(uint32_t format, const uint32_t size[2], uint32_t levels,
                                uint32_t flags);
    // A texture of one solid colour {B, G, R, A}.
    HFrTexture (*textureCreateSolid)(const uint32_t size[2], const uint8_t bgra[4], uint32_t flags);
    // Writes 32-bit pixels (pixel format 0) of the whole first level.
    void (*textureWritePixels)(HFrTexture texture, const uint32_t* pixels);
    // Copies a rectangle {x0, y0, x1, y1} of source to destination point.
    void (*textureCopyRect)(HFrTexture destination, const uint32_t point[2], HFrTexture source,
                            const uint32_t sourceRect[4], uint32_t word, uint32_t flag);
    // Copies the whole source onto the destination, blending when asked.
    void (*textureCopy)(HFrTexture destination, HFrTexture source, uint32_t blend);
    // A material of count stages: textures, stage operations and arguments.
    HFrMaterial (*materialCreate)(uint32_t count, const HFrTexture* textures,
                                  const uint32_t* stageOps, const uint32_t* stageArgs,
                                  uint32_t flags, uint32_t blendMode);

    // ---- Frame text
    // How many characters fit into maxWidth when a cell is size units tall,
    // and the width they take (either out pointer may be null, not both).
    void (*fontMeasure)(HFrFont font, const char16_t* text, uint32_t length, float maxWidth,
                        float size, uint32_t flags, uint32_t* count, float* width);
    // A model of the text drawn size units tall at origin, clipped to clip
    // {x0, y0, x1, y1}; colour points at a {B, G, R, A} word.
    HFrModel (*fontBuildModel)(HFrFont font, const char16_t* text, uint32_t length, float size,
                               const float origin[2], const float clip[4], const uint32_t* colour,
                               uint32_t flags);
};

// The table in force; every slot is null until the program installs one.
inline FrGraphics& FrGraphicsTable() {
    static FrGraphics table{};
    return table;
}

// Installs the program's table (null: empties it).
inline void FrSetGraphics(const FrGraphics* graphics) {
    FrGraphicsTable() = graphics ? *graphics : FrGraphics{};
}
