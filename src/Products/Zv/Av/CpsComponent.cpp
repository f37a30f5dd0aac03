// Composite components: textures from the cache, substitutes retried, tints and painting.
#include "Products/Zv/Av/CpsComponent.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Products/Zv/Av/CpsCache.h"
#include "Products/Zv/Av/CpsData.h"
#include "client/game/ConstColor.h"

namespace {

// The half flag wins: a half component asks for the half file and passes on no permission to
// substitute, whatever the caller allows.
uint32_t pMode(const CpsComponent* c, uint32_t substituteAllowed) {
    return (c->flags & CPS_COMP_HALF) ? CPS_CACHE_HALF : substituteAllowed;
}

// Takes ownership of tint and frees the one held, so tint must be a fresh allocation and not the
// slot's current pointer; null just empties the slot.
void pReplace(CpsTint*& slot, CpsTint* tint) {
    delete slot;
    slot = tint;
}

CpsTint* pFromRecord(const uint8_t* record) {
    ASSERT(record != nullptr);
    ConstTint t;
    ConstColorRecordToTint(record, &t);
    return new CpsTint(t);
}

}  // namespace

void CpsComponentSet(CpsComponent* c, uint32_t compositeId, uint32_t sex, uint32_t half,
                     uint32_t* pending) {
    ASSERT(c != nullptr && sex < 2);
    if (pending) *pending = 0;
    if (!CpsDataIsComposite(compositeId)) {
        LogPrintfA(kLogError, "Composite %u is not in the composite table", compositeId);
        CpsComponentClear(c);
        return;
    }
    const CpsCompositeDef* def = CpsDataGetComposite(compositeId);
    // The values hold two runs of five, geometry first and then textures 0-3, so sex 1 reads its
    // geometry from values[5] and its textures from values[6] to values[9].
    c->variant = sex ? 5u : 0u;
    // Plain assignment drops the previous composite's flags and substitute bits. The half flag
    // must be set before the loop below, where pMode reads it.
    c->flags = (def->header & CPS_HEADER_KEEP_BASE) ? CPS_COMP_KEEP_BASE : 0u;
    if (half) c->flags |= CPS_COMP_HALF;
    const uint32_t* v = def->values + c->variant;
    // Item kinds allow a tint only where there is a mask, v[2] for tint A and v[4] for tint B,
    // unless the header forces B; lower kinds allow both.
    if (CpsHeaderKind(def->header) >= CPS_KIND_ITEM) {
        if (v[2]) c->flags |= CPS_COMP_TINT_A;
        if (v[4] || (def->header & CPS_HEADER_FORCE_TINT_B)) c->flags |= CPS_COMP_TINT_B;
    } else {
        c->flags |= CPS_COMP_TINT_A | CPS_COMP_TINT_B;
    }
    c->compositeId = compositeId;
    c->geometry = v[0];
    // Runs over all four slots, so a texture of the previous composite is closed even where the
    // new one has none. The tints are left as they were.
    for (uint32_t k = 0; k < 4; ++k) {
        if (c->texture[k]) HandleClose(c->texture[k]);
        c->texture[k] = nullptr;
        if (!v[1 + k]) continue;
        uint32_t substitute = 0;
        c->texture[k] =
            CpsCacheGetTexture(v[1 + k], pMode(c, CPS_CACHE_ALLOW_SUBSTITUTE), &substitute);
        if (substitute) c->flags |= 1u << (CPS_COMP_SUBSTITUTE_SHIFT + k);
    }
    if (pending) *pending = (c->flags & CPS_COMP_SUBSTITUTES) ? 1u : 0u;
}

void CpsComponentPoll(CpsComponent* c, uint32_t* pending) {
    ASSERT(c != nullptr);
    if (c->flags & CPS_COMP_SUBSTITUTES) {
        const uint32_t* v = CpsDataGetComposite(c->compositeId)->values + c->variant;
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t bit = 1u << (CPS_COMP_SUBSTITUTE_SHIFT + k);
            if (!(c->flags & bit)) continue;
            uint32_t substitute = 0;
            // Permission to substitute is withheld this time. If the answer is a substitute all
            // the same, that new reference is closed and the texture already held stays.
            HGrTexture t = CpsCacheGetTexture(v[1 + k], pMode(c, 0), &substitute);
            if (substitute) {
                HandleClose(t);
                continue;
            }
            // The substitute is held until this point, so a blit between polls can still use it;
            // clearing the bit ends the requests for this texture.
            if (c->texture[k]) HandleClose(c->texture[k]);
            c->texture[k] = t;
            c->flags &= ~bit;
        }
    }
    if (pending) *pending = (c->flags & CPS_COMP_SUBSTITUTES) ? 1u : 0u;
}

uint32_t CpsComponentGetGeometry(const CpsComponent* c, uint32_t* keepBase) {
    ASSERTMSG(c != nullptr && c->compositeId != 0, "CpsComponentGetGeometry: empty component");
    if (keepBase) *keepBase = (c->flags & CPS_COMP_KEEP_BASE) ? 1u : 0u;
    return c->geometry;
}

void CpsComponentSetTintA(CpsComponent* c, const uint8_t* record) {
    pReplace(c->tintA, pFromRecord(record));
}

void CpsComponentSetTintB(CpsComponent* c, const uint8_t* record) {
    pReplace(c->tintB, pFromRecord(record));
}

void CpsComponentSetTints(CpsComponent* c, float brightness, float contrast, float hue,
                          float saturation, float value) {
    const ConstTint t = {brightness, contrast, hue, saturation, value};
    // Two allocations, because each slot frees its own tint.
    pReplace(c->tintA, new CpsTint(t));
    pReplace(c->tintB, new CpsTint(t));
}

void CpsComponentBlit(const CpsComponent* c, HModel model, uint32_t profession, uint32_t sex,
                      uint32_t slot, uint32_t quality) {
    ASSERT(c != nullptr);
    // The body is blended, the face is not. A tint applies only when both the flag and the tint
    // object are there; otherwise the texture is painted plain.
    if (HGrTexture body = c->texture[2]) {
        if ((c->flags & CPS_COMP_TINT_B) && c->tintB)
            CpsBlitTinted(model, body, profession, sex, CPS_BLIT_BODY, slot, quality, IMG_BLT_BLEND,
                          c->tintB, c->texture[3]);
        else
            CpsBlit(model, body, profession, sex, CPS_BLIT_BODY, slot, quality, IMG_BLT_BLEND);
    }
    if (HGrTexture face = c->texture[0]) {
        if ((c->flags & CPS_COMP_TINT_A) && c->tintA)
            CpsBlitTinted(model, face, profession, sex, CPS_BLIT_FACE, slot, quality, 0, c->tintA,
                          c->texture[1]);
        else
            CpsBlit(model, face, profession, sex, CPS_BLIT_FACE, slot, quality, 0);
    }
}

void CpsComponentClear(CpsComponent* c) {
    ASSERT(c != nullptr);
    // Composite id 0 is the empty state that CpsComponentGetGeometry asserts against.
    c->flags = c->variant = c->compositeId = c->geometry = 0;
    for (HGrTexture& t : c->texture) {
        if (t) HandleClose(t);
        t = nullptr;
    }
    pReplace(c->tintA, nullptr);
    pReplace(c->tintB, nullptr);
}
