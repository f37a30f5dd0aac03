// Composite texture layout, plain and tinted blits, and the cape painter.
#include "Products/Zv/Av/CpsTexture.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/CpsCache.h"
#include "client/game/ConstChar.h"

namespace {

// Brightness, contrast, hue (radians), saturation, value of trim kinds 1-13.
constexpr ConstTint kTrimTints[CPS_TRIM_KINDS] = {
    {0.15f, 0.6f, 0.0f, 0.0f, 1.0f}, {0.15f, 1.0f, 0.8f, 0.65f, 1.0f},
    {0.15f, 1.0f, 0.6f, 0.9f, 0.4f}, {0.15f, 0.9f, 0.0f, 0.9f, 0.35f},
    {0.15f, 1.0f, 3.8f, 0.8f, 0.5f}, {0.15f, 0.8f, 2.2f, 0.6f, 0.7f},
    {0.15f, 0.5f, 5.0f, 1.0f, 0.2f}, {0.15f, 1.0f, 0.5f, 0.8f, 0.7f},
    {0.15f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.3f, 0.8f, 0.0f, 0.0f, 1.0f},
    {0.15f, 1.0f, 5.8f, 0.7f, 0.6f}, {0.3f, 1.0f, 0.0f, 0.0f, 1.0f},
    {0.9f, 1.0f, 2.8f, 0.9f, 1.0f},
};

// Quality 0 divides by 1 and any other value by 2. The division is an integer one, so an odd
// coordinate loses its half texel: 5 becomes 2.
uint32_t pDivisor(uint32_t quality) { return quality ? 2u : 1u; }

// Gives the smallest power of two that is not below v: 0 and 1 give 1, 64 stays 64 and 65 gives
// 128.
uint32_t pPow2(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The part's rectangles that lie inside the blit target (the rule tables
// come from a file: a rectangle outside the target or inverted is skipped).
const ConstBlitRect* pRects(uint32_t profession, uint32_t sex, uint32_t blitId, uint32_t slot,
                            uint32_t* count) {
    *count = 0;
    // The list comes back unfiltered, so each caller tests its entries with pRectUsable before it
    // uses them.
    return ConstCompositeGetBlitRects(profession, sex, blitId, slot, count);
}

// Right and bottom are exclusive edges and may equal the target's size. On a target 256 wide, 192
// to 256 passes and 256 to 320 does not. An empty rectangle (left equal to right) fails too. Left
// and top need no test of their own against the size, being smaller than right and bottom.
bool pRectUsable(const ConstBlitRect& r, const ConstBlitSize* size) {
    return r.left < r.right && r.top < r.bottom && r.right <= size->width &&
           r.bottom <= size->height;
}

// The texel grid a copy between the textures keeps to: a block-compressed
// format copies whole 4 x 4 blocks. A texture not yet loaded counts as
// block-compressed, as the archive's textures are.
uint32_t pGrid(HGrTexture texture) {
    const uint32_t format = IGrTexture2dGet(texture)->m_format;
    if (format == IMG_FORMAT_NONE) return 4;
    ImgSize block;
    ImgFormatGetBlockSize(&block, ImgFormat(format));
    // Only the block's width is read; the same grid is then applied to x and y.
    return block.width;
}

// Whether every usable rectangle of the part, divided by the quality's
// divisor, lies on the grid. The rectangles come from a file: a part with
// one off the grid is logged and not painted.
bool pPartOnGrid(uint32_t profession, uint32_t sex, uint32_t blitId, uint32_t slot,
                 uint32_t quality, uint32_t grid) {
    const ConstBlitSize* size = ConstCompositeGetBlitSize(blitId);
    const uint32_t d = pDivisor(quality);
    uint32_t count = 0;
    const ConstBlitRect* rects = pRects(profession, sex, blitId, slot, &count);
    for (uint32_t i = 0; i < count; ++i) {
        // The edges are tested after the division, so a rectangle can pass at full quality and
        // fail at half: on a grid of 4, a left edge of 12 passes at quality 0 but becomes 6 at
        // quality 1, and 6 % 4 is 2.
        const ConstBlitRect& r = rects[i];
        if (!pRectUsable(r, size)) continue;
        // The grid is a power of two: one test of the four coordinates' low bits.
        if ((r.left / d | r.top / d | r.right / d | r.bottom / d) % grid == 0) continue;
        LogPrintfA(kLogError,
                   "Composite: rectangle {%u, %u, %u, %u} of profession %u, sex %u, blit id %u, "
                   "slot %u is off the %u-texel grid at quality %u; the part is not painted",
                   r.left, r.top, r.right, r.bottom, profession, sex, blitId, slot, grid, quality);
        // One rectangle off the grid rejects the whole part. Both blits ask before their first
        // copy, so no part is left half painted.
        return false;
    }
    return true;
}

// Takes the coarser of the two grids. As both are powers of two, a coordinate on the larger one is
// also on the smaller: grids 1 and 4 are tested as 4.
bool pOnGrid(HGrTexture destination, HGrTexture source, uint32_t profession, uint32_t sex,
             uint32_t blitId, uint32_t slot, uint32_t quality) {
    const uint32_t a = pGrid(destination), b = pGrid(source);
    return pPartOnGrid(profession, sex, blitId, slot, quality, a > b ? a : b);
}

// The caller owns the returned handle and closes it after painting. Null means the model has no
// texture for this blit id.
HGrTexture pDestination(HModel model, uint32_t blitId) {
    HGrTexture dst = nullptr;
    ModelGetTexture(model, blitId, &dst, nullptr);
    return dst;
}

// The adjustment changes the texture itself. Source textures are therefore duplicated or copied
// before they are tinted; only the cape's background tint goes straight onto a destination.
void pApply(const ConstTint& t, HGrTexture texture) {
    GrTextureAdjustColor(texture, t.brightness, t.contrast, t.hue, t.saturation, t.value);
}

}  // namespace

// Virtual, and called through a pointer in BlitTintedInto, so a derived tint can colour the work
// texture in its own way.
void CpsTint::Apply(HGrTexture texture) const { pApply(values, texture); }

namespace ICps {

uint32_t BlitGetBox(uint32_t profession, uint32_t sex, uint32_t blitId, uint32_t slot,
                    uint32_t quality, Box* box) {
    const ConstBlitSize* size = ConstCompositeGetBlitSize(blitId);
    // The box starts inverted, with left and top at the maximum and right and bottom at 0, so the
    // first usable rectangle sets all four edges. With no usable rectangle it stays inverted, and
    // callers must go by the returned count instead.
    Box b = {size->width, size->height, 0, 0};
    uint32_t count = 0, used = 0;
    const ConstBlitRect* rects = pRects(profession, sex, blitId, slot, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const ConstBlitRect& r = rects[i];
        if (!pRectUsable(r, size)) continue;
        ++used;
        if (r.left < b.left) b.left = r.left;
        if (r.top < b.top) b.top = r.top;
        if (r.right > b.right) b.right = r.right;
        if (r.bottom > b.bottom) b.bottom = r.bottom;
    }
    // Dividing the finished box gives the same edges as dividing each rectangle first, because
    // rounding down keeps the order of values. pEachRect relies on this when it subtracts the box
    // from its own divided edges.
    const uint32_t d = pDivisor(quality);
    *box = {b.left / d, b.top / d, b.right / d, b.bottom / d};
    return used;
}

// Both sides are rounded up to powers of two, and the width is then raised to at least the height:
// 100 x 40 gives 128 x 64, while 40 x 100 gives 128 x 128.
void BlitWorkSize(uint32_t w, uint32_t h, uint32_t size[2]) {
    const uint32_t height = pPow2(h), width = pPow2(w);
    size[0] = width > height ? width : height;
    size[1] = height;
}

namespace {

// Calls copy(destination point, source rectangle) for each usable rectangle.
template <typename Copy>
void pEachRect(uint32_t profession, uint32_t sex, uint32_t blitId, uint32_t slot, uint32_t quality,
               const Box& box, Copy copy) {
    // The box must come from BlitGetBox with the same arguments; with another box the unsigned
    // subtractions below could wrap around.
    const ConstBlitSize* size = ConstCompositeGetBlitSize(blitId);
    const uint32_t d = pDivisor(quality);
    uint32_t count = 0;
    const ConstBlitRect* rects = pRects(profession, sex, blitId, slot, &count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!pRectUsable(rects[i], size)) continue;
        const uint32_t l = rects[i].left / d, t = rects[i].top / d;
        const uint32_t r = rects[i].right / d, b = rects[i].bottom / d;
        const uint32_t point[2] = {l, t};
        // The source texture starts at the box's corner, not at the target's. With rectangles {64,
        // 0, 128, 64} and {128, 64, 256, 128} at quality 1, the box is {32, 0, 128, 64}; the
        // second rectangle goes to point {64, 32} and is read from {32, 32, 96, 64}.
        const uint32_t source[4] = {l - box.left, t - box.top, r - box.left, b - box.top};
        copy(point, source);
    }
}

}  // namespace

void BlitInto(HGrTexture destination, HGrTexture source, uint32_t profession, uint32_t sex,
              uint32_t blitId, uint32_t slot, uint32_t quality, uint32_t blitFlags) {
    ASSERT(destination != nullptr && source != nullptr);
    Box box;
    // Without a usable rectangle the box is inverted and must not be used, so nothing is painted.
    if (!BlitGetBox(profession, sex, blitId, slot, quality, &box)) return;
    if (!pOnGrid(destination, source, profession, sex, blitId, slot, quality)) return;
    pEachRect(profession, sex, blitId, slot, quality, box,
              [&](const uint32_t point[2], const uint32_t rect[4]) {
                  GrTextureCopyRect(destination, source, point, rect, 0, blitFlags);
              });
}

void BlitTintedInto(HGrTexture destination, HGrTexture source, uint32_t profession, uint32_t sex,
                    uint32_t blitId, uint32_t slot, uint32_t quality, uint32_t blitFlags,
                    const CpsTint* tint, HGrTexture mask) {
    ASSERT(destination != nullptr && source != nullptr && tint != nullptr);
    Box box;
    if (!BlitGetBox(profession, sex, blitId, slot, quality, &box)) return;
    if (!pOnGrid(destination, source, profession, sex, blitId, slot, quality)) return;
    // The work texture takes the tint so that the caller's source keeps its own colours.
    HGrTexture work = nullptr;
    if (mask) {
        uint32_t size[2];
        BlitWorkSize(box.right - box.left, box.bottom - box.top, size);
        // DXT5 stores graded alpha beside the colour, so the mask's soft edges can be kept in the
        // alpha channel.
        work =
            GrTextureCreateEmpty(IMG_FORMAT_DXT5, size, 1, CPS_TEX_LOCKABLE | GR_TEX_LEVEL_COUNT);
        const uint32_t origin[2] = {0, 0};
        GrTextureCopy(work, source, origin, 0);
        // The mask goes in after the source, since the plain copy before it would overwrite the
        // alpha.
        GrTextureCopy(work, mask, origin, IMG_BLT_ALPHA_ONLY);
    } else {
        work = GrTextureDuplicate(source);
    }
    tint->Apply(work);
    pEachRect(profession, sex, blitId, slot, quality, box,
              [&](const uint32_t point[2], const uint32_t rect[4]) {
                  if (mask) {
                      // The untinted source goes down first with the caller's flags. The tinted
                      // copy is then blended over it through the mask held in its alpha; writing
                      // colour only keeps the alpha the first copy left in the destination.
                      GrTextureCopyRect(destination, source, point, rect, 0, blitFlags);
                      GrTextureCopyRect(destination, work, point, rect, 0,
                                        IMG_BLT_BLEND | IMG_BLT_COLOR_ONLY);
                  } else {
                      GrTextureCopyRect(destination, work, point, rect, 0, blitFlags);
                  }
              });
    HandleClose(work);
}

uint32_t CapeEmblemX(uint32_t quality) {
    const uint32_t width = ConstCompositeGetBlitSize(CPS_BLIT_CAPE)->width;
    // For a cape 256 wide, 512 / 3 is 170, rounded down to a multiple of 4 gives 168, and minus 64
    // gives 104, or 52 at quality 1. The subtraction is unsigned, so the cape has to be at least
    // 96 wide.
    return ((2 * width / 3 & ~3u) - 64) / pDivisor(quality);
}

const ConstTint* CapeTrimTint(uint32_t kind) {
    // Kinds count from 1 and rows from 0, so kind 13 reads row 12. Null tells CpsPaintCape to
    // paint no trim.
    return kind >= 1 && kind <= CPS_TRIM_KINDS ? &kTrimTints[kind - 1] : nullptr;
}

}  // namespace ICps

HGrTexture CpsCreateCompositeTexture(uint32_t blitId, uint32_t quality, uint32_t flags) {
    ASSERT(quality < 2);
    const ConstBlitSize* s = ConstCompositeGetBlitSize(blitId);
    const uint32_t format = ConstCompositeGetBlitFormat(blitId);
    ASSERTMSG(format != 0 && s->width != 0, "CpsCreateCompositeTexture: blit id has no texture");
    const uint32_t d = pDivisor(quality);
    const uint32_t size[2] = {s->width / d, s->height / d};
    if (quality) flags |= CPS_TEX_HALF;
    // Only the half flag and the level count flag are added here; a caller that needs a lockable
    // texture passes CPS_TEX_LOCKABLE itself.
    return GrTextureCreateEmpty(format, size, 1, flags | GR_TEX_LEVEL_COUNT);
}

void CpsBlit(HModel model, HGrTexture source, uint32_t profession, uint32_t sex, uint32_t blitId,
             uint32_t slot, uint32_t quality, uint32_t blitFlags) {
    ASSERT(profession < 11 && sex < 2 && blitId < CPS_BLIT_IDS && slot < CPS_COMPONENT_SLOTS &&
           quality < 2);
    HGrTexture dst = pDestination(model, blitId);
    // A model without this texture is passed over silently, whereas CpsBlitTinted logs it as an
    // error.
    if (!dst) return;
    ICps::BlitInto(dst, source, profession, sex, blitId, slot, quality, blitFlags);
    HandleClose(dst);
}

void CpsBlitTinted(HModel model, HGrTexture source, uint32_t profession, uint32_t sex,
                   uint32_t blitId, uint32_t slot, uint32_t quality, uint32_t blitFlags,
                   const CpsTint* tint, HGrTexture mask) {
    ASSERT(profession < 11 && sex < 2 && blitId < CPS_BLIT_IDS && slot < CPS_COMPONENT_SLOTS &&
           quality < 2);
    HGrTexture dst = pDestination(model, blitId);
    if (!dst) {
        LogPrintfA(kLogError, "Composite::ITextureBlit(): ModelGetTexture() with blit id %u failed",
                   blitId);
        return;
    }
    ICps::BlitTintedInto(dst, source, profession, sex, blitId, slot, quality, blitFlags, tint,
                         mask);
    HandleClose(dst);
}

// Paints in layers, each over the last: the shape's base, the background tint, the pattern, the
// trim and the emblem. A team colour replaces the background and pattern colours, but the trim and
// emblem are still painted as described. With a team colour alone, the cape is shape 0 in that
// tint.
void CpsPaintCape(HGrTexture destination, uint32_t quality, uint32_t teamColor,
                  const CpsCapeEmblem* emblem) {
    // Without a team colour the background colour is read from emblem, so one of the two must be
    // given.
    ASSERT(destination != nullptr && (teamColor != 0 || emblem != nullptr));
    // Full file with its largest level dropped at half quality.
    const uint32_t mode = quality ? CPS_CACHE_HALF | CPS_CACHE_ALLOW_SUBSTITUTE : 0;
    const uint32_t origin[2] = {0, 0};
    // Entry 0 is the base's file and entry 1 the trim's; 0 in either means there is none.
    const uint32_t* shape = ConstCapeGetShape(emblem ? emblem->shape : 0);
    auto tintOf = [](uint32_t colourIndex) {
        ConstTint t;
        ConstCapeGetColorTint(colourIndex & 0xFF, &t);
        return t;
    };

    HGrTexture base = shape[0] ? CpsCacheGetTexture(shape[0], mode, nullptr) : nullptr;
    if (base) GrTextureCopy(destination, base, origin, 0);
    if (teamColor)
        pApply(*ConstColorGetTeamTint(teamColor), destination);
    else
        pApply(tintOf(emblem->background), destination);

    if (emblem) {
        const uint32_t pattern = ConstCapeGetPattern(emblem->pattern);
        if (pattern && base) {
            HGrTexture p = CpsCacheGetTexture(pattern, mode, nullptr);
            // The work texture takes its colour from the untinted base and its alpha from the
            // pattern, so the base's shading still shows under the pattern's colour. This is why
            // base stays open until the end.
            HGrTexture work = GrTextureDuplicate(base);
            GrTextureCopy(work, p, origin, IMG_BLT_ALPHA_ONLY);
            ConstTint t;
            if (teamColor) {
                t = *ConstColorGetTeamTint(teamColor);
                // The pattern would otherwise have the same tint as the background and vanish into
                // it. t is a copy, so the shared team tint keeps its brightness.
                t.brightness -= 0.25f;
            } else {
                t = tintOf(emblem->patternColor);
            }
            pApply(t, work);
            GrTextureCopy(destination, work, origin, IMG_BLT_BLEND | IMG_BLT_COLOR_ONLY);
            HandleClose(work);
            HandleClose(p);
        }
        // Kinds without a tint row paint no trim.
        const ConstTint* trimTint = ICps::CapeTrimTint(emblem->trim);
        if (trimTint && shape[1]) {
            HGrTexture trim = CpsCacheGetTexture(shape[1], mode, nullptr);
            HGrTexture work = GrTextureDuplicate(trim);
            // Two passes: the trim's own alpha is blended into the destination first, before
            // GrTextureUnpackAlpha works on the copy, and the tinted colour follows. The emblem
            // below is painted in the same order.
            GrTextureCopy(destination, work, origin, IMG_BLT_BLEND | IMG_BLT_ALPHA_ONLY);
            pApply(*trimTint, work);
            GrTextureUnpackAlpha(work, 1);
            GrTextureCopy(destination, work, origin, IMG_BLT_BLEND | IMG_BLT_COLOR_ONLY);
            HandleClose(work);
            HandleClose(trim);
        }
        const uint32_t file = *ConstCapeEmblemGetFile(emblem->emblem);
        if (file) {
            // The emblem sits at the cape's top edge; its x is divided for the quality just as its
            // texture is loaded in the matching mode.
            const uint32_t at[2] = {ICps::CapeEmblemX(quality), 0};
            HGrTexture e = CpsCacheGetTexture(file, mode, nullptr);
            HGrTexture work = GrTextureDuplicate(e);
            GrTextureCopy(destination, work, at, IMG_BLT_BLEND | IMG_BLT_ALPHA_ONLY);
            pApply(tintOf(emblem->emblemColor), work);
            GrTextureUnpackAlpha(work, 1);
            GrTextureCopy(destination, work, at, IMG_BLT_BLEND | IMG_BLT_COLOR_ONLY);
            HandleClose(work);
            HandleClose(e);
        }
    }
    if (base) HandleClose(base);
}
