#pragma once
// DXT block codec: 4x4 blocks of ARGB 8888 pixels to the S3TC block layouts
// (DXT1 to DXT5) and the own DXTA, DXTL and DXTN layouts, and back. Pixel 0
// is the top left; in every packed index field pixel 0 takes the lowest bits.

#include <cstdint>

#include "Engine/graphics/Img/ImgFmt.h"

// Encoder kinds: which blocks a call writes.
enum : uint32_t {
    IMG_DXT_KIND_COLOR = 0,     // colour block only, every pixel counts
    IMG_DXT_KIND_DXT1 = 1,      // colour block with one-bit transparency
    IMG_DXT_KIND_EXPLICIT = 2,  // explicit 4-bit alpha block, colour block
    IMG_DXT_KIND_INTERP = 3,    // interpolated alpha block, colour block
};

// Modes: what happens to colour and alpha.
enum : uint32_t {
    IMG_DXT_MODE_PLAIN = 0,
    IMG_DXT_MODE_PREMUL = 1,      // colours premultiplied by alpha
    IMG_DXT_MODE_BRIGHTNESS = 2,  // alpha holds the brightness, colour is scaled up by it
    IMG_DXT_MODE_ALPHA_ONLY = 3,  // alpha block only
};

// Encodes 16 pixels (changed: used as scratch); writes 2 or 4 words at out.
void ImgDxtEncodeBlock(uint32_t* out, uint32_t* outWords, uint32_t pixels[16], uint32_t kind,
                       uint32_t mode);

// Decodes one block of kind 1, 2 or 3 into 16 pixels.
void ImgDxtDecodeBlock(uint32_t pixels[16], const uint8_t* block, uint32_t kind, uint32_t mode);

// Interpolated alpha block of the pixels' alphas, and its decoding into the alpha bytes.
void ImgDxtEncodeAlphaBlock(uint8_t block[8], const uint32_t pixels[16]);
void ImgDxtDecodeAlphaBlock(uint32_t pixels[16], const uint8_t block[8]);

// Colour block rendering one ARGB colour as closely as possible, all 16 indices equal.
void ImgDxtEncodeSolidBlock(uint32_t block[2], uint32_t colour, uint32_t threeColourAllowed);

// Interpolated alpha block with a0 = a1 = alpha and every code 0; alpha at most 255.
void ImgDxtSolidAlphaBlock(uint32_t block[2], uint32_t alpha);

// Alpha of a DXT5 level at texture coordinates uv (each in 0..1).
uint32_t ImgSampleAlpha(const uint8_t* data, ImgFormat format, const ImgSize* size,
                        const float uv[2]);

// Block tables shared by the converters and filters.
// Four ARGB colours of a colour block (c0 | c1 << 16); with dxt1Alpha the
// entries are opaque except entry 3 of a three-colour block, else alpha 0.
void ImgDxtColorTable(uint32_t table[4], uint32_t endpoints, bool dxt1Alpha);
// Eight alphas of an interpolated alpha block's endpoints.
void ImgDxtAlphaTable(uint32_t table[8], uint32_t a0, uint32_t a1);

// Encoder kind and mode of a block format (15 to 22).
struct ImgDxtModes {
    uint32_t kind;
    uint32_t mode;
};
ImgDxtModes ImgDxtFormatModes(ImgFormat format);

// Little-endian words of blocks in memory.
inline uint32_t ImgDxtLoad32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void ImgDxtStore32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

class BlitterRegistry;
class MipFilterRegistry;
// Registers the converters that read or write block formats and the blends into them.
void ImgDxtConvRegisterAll(BlitterRegistry& registry);
// Registers the mip filters of the block formats.
void ImgDxtMipRegisterAll(MipFilterRegistry& registry);
