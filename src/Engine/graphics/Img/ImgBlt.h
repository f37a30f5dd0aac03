#pragma once
// Blitter registry and blit front end: converts the levels of an image, or
// a rectangle of them, between two pixel formats. Each converter is a
// registration object keyed by {destination, source, flags}; a pair without
// a direct converter goes through ARGB 8888 in two steps.
//
// The registry is filled by ImgBltRegisterAll, which the first lookup runs;
// nothing depends on the order of static initialisers.

#include <cstdint>

#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgRegistry.h"

// Blit flags.
enum : uint32_t {
    IMG_BLT_BLEND = 1,
    IMG_BLT_COLOR_ONLY = 2,
    IMG_BLT_ALPHA_ONLY = 4,
};

struct ImgBltKey {
    uint32_t dstFormat;
    uint32_t srcFormat;
    uint32_t flags;
};

// Hash value of a key; it only spreads the keys, lookups compare all fields.
inline uint32_t ImgBltKeyHash(const ImgBltKey& key) {
    return (((key.srcFormat << 3) | key.dstFormat) << 3) | key.flags;
}

class BlitterRegistration {
public:
    BlitterRegistration(uint32_t dstFormat, uint32_t srcFormat, uint32_t flags)
        : key{dstFormat, srcFormat, flags} {}

    // Converts size.width x size.height pixels from src into dst.
    virtual void Convert(uint8_t* dst, const uint8_t* dstPalette, const uint8_t* dstPaletteLookup,
                         uint32_t dstPitch, const uint8_t* src, const uint8_t* srcPalette,
                         uint32_t srcPitch, const ImgSize* size) const = 0;

    static uint32_t HashOf(const ImgBltKey& k) { return ImgBltKeyHash(k); }
    bool Matches(const ImgBltKey& k) const {
        return key.dstFormat == k.dstFormat && key.srcFormat == k.srcFormat && key.flags == k.flags;
    }

    ImgBltKey key;
    ImgRegistryNode<BlitterRegistration> node;

protected:
    ~BlitterRegistration() = default;  // registrations are static and never deleted
};

class BlitterRegistry : public ImgRegistry<BlitterRegistration, ImgBltKey> {};

// Fills the registry once (safe to call any number of times) and returns it.
BlitterRegistry& ImgBltRegisterAll();

// Registers every converter of the packed pixel formats.
void ImgConvRegisterAll(BlitterRegistry& registry);

// Direct converter of a triple, or null.
const BlitterRegistration* ImgBltFind(uint32_t dstFormat, uint32_t srcFormat, uint32_t flags);

// Whether ImgBltLevels and ImgBltRect have a conversion for the formats and
// flags (palettesEqual: the two palettes are the same pointer); they must not
// be called without one.
bool ImgBltCanConvert(uint32_t dstFormat, uint32_t srcFormat, uint32_t flags, bool palettesEqual);

// Converts the first levels of two images of the same size; outPath gets 1
// for a direct conversion and 2 for one through ARGB 8888.
void ImgBltLevels(uint8_t** dstLevels, const uint8_t* dstPalette, ImgFormat dstFormat,
                  const uint32_t* dstPitches, uint8_t** srcLevels, const uint8_t* srcPalette,
                  ImgFormat srcFormat, const uint32_t* srcPitches, const ImgSize* size,
                  uint32_t levels, uint32_t flags, uint32_t* outPath);

// Copies the rectangle {left, top, right, bottom} of the source to a point of
// the destination in every level; levels that cannot be copied exactly are
// rebuilt from the level above.
void ImgBltRect(uint8_t** dstLevels, const uint8_t* dstPalette, ImgFormat dstFormat,
                const uint32_t dstPoint[2], const ImgSize* dstSize, const uint32_t* dstPitches,
                uint8_t** srcLevels, const uint8_t* srcPalette, ImgFormat srcFormat,
                const uint32_t srcRect[4], const ImgSize* srcSize, const uint32_t* srcPitches,
                uint32_t levels, uint32_t flags, uint32_t* outPath);
