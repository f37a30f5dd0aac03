#pragma once
// Drawing pieces of the game's frames beyond the control skins: highlight
// borders, the title band, the loading banner, multi-layer quads and the
// small button, window button, panel and bullet procedures.

#include <cstdint>

#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrGeoset.h"

// Archive file ids of the framed art (textures and image lists).
enum : uint32_t {
    UI_ART_FILE_HIGHLIGHT_SECOND = 122679,
    UI_ART_FILE_HIGHLIGHT_FIRST = 122681,
    UI_ART_FILE_HIGHLIGHT_BOTH = 122683,
    UI_ART_FILE_TITLE_BAND = 164426,
    UI_ART_FILE_BANNER = 205455,
    UI_ART_FILE_BULLET = 192402,
    UI_ART_FILE_PANEL = 164437,
    UI_ART_FILE_SMALL_BUTTON = 151338,
    UI_ART_FILE_WINDOW_BUTTON = 143762,
};

// Window-button styles: minimise and restore; neither is the close button.
enum : uint32_t {
    UI_ART_WINDOW_BUTTON_MIN = 0x200000,
    UI_ART_WINDOW_BUTTON_RESTORE = 0x400000,
};

// The texture name of an archive file id (the FileMakeName form).
struct UiArtFileName {
    explicit UiArtFileName(uint32_t fileId);
    char16_t text[4];
};

// The image list cut from archive file fileId (FrImageListLoad over the
// file's texture name); 0 when the file cannot be loaded.
HFrameImageList UiArtLoadImageList(uint32_t format, uint32_t stageOp, uint32_t flags,
                                   const uint32_t (&cellSize)[2], const uint32_t (&textureSize)[2],
                                   uint32_t fileId, uint32_t count);

// Highlight border around rect {x0, y0, x1, y1}: first flag for a selected
// row, second for a hovered one; nothing with both clear.
void UiArtDrawHighlight(FrameId frame, const float rect[4], uint32_t layer, uint32_t first,
                        uint32_t second, HFrModel* out);
void UiArtDrawTitleBand(FrameId frame, const float size[2], uint32_t layer);
void UiArtDrawBanner(FrameId frame, const float size[2], uint32_t layer);
// One quad of size with n texture-coordinate sets; the caller owns the handle.
HGrGeoset UiArtMakeQuadGeoset(const float size[2], uint32_t n, const float (*texSize)[2],
                              const float (*texOrigin)[2]);

uint32_t UiArtSmallButton(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiArtWindowButton(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiArtPanel(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiArtBullet(FrameMsg* msg, FrWord w, FrWord l);
