#pragma once
// Image flips: mirrors every level of an image in place, horizontally,
// vertically or both (a turn by 180 degrees). Pixel formats are flipped pixel
// by pixel; DXT formats block by block, the pixels' index and alpha fields
// rearranged inside each block without decoding it. Levels too small for
// whole blocks are flipped inside their one block, or, when they fit neither
// way, through ARGB 8888.
//
// The flippers are registrations keyed by {unit, horizontal, vertical}, the
// unit being the bits per pixel or the DXT block group; the registry is
// filled by ImgFlipRegisterAll, which the first lookup runs.

#include <cstdint>

#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgRegistry.h"

struct ImgFlipKey {
    uint32_t unit;  // 8, 16, 24 or 32 bits per pixel, or block group 0 to 3
    uint32_t horizontal;
    uint32_t vertical;
};

uint32_t ImgFlipKeyHash(const ImgFlipKey& key);

class FlipperRegistration {
public:
    FlipperRegistration(uint32_t unit, uint32_t horizontal, uint32_t vertical)
        : key{unit, horizontal, vertical} {}

    // Flips one level in place; pitch is the distance between rows of pixels
    // (rows of blocks for block formats).
    virtual void Flip(uint8_t* pixels, const ImgSize* size, uint32_t pitch) const = 0;

    static uint32_t HashOf(const ImgFlipKey& k) { return ImgFlipKeyHash(k); }
    bool Matches(const ImgFlipKey& k) const {
        return key.unit == k.unit && key.horizontal == k.horizontal && key.vertical == k.vertical;
    }

    ImgFlipKey key;
    ImgRegistryNode<FlipperRegistration> node;

protected:
    ~FlipperRegistration() = default;  // registrations are static and never deleted
};

class FlipperRegistry : public ImgRegistry<FlipperRegistration, ImgFlipKey> {};

FlipperRegistry& ImgFlipRegisterAll();
const FlipperRegistration* ImgFlipFind(const ImgFlipKey& key);

// Flips levels 0 .. levelCount - 1 in place; width and height are level 0's.
void ImgFlipImage(uint8_t* const* levels, ImgFormat format, uint32_t width, uint32_t height,
                  uint32_t levelCount, uint32_t horizontal, uint32_t vertical);

// Flips a level of at most 4 by 4 pixels stored in one block.
void pImgFlipPartialDxt1(uint8_t* block, const ImgSize* size, uint32_t horizontal,
                         uint32_t vertical);
void pImgFlipPartialDxt3(uint8_t* block, const ImgSize* size, uint32_t horizontal,
                         uint32_t vertical);
void pImgFlipPartialDxt5(uint8_t* block, const ImgSize* size, uint32_t horizontal,
                         uint32_t vertical);
void pImgFlipPartialDxta(uint8_t* block, const ImgSize* size, uint32_t horizontal,
                         uint32_t vertical);
