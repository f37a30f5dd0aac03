#pragma once
// The skill picture: the shared texture cache of the pictures, and the
// picture's look (border, kind colour, which overlays show). The cache exists
// while it has users: the game shell and the game UI API each take one, so
// pictures stay loaded between windows; the owner trims it when the player
// leaves a map.

#include <cstdint>

#include "Products/Zv/Sk/GmCtlTextureCache.h"

void GmCtlSkImageCacheAddRef();
void GmCtlSkImageCacheRelease();
// Makes sure each file has an entry (loading in the background) without a user.
void GmCtlSkImageCachePreload(uint32_t count, const uint32_t* fileIds);
// Trims the cache to 100 entries.
void GmCtlSkImageCacheTrim();
// The shell's trim to a count of entries.
void GmCtlSkImageCacheTrimTo(uint32_t entries);
// The cache while it has users, else null.
TextureCache* GmCtlSkImageCacheGet();

// ---- The picture's look ----------------------------------------------------------------

// Style bit of the class: the border and colour by the skill's kind.
constexpr uint32_t GM_SK_IMAGE_KIND_LOOK = 1024;
// The border (0-11) of a skill (0 none) in a frame of the style.
uint32_t GmCtlSkImageBorderIndex(uint32_t skillId, uint32_t style);
// The border sheet's cell (0-15, 4 to a row of 56-texel cells) of a border.
uint32_t GmCtlSkImageBorderCell(uint32_t border);
// The kind colour of a skill for its duration bar: bytes B, G, R, A.
void GmCtlSkImageKindColour(uint32_t skillId, uint32_t style, uint8_t out[4]);

// Which overlays show, from the ones present: the not-allowed cover (4)
// hides the recharge clock (12), the active pulse (9) and the adrenaline fill
// (1); the clock hides the pulse; the pulse hides the fill; the ready mark
// (11) shows only when nothing covers the picture and nothing is unmet.
struct GmSkImageOverlays {
    bool cover, clock, pulse, fill, unmet, idle;
};
struct GmSkImageShown {
    bool cover, clock, pulse, fill, ready;
};
GmSkImageShown GmCtlSkImageArbitrate(const GmSkImageOverlays& present);
