#pragma once
// The frame system's way to the graphics engine's models, textures and
// fonts: content layers, the render cache and the cursors reach them through
// this table (grouped by the module that calls them); the driver and the
// content models call the engine's functions themselves.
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
    // ---- Render cache
    // Draws a batch of models on the default device (flags 1).
    void (*drawModels)(uint32_t count, const HFrModel* models, uint32_t flags);
    // Cache references of models recorded in a command list.
    void (*cacheAcquire)(uint32_t count, const HFrModel* models);
    void (*cacheRelease)(uint32_t count, const HFrModel* models);

    // ---- Content layers
    // Binds the current camera (transform stacks) to the models.
    void (*modelListSetCamera)(uint32_t count, const HFrModel* models);

    // ---- Fonts and frame text
    // mode 0: a font that derives its outline and space widths; other modes
    // derive everything. cellSize {width, height} in pixels.
    HFrFont (*fontCreate)(uint32_t mode, const uint32_t cellSize[2]);
    // The font of the program's built-in glyphs.
    HFrFont (*fontCreateBuiltIn)();
    // Appends the range [firstCode, endCode) kept in the file of that name.
    void (*fontAddRange)(HFrFont font, uint32_t firstCode, uint32_t endCode,
                         const char16_t* fileName);
    // The cell size {width, height} in pixels.
    void (*fontGetSize)(HFrFont font, uint32_t size[2]);
    // How many characters fit into maxWidth when a cell is size units tall,
    // and the width they take (either out pointer may be null, not both).
    void (*fontMeasure)(HFrFont font, const char16_t* text, uint32_t length, float maxWidth,
                        float size, uint32_t flags, uint32_t* count, float* width);
    // A model of the text drawn size units tall at origin, clipped to clip
    // {x0, y0, x1, y1}; colour points at a {B, G, R, A} word.
    HFrModel (*fontBuildModel)(HFrFont font, const char16_t* text, uint32_t length, float size,
                               const float origin[2], const float clip[4], const uint32_t* colour,
                               uint32_t flags);

    // ---- Cursors (all null: the frame system keeps no cursor images, as
    // when it runs without a screen)
    // Sets the default device's hardware cursor; a null texture hides it.
    void (*setCursor)(HFrTexture texture, const uint32_t hotspot[2]);
    // A one-level texture made from pixel data of the format.
    HFrTexture (*textureCreateFromData)(uint32_t format, const uint32_t size[2], const void* data,
                                        uint32_t flags);
    // Another handle of the same texture.
    HFrTexture (*textureDuplicate)(HFrTexture texture);
    void (*modelSetMaterial)(HFrModel model, HFrMaterial material);
    // Stores a translation as the model's world transform (slot 0).
    void (*modelSetTranslation)(HFrModel model, float x, float y, float z);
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
