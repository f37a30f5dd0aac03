#pragma once
// Composite textures: the three textures a player model wears (blit id 0
// body, 1 face and armour, 2 cape) are painted at run time from the textures
// of its parts. Each part owns fixed rectangles of a blit target (game-rule
// tables); its source texture covers the bounding box of those rectangles.
// Tints go through a mask; the cape is painted from its description or a
// team colour.
//
//   HGrTexture t = CpsCreateCompositeTexture(CPS_BLIT_CAPE, quality, CPS_TEX_LOCKABLE);
//   CpsBlit(model, source, profession, sex, 1, slot, quality, 0);
//   CpsBlitTinted(model, source, profession, sex, 1, slot, quality, 0, &tint, mask);
//   CpsPaintCape(cape, quality, teamColour, &emblem);
//
// Game thread only. Quality 0 is full resolution, 1 half: every size and
// rectangle is divided by 2.

#include <cstdint>

#include "Engine/graphics/GrTex.h"
#include "Engine/model/MdlInst.h"
#include "client/game/ConstColor.h"

constexpr uint32_t CPS_BLIT_BODY = 0;
constexpr uint32_t CPS_BLIT_FACE = 1;
constexpr uint32_t CPS_BLIT_CAPE = 2;
constexpr uint32_t CPS_BLIT_IDS = 6;
constexpr uint32_t CPS_COMPONENT_SLOTS = 8;
// Texture flag of half-quality composite textures.
constexpr uint32_t CPS_TEX_HALF = 8;
// Highest trim kind with a tint; higher kinds paint no trim.
constexpr uint32_t CPS_TRIM_KINDS = 13;

// A tint: the five values of the colour adjustment, applied to a texture.
struct CpsTint {
    CpsTint() = default;
    explicit CpsTint(const ConstTint& t) : values(t) {}
    virtual ~CpsTint() = default;
    virtual void Apply(HGrTexture texture) const;
    ConstTint values = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
};

// A cape description: colour indexes (packed guild colours, low byte read),
// shape 0-8, pattern 0-31, emblem 0-173 (others use 0), trim kind 1-13 (0 none).
struct CpsCapeEmblem {
    uint32_t background;
    uint32_t patternColor;
    uint32_t emblemColor;
    uint32_t shape;
    uint32_t pattern;
    uint32_t emblem;
    uint32_t trim;
};

// An empty lockable single-level texture of the blit's format and size
// (divided by the quality's divisor; quality 1 adds CPS_TEX_HALF).
HGrTexture CpsCreateCompositeTexture(uint32_t blitId, uint32_t quality, uint32_t flags);
// Copies a part's texture into the model's composite texture of the blit id
// (nothing when the model has none there).
void CpsBlit(HModel model, HGrTexture source, uint32_t profession, uint32_t sex, uint32_t blitId,
             uint32_t slot, uint32_t quality, uint32_t blitFlags);
// The same through a tint; with a mask only the masked texels take it.
void CpsBlitTinted(HModel model, HGrTexture source, uint32_t profession, uint32_t sex,
                   uint32_t blitId, uint32_t slot, uint32_t quality, uint32_t blitFlags,
                   const CpsTint* tint, HGrTexture mask);
// Paints a whole cape into destination; teamColor and emblem may not both be absent.
void CpsPaintCape(HGrTexture destination, uint32_t quality, uint32_t teamColor,
                  const CpsCapeEmblem* emblem);

namespace ICps {

struct Box {
    uint32_t left, top, right, bottom;
};
// The bounding box of a part's rectangles, divided by the divisor; 0 when
// the part has no rectangle there.
uint32_t BlitGetBox(uint32_t profession, uint32_t sex, uint32_t blitId, uint32_t slot,
                    uint32_t quality, Box* box);
// Size of the work texture of a masked tint over a box of w x h texels.
void BlitWorkSize(uint32_t w, uint32_t h, uint32_t size[2]);
// The plain and tinted blits into a destination texture.
void BlitInto(HGrTexture destination, HGrTexture source, uint32_t profession, uint32_t sex,
              uint32_t blitId, uint32_t slot, uint32_t quality, uint32_t blitFlags);
void BlitTintedInto(HGrTexture destination, HGrTexture source, uint32_t profession, uint32_t sex,
                    uint32_t blitId, uint32_t slot, uint32_t quality, uint32_t blitFlags,
                    const CpsTint* tint, HGrTexture mask);
// The emblem's left edge on a cape of the quality.
uint32_t CapeEmblemX(uint32_t quality);
// The tint of a trim kind 1-13 (null for 0 and above 13).
const ConstTint* CapeTrimTint(uint32_t kind);

}  // namespace ICps
