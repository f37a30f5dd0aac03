#pragma once
// Drawing pieces of the game's frames beyond the control skins: highlight
// borders, the title band, the loading banner, multi-layer quads and the
// small button, window button, panel and bullet procedures.

#include <cstddef>
#include <cstdint>

#include "Base/rtl/EdAssert.h"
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

// One image list of a set: the arguments of UiArtLoadImageList.
struct UiArtListFile {
    uint32_t format, stageOp, flags;
    uint32_t cellSize[2], textureSize[2];
    uint32_t fileId, count;
};

// Image lists that a frame class shares while it is in use: the first Take
// loads them from the files it names, in that order; later takes share them;
// the last Release destroys them. A list whose file is missing stays 0 and
// the set counts as taken all the same.
//
//   static UiArtListSet<2> lists;
//   lists.Take({{2, 7, 18, {22, 22}, {128, 64}, 293027, 6},               // class start
//                {21, 14, 0x100000, {32, 32}, {32, 32}, 152636, 1}});
//   if (lists[0]) FrContentAddImage(frame, rect, lists[0], cell, 0, nullptr);
//   lists.Release();                                                       // class stop
template <size_t N>
struct UiArtListSet {
    HFrameImageList at[N] = {};
    uint32_t users = 0;

    // True when this take loaded the lists. With `twice` given, a take while
    // the lists are held is fatal with that text.
    bool Take(const UiArtListFile (&files)[N], const char* twice = nullptr) {
        ASSERTMSG(!twice || users == 0, twice);
        if (users++ > 0) return false;
        for (size_t i = 0; i < N; ++i) {
            const UiArtListFile& f = files[i];
            at[i] = UiArtLoadImageList(f.format, f.stageOp, f.flags, f.cellSize, f.textureSize,
                                       f.fileId, f.count);
        }
        return true;
    }
    // True when this release destroyed the lists. A release with nothing
    // held does nothing, or is fatal with `stray` when that is given.
    bool Release(const char* stray = nullptr) {
        ASSERTMSG(!stray || users > 0, stray);
        if (users == 0 || --users > 0) return false;
        for (HFrameImageList& h : at) {
            if (h) FrImageListDestroy(h);
            h = nullptr;
        }
        return true;
    }
    HFrameImageList operator[](size_t i) const { return at[i]; }
};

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
