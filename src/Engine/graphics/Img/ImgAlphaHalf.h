#pragma once
// Alpha-half unpacking: expands the low (0..127) or high (128..255) half of
// the alpha range of an image to the full range, in place. Served formats:
// ARGB 8888 and DXT5, one registration per format and half.

#include <cstdint>

#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgRegistry.h"

struct ImgUnpackKey {
    ImgFormat format;
    uint32_t lowHalf;
};

class ImgUnpackRegistration {
public:
    ImgUnpackRegistration(ImgFormat format, uint32_t lowHalf) : key{format, lowHalf} {}

    // Rewrites one packed level in place.
    virtual void Unpack(uint8_t* pixels, const ImgSize* levelSize) const = 0;

    static uint32_t HashOf(const ImgUnpackKey& k) {
        return k.lowHalf == 1 ? k.format << 1 : k.format;
    }
    bool Matches(const ImgUnpackKey& k) const {
        return key.format == k.format && key.lowHalf == k.lowHalf;
    }

    ImgUnpackKey key;
    ImgRegistryNode<ImgUnpackRegistration> node;

protected:
    ~ImgUnpackRegistration() = default;  // registrations are static and never deleted
};

class ImgUnpackRegistry : public ImgRegistry<ImgUnpackRegistration, ImgUnpackKey> {};

// Fills the registry once (safe to call any number of times) and returns it.
ImgUnpackRegistry& ImgUnpackRegisterAll();

// Rewrites levels 0 .. levels - 1 of an image whose level 0 has the given size.
void ImgUnpack(uint8_t** levelTable, ImgFormat format, const ImgSize* size, uint32_t levels,
               uint32_t lowHalf);
