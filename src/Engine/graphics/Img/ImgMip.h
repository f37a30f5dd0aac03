#pragma once
// Mip-map generation: each level is built from the level above it by the
// filter registered for the image's pixel format.
//
// The registry is filled by ImgMipRegisterAll, which the first lookup runs.

#include <cstdint>

#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgRegistry.h"

class MipFilterRegistration {
public:
    explicit MipFilterRegistration(ImgFormat format) : key(format) {}

    // dst and src address the first pixel of the destination and source
    // areas; dstSize is the destination size; a pitch of 0 means packed rows.
    virtual void ReduceBoth(uint8_t* dst, uint32_t dstPitch, const ImgSize* dstSize,
                            const uint8_t* src, uint32_t srcPitch) const = 0;
    virtual void ReduceWidth(uint8_t* dst, uint32_t dstPitch, const ImgSize* dstSize,
                             const uint8_t* src, uint32_t srcPitch) const = 0;
    virtual void ReduceHeight(uint8_t* dst, uint32_t dstPitch, const ImgSize* dstSize,
                              const uint8_t* src, uint32_t srcPitch) const = 0;

    static uint32_t HashOf(ImgFormat format) { return format; }
    bool Matches(ImgFormat format) const { return key == format; }

    ImgFormat key;
    ImgRegistryNode<MipFilterRegistration> node;

protected:
    ~MipFilterRegistration() = default;  // registrations are static and never deleted
};

class MipFilterRegistry : public ImgRegistry<MipFilterRegistration, ImgFormat> {};

// Fills the registry once (safe to call any number of times) and returns it.
MipFilterRegistry& ImgMipRegisterAll();

// Registers the filters of the packed pixel formats.
void ImgMipFiltersRegisterAll(MipFilterRegistry& registry);

// Filter of a format, or null.
const MipFilterRegistration* ImgMipFind(ImgFormat format);

// Builds levels first to end - 1 of an image whose level 0 has the given size,
// each from the level above; pitches (or null for packed rows) per level.
void ImgMipGenerate(uint8_t** levels, ImgFormat format, const ImgSize* size,
                    const uint32_t* pitches, uint32_t first, uint32_t end);
