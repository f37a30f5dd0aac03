/*
 * Gives each format a set of static functions, so that code templated on the format can go from
 * memory to stored value to ARGB 8888 and back. A conversion chains Read and Unpack of the source
 * with Pack and Write of the target, and a blend passes two BlendRead values to ImgPixelBlend.
 * Nothing here keeps state; the palette and its inverse are passed in and matter to P 8 alone.
 * Formats that lack BlendRead or Pack cannot be used where a template calls them, which shows up
 * as a compile error.
 */
#pragma once
// Per-pixel rules of the formats stored one pixel at a time (ids 0 to 14):
// reading and writing a pixel, unpacking to ARGB 8888 and packing from it.
// The converters, the blends and the tests share these inline rules.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Engine/graphics/Img/ImgAlpha.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgPrec.h"

namespace IImgPixel {

inline uint32_t pLoad16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
// Copies in the byte order of the machine and works at any address, whereas pLoad16 builds its
// value with the low byte first on every machine.
inline uint32_t pLoad32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void pStore16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void pStore32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Masks nothing: a component above 255 would spill into the channel above it.
inline uint32_t pArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace IImgPixel

// Luminance of an ARGB 8888 colour; white gives 255 and every grey itself.
inline uint32_t ImgPixelLuminance(uint32_t argb) {
    uint32_t r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    // The weights add up to 65793, which is 65536 + 257. A grey g therefore gives g plus 257 * g /
    // 65536, and that extra stays below 1 up to g = 255, so the shift returns g exactly. Alpha is
    // ignored.
    return (14443 * r + 46649 * g + 4701 * b) >> 16;
}

// Key of an ARGB 8888 colour in a palette inverse (its RGB 565 value).
inline uint32_t ImgPixelKey565(uint32_t argb) {
    // The bit layout has to match the index that ImgPalCreateInverse splits into 5, 6 and 5 bits;
    // white gives 65535.
    return ImgPrec8To5[(argb >> 16) & 255] << 11 | ImgPrec8To6[(argb >> 8) & 255] << 5 |
           ImgPrec8To5[argb & 255];
}

// R 32F to a byte: the low 8 bits of floor(f * 255). Values outside the
// defined range 0 <= f * 255 <= 4194303 (and NaN) are clamped into it.
inline uint32_t ImgPixelFloatByte(float f) {
    float x = f * 255.0f;
    // Written as a negated comparison because every comparison with NaN is false; x < 0 would let
    // NaN through to the cast.
    if (!(x >= 0.0f)) x = 0.0f;
    // Without this limit a huge or infinite value would make the cast to an integer undefined. The
    // limit has the low byte 255. Below it the byte wraps instead of saturating: 1.0 gives 255,
    // but 2.0 gives 510 & 255 = 254.
    if (x > 4194303.0f) x = 4194303.0f;
    return static_cast<uint32_t>(std::floor(x)) & 255;
}

// Rules of one format: Bytes, Read/Write of the stored value, Unpack to
// ARGB 8888 (palette for P 8), Pack from ARGB 8888 (inverse for P 8), and
// BlendRead, the ARGB 8888 value a blend sees (XRGB 8888 keeps its top byte).
template <ImgFormat F>
struct ImgPixel;

// The stored value already is the common form, so each conversion passes it through.
template <>
struct ImgPixel<IMG_FORMAT_ARGB8888> {
    static constexpr uint32_t Bytes = 4;
    static uint32_t Read(const uint8_t* p) { return IImgPixel::pLoad32(p); }
    static void Write(uint8_t* p, uint32_t v) { IImgPixel::pStore32(p, v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) { return v; }
    static uint32_t BlendRead(uint32_t v, const uint32_t*) { return v; }
    static uint32_t Pack(uint32_t c, const uint8_t*) { return c; }
};

// Inherits everything but Unpack, which forces alpha to 255. Pack therefore stores the alpha of
// the colour in the unused byte, and a later BlendRead returns it.
template <>
struct ImgPixel<IMG_FORMAT_XRGB8888> : ImgPixel<IMG_FORMAT_ARGB8888> {
    static uint32_t Unpack(uint32_t v, const uint32_t*) { return v | 0xFF000000u; }
};

template <>
struct ImgPixel<IMG_FORMAT_ARGB4444> {
    static constexpr uint32_t Bytes = 2;
    static uint32_t Read(const uint8_t* p) { return IImgPixel::pLoad16(p); }
    static void Write(uint8_t* p, uint32_t v) { IImgPixel::pStore16(p, v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) {
        return IImgPixel::pArgb(ImgPrec4To8[v >> 12 & 15], ImgPrec4To8[v >> 8 & 15],
                                ImgPrec4To8[v >> 4 & 15], ImgPrec4To8[v & 15]);
    }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return Unpack(v, pal); }
    // Narrowing undoes the widening of Unpack: nibble 8 widens to 136, and (136 - 8 + 8) >> 4 is 8
    // again.
    static uint32_t Pack(uint32_t c, const uint8_t*) {
        return uint32_t(ImgPrec8To4[c >> 24]) << 12 | uint32_t(ImgPrec8To4[c >> 16 & 255]) << 8 |
               uint32_t(ImgPrec8To4[c >> 8 & 255]) << 4 | ImgPrec8To4[c & 255];
    }
};

// The single alpha bit unpacks to 0 or 255 and is set from alpha 128 up. Colour bits are kept even
// when the alpha bit is clear.
template <>
struct ImgPixel<IMG_FORMAT_ARGB1555> {
    static constexpr uint32_t Bytes = 2;
    static uint32_t Read(const uint8_t* p) { return IImgPixel::pLoad16(p); }
    static void Write(uint8_t* p, uint32_t v) { IImgPixel::pStore16(p, v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) {
        return IImgPixel::pArgb((v & 0x8000) ? 255 : 0, ImgPrec5To8[v >> 10 & 31],
                                ImgPrec5To8[v >> 5 & 31], ImgPrec5To8[v & 31]);
    }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return Unpack(v, pal); }
    static uint32_t Pack(uint32_t c, const uint8_t*) {
        return (c >> 24 >= 128 ? 0x8000u : 0u) | uint32_t(ImgPrec8To5[c >> 16 & 255]) << 10 |
               uint32_t(ImgPrec8To5[c >> 8 & 255]) << 5 | ImgPrec8To5[c & 255];
    }
};

template <>
struct ImgPixel<IMG_FORMAT_RGB888> {
    static constexpr uint32_t Bytes = 3;
    // Goes byte by byte, since a 4-byte load would reach into the next pixel, or past the buffer
    // at the last one. Bytes 0, 1 and 2 are blue, green and red.
    static uint32_t Read(const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    static void Write(uint8_t* p, uint32_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    static uint32_t Unpack(uint32_t v, const uint32_t*) { return v | 0xFF000000u; }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return Unpack(v, pal); }
    static uint32_t Pack(uint32_t c, const uint8_t*) { return c & 0xFFFFFFu; }
};

template <>
struct ImgPixel<IMG_FORMAT_RGB565> {
    static constexpr uint32_t Bytes = 2;
    static uint32_t Read(const uint8_t* p) { return IImgPixel::pLoad16(p); }
    static void Write(uint8_t* p, uint32_t v) { IImgPixel::pStore16(p, v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) {
        return IImgPixel::pArgb(255, ImgPrec5To8[v >> 11 & 31], ImgPrec6To8[v >> 5 & 63],
                                ImgPrec5To8[v & 31]);
    }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return Unpack(v, pal); }
    // Uses the same key as the palette inverse, so a colour packed to 565 is also the index of its
    // palette match.
    static uint32_t Pack(uint32_t c, const uint8_t*) { return ImgPixelKey565(c); }
};

// Bit 15 is ignored by Unpack and written as 0 by Pack.
template <>
struct ImgPixel<IMG_FORMAT_RGB555> {
    static constexpr uint32_t Bytes = 2;
    static uint32_t Read(const uint8_t* p) { return IImgPixel::pLoad16(p); }
    static void Write(uint8_t* p, uint32_t v) { IImgPixel::pStore16(p, v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) {
        return IImgPixel::pArgb(255, ImgPrec5To8[v >> 10 & 31], ImgPrec5To8[v >> 5 & 31],
                                ImgPrec5To8[v & 31]);
    }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return Unpack(v, pal); }
    static uint32_t Pack(uint32_t c, const uint8_t*) {
        return uint32_t(ImgPrec8To5[c >> 16 & 255]) << 10 |
               uint32_t(ImgPrec8To5[c >> 8 & 255]) << 5 | ImgPrec8To5[c & 255];
    }
};

// Read and Write carry the bit pattern of the float, not its numeric value; Unpack alone
// reinterprets it and returns an opaque grey. There is no BlendRead and no Pack, so the format
// serves as the source of a conversion but not as its target.
template <>
struct ImgPixel<IMG_FORMAT_R32F> {
    static constexpr uint32_t Bytes = 4;
    static uint32_t Read(const uint8_t* p) { return IImgPixel::pLoad32(p); }
    static void Write(uint8_t* p, uint32_t v) { IImgPixel::pStore32(p, v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) {
        float f;
        std::memcpy(&f, &v, 4);
        uint32_t b = ImgPixelFloatByte(f);
        return IImgPixel::pArgb(255, b, b, b);
    }
};

// Luminance is the low byte and alpha the high one. Packing a coloured pixel loses its hue, as
// Unpack repeats the luminance in all three channels.
template <>
struct ImgPixel<IMG_FORMAT_AL88> {
    static constexpr uint32_t Bytes = 2;
    static uint32_t Read(const uint8_t* p) { return IImgPixel::pLoad16(p); }
    static void Write(uint8_t* p, uint32_t v) { IImgPixel::pStore16(p, v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) {
        uint32_t l = v & 255;
        return IImgPixel::pArgb(v >> 8 & 255, l, l, l);
    }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return Unpack(v, pal); }
    static uint32_t Pack(uint32_t c, const uint8_t*) {
        return ImgPixelLuminance(c) | (c >> 24) << 8;
    }
};

// Alpha is the high nibble and luminance the low one: 80FFFFFF packs to 8F.
template <>
struct ImgPixel<IMG_FORMAT_AL44> {
    static constexpr uint32_t Bytes = 1;
    static uint32_t Read(const uint8_t* p) { return p[0]; }
    static void Write(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) {
        uint32_t l = ImgPrec4To8[v & 15];
        return IImgPixel::pArgb(ImgPrec4To8[v >> 4 & 15], l, l, l);
    }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return Unpack(v, pal); }
    static uint32_t Pack(uint32_t c, const uint8_t*) {
        return uint32_t(ImgPrec8To4[c >> 24]) << 4 | ImgPrec8To4[ImgPixelLuminance(c)];
    }
};

// One byte serves as alpha and as all three colours: 40 unpacks to 40404040. Pack takes the byte
// from the luminance alone, so the alpha of the source colour is lost.
template <>
struct ImgPixel<IMG_FORMAT_AL8> {
    static constexpr uint32_t Bytes = 1;
    static uint32_t Read(const uint8_t* p) { return p[0]; }
    static void Write(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) { return (v & 255) * 0x01010101u; }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return Unpack(v, pal); }
    static uint32_t Pack(uint32_t c, const uint8_t*) { return ImgPixelLuminance(c); }
};

// Alpha is dropped by Pack and comes back as 255.
template <>
struct ImgPixel<IMG_FORMAT_L8> {
    static constexpr uint32_t Bytes = 1;
    static uint32_t Read(const uint8_t* p) { return p[0]; }
    static void Write(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) {
        return 0xFF000000u | (v & 255) * 0x010101u;
    }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return Unpack(v, pal); }
    static uint32_t Pack(uint32_t c, const uint8_t*) { return ImgPixelLuminance(c); }
};

// Keeps alpha alone; the colour comes back as white, so 80 unpacks to 80FFFFFF.
template <>
struct ImgPixel<IMG_FORMAT_A8> {
    static constexpr uint32_t Bytes = 1;
    static uint32_t Read(const uint8_t* p) { return p[0]; }
    static void Write(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) { return (v & 255) << 24 | 0xFFFFFFu; }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return Unpack(v, pal); }
    static uint32_t Pack(uint32_t c, const uint8_t*) { return c >> 24; }
};

// Unpack and BlendRead index the palette directly, so they need all 256 entries, and their result
// has whatever alpha the entry holds.
template <>
struct ImgPixel<IMG_FORMAT_P8> {
    static constexpr uint32_t Bytes = 1;
    static uint32_t Read(const uint8_t* p) { return p[0]; }
    static void Write(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); }
    static uint32_t Unpack(uint32_t v, const uint32_t* pal) { return pal[v & 255]; }
    static uint32_t BlendRead(uint32_t v, const uint32_t* pal) { return pal[v & 255]; }
    // Needs the full 65537-byte inverse. The threshold of 128 is the one by which the matcher
    // picks its opaque entries; anything below goes to the extra entry 65536, whatever its colour.
    static uint32_t Pack(uint32_t c, const uint8_t* inverse) {
        return c >> 24 >= 128 ? inverse[ImgPixelKey565(c)] : inverse[65536];
    }
};

// The stored bytes are signed, and flipping the top bit moves them to an unsigned range: 80 (-128)
// becomes 0, 0 becomes 128, 7F becomes 255. The low byte goes to red and the high byte to green.
// Blue and alpha are fixed at 255 and dropped by Pack; there is no BlendRead.
template <>
struct ImgPixel<IMG_FORMAT_VU88> {
    static constexpr uint32_t Bytes = 2;
    static uint32_t Read(const uint8_t* p) { return IImgPixel::pLoad16(p); }
    static void Write(uint8_t* p, uint32_t v) { IImgPixel::pStore16(p, v); }
    static uint32_t Unpack(uint32_t v, const uint32_t*) {
        return IImgPixel::pArgb(255, (v & 255) ^ 0x80, (v >> 8 & 255) ^ 0x80, 255);
    }
    static uint32_t Pack(uint32_t c, const uint8_t*) {
        return ((c >> 16 & 255) ^ 0x80) | ((c >> 8 & 255) ^ 0x80) << 8;
    }
};

// General blend of two ARGB 8888 values: colour by the source's 4-bit weight,
// alpha the larger of the two.
inline uint32_t ImgPixelBlend(uint32_t s, uint32_t d) {
    uint32_t sa = s >> 24, da = d >> 24;
    uint32_t k = ImgAlphaBlendWeight(sa);
    // The weights k and 15 - k are complementary, so k has to lie in 0 to 15. pArgb does not mask,
    // so the two table values added for a channel must not exceed 255 together.
    const auto& ws = ImgAlphaWeight[k];
    const auto& wd = ImgAlphaWeight[15 - k];
    uint32_t r = ws[s >> 16 & 255] + wd[d >> 16 & 255];
    uint32_t g = ws[s >> 8 & 255] + wd[d >> 8 & 255];
    uint32_t b = ws[s & 255] + wd[d & 255];
    // Alpha is not weighted: source 64 over destination 200 keeps 200.
    return IImgPixel::pArgb(sa > da ? sa : da, r, g, b);
}
