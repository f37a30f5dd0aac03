#pragma once
// A composite component: one part of a character's appearance (a face, hair,
// a body part, a worn armour piece) with its geometry file, its four
// textures from the composite texture cache and its two tints. Texture 0 is
// painted into blit target 1 through tint A (texture 1 its mask), texture 2
// into blit target 0 through tint B (texture 3 its mask).
//
//   CpsComponent c;
//   uint32_t pending = 0;
//   CpsComponentSet(&c, compositeId, sex, half, &pending);
//   CpsComponentSetTintA(&c, hairColourRecord);
//   CpsComponentBlit(&c, model, profession, sex, slot, quality);
//   while (pending) CpsComponentPoll(&c, &pending);   // substitutes replaced
//   CpsComponentClear(&c);
//
// Game thread only.

#include <cstdint>

#include "Engine/graphics/GrTex.h"
#include "Engine/model/MdlInst.h"
#include "Products/Zv/Av/CpsTexture.h"

// Component flags.
constexpr uint32_t CPS_COMP_TINT_A = 1u << 0;
constexpr uint32_t CPS_COMP_TINT_B = 1u << 1;
constexpr uint32_t CPS_COMP_HALF = 1u << 3;
constexpr uint32_t CPS_COMP_KEEP_BASE = 1u << 4;
// Bits 5-8: texture 0-3 is still a substitute.
constexpr uint32_t CPS_COMP_SUBSTITUTE_SHIFT = 5;
constexpr uint32_t CPS_COMP_SUBSTITUTES = 0xFu << CPS_COMP_SUBSTITUTE_SHIFT;

struct CpsComponent {
    uint32_t flags = 0;
    uint32_t variant = 0;  // 0 for sex 0, 5 for sex 1: offset into the composite's values
    uint32_t compositeId = 0;
    uint32_t geometry = 0;
    HGrTexture texture[4] = {};
    CpsTint* tintA = nullptr;
    CpsTint* tintB = nullptr;
};

// Fills the component from composite id (sex 0 or 1; half 1 for half
// resolution); pending (or null) is 1 while a texture is a substitute. An id
// that names no composite leaves the component empty (logged).
void CpsComponentSet(CpsComponent* c, uint32_t compositeId, uint32_t sex, uint32_t half,
                     uint32_t* pending);
// Asks again for the textures that are substitutes; pending as above.
void CpsComponentPoll(CpsComponent* c, uint32_t* pending);
// The geometry file id and whether the base part under it stays (not empty).
uint32_t CpsComponentGetGeometry(const CpsComponent* c, uint32_t* keepBase);
// Replace tint A or B by the tint of a 5-byte colour record.
void CpsComponentSetTintA(CpsComponent* c, const uint8_t* record);
void CpsComponentSetTintB(CpsComponent* c, const uint8_t* record);
// Replaces both tints by the same five values.
void CpsComponentSetTints(CpsComponent* c, float brightness, float contrast, float hue,
                          float saturation, float value);
// Paints the component's textures into the model's composite textures.
void CpsComponentBlit(const CpsComponent* c, HModel model, uint32_t profession, uint32_t sex,
                      uint32_t slot, uint32_t quality);
// Back to empty: textures closed, tints freed.
void CpsComponentClear(CpsComponent* c);
