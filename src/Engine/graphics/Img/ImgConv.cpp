// Converters between the formats stored one pixel at a time: row copies,
// unpacking into ARGB 8888, packing from ARGB 8888, three direct pairs and
// the blends; and the registration of every converter with its triples.

#include <cstring>

#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgPixel.h"

namespace {

// Colours are read in the machine's byte order, and the pointer must be aligned for uint32_t
// wherever one is read.
const uint32_t* pPal(const uint8_t* palette) { return reinterpret_cast<const uint32_t*>(palette); }

// Copies rows of Bytes-sized pixels; one block copy when the rectangle is contiguous.
template <uint32_t Bytes>
class CBltCopy final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    // Ignores both palettes: palette indices are copied as they are and keep their colours only
    // when the two palettes agree. Source and destination must not overlap, as memcpy requires.
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t*, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t*, uint32_t srcPitch,
                 const ImgSize* size) const override {
        size_t row = size_t(size->width) * Bytes;
        // Without gaps between rows, 100 pixels of 2 bytes with both pitches at 200 go in one
        // call. Otherwise rows are copied singly, and the destination's bytes between them stay
        // untouched.
        if (dstPitch == row && srcPitch == row) {
            std::memcpy(dst, src, row * size->height);
            return;
        }
        for (uint32_t y = 0; y < size->height; ++y, dst += dstPitch, src += srcPitch)
            std::memcpy(dst, src, row);
    }
};

// Source format S to ARGB 8888.
template <ImgFormat S>
class CBltUnpack final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    // Serves as the first half of a conversion that has no direct converter. The source palette is
    // handed to Unpack for every format, so the same loop covers palettized sources.
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t*, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t* srcPalette, uint32_t srcPitch,
                 const ImgSize* size) const override {
        using P = ImgPixel<S>;
        const uint32_t* pal = pPal(srcPalette);
        for (uint32_t y = 0; y < size->height; ++y, dst += dstPitch, src += srcPitch) {
            uint8_t* d = dst;
            const uint8_t* s = src;
            for (uint32_t x = 0; x < size->width; ++x, d += 4, s += P::Bytes)
                ImgPixel<IMG_FORMAT_ARGB8888>::Write(d, P::Unpack(P::Read(s), pal));
        }
    }
};

// Any source format S to destination format D by way of the ARGB 8888 rules,
// one pixel at a time (packing from ARGB 8888 and the direct pairs).
template <ImgFormat D, ImgFormat S>
class CBltPair final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    // Only one pixel at a time exists as ARGB 8888, so a direct pair needs no intermediate image.
    // The lookup table goes to Pack for destinations such as P 8, where a colour has to become a
    // palette index.
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t* dstLookup, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t* srcPalette, uint32_t srcPitch,
                 const ImgSize* size) const override {
        using PD = ImgPixel<D>;
        using PS = ImgPixel<S>;
        const uint32_t* pal = pPal(srcPalette);
        for (uint32_t y = 0; y < size->height; ++y, dst += dstPitch, src += srcPitch) {
            uint8_t* d = dst;
            const uint8_t* s = src;
            for (uint32_t x = 0; x < size->width; ++x, d += PD::Bytes, s += PS::Bytes)
                PD::Write(d, PD::Pack(PS::Unpack(PS::Read(s), pal), dstLookup));
        }
    }
};

// Blend of source format S over destination format D by the general rule.
template <ImgFormat D, ImgFormat S>
class CBltBlend final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    // The destination is input as well as output and must hold valid pixels beforehand. Its
    // palette turns a stored pixel into a colour; its lookup table serves the way back.
    void Convert(uint8_t* dst, const uint8_t* dstPalette, const uint8_t* dstLookup,
                 uint32_t dstPitch, const uint8_t* src, const uint8_t* srcPalette,
                 uint32_t srcPitch, const ImgSize* size) const override {
        using PD = ImgPixel<D>;
        using PS = ImgPixel<S>;
        const uint32_t* dpal = pPal(dstPalette);
        const uint32_t* spal = pPal(srcPalette);
        for (uint32_t y = 0; y < size->height; ++y, dst += dstPitch, src += srcPitch) {
            uint8_t* d = dst;
            const uint8_t* s = src;
            for (uint32_t x = 0; x < size->width; ++x, d += PD::Bytes, s += PS::Bytes) {
                // Both pixels are read with BlendRead, not with the Unpack of the plain
                // converters, and the source goes first into ImgPixelBlend.
                uint32_t sc = PS::BlendRead(PS::Read(s), spal);
                uint32_t dc = PD::BlendRead(PD::Read(d), dpal);
                PD::Write(d, PD::Pack(ImgPixelBlend(sc, dc), dstLookup));
            }
        }
    }
};

// ARGB 1555 over ARGB 1555: a source pixel with its alpha bit replaces the destination pixel.
class CBltBlend1555 final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t*, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t*, uint32_t srcPitch,
                 const ImgSize* size) const override {
        // The second byte of a pixel is its high byte, with alpha as the top bit. A source pixel
        // 0x801F, stored as 1F 80, is copied whole, alpha bit included; 0x7FFF, stored as FF 7F,
        // leaves the destination as it was.
        for (uint32_t y = 0; y < size->height; ++y, dst += dstPitch, src += srcPitch)
            for (uint32_t x = 0; x < size->width; ++x)
                if (src[2 * x + 1] & 0x80) {
                    dst[2 * x] = src[2 * x];
                    dst[2 * x + 1] = src[2 * x + 1];
                }
    }
};

// P 8 over P 8: an opaque source colour is taken whole, else the destination's
// colour stays; the chosen colour is mapped into the destination palette.
class CBltBlendP8 final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    void Convert(uint8_t* dst, const uint8_t* dstPalette, const uint8_t* dstLookup,
                 uint32_t dstPitch, const uint8_t* src, const uint8_t* srcPalette,
                 uint32_t srcPitch, const ImgSize* size) const override {
        using P = ImgPixel<IMG_FORMAT_P8>;
        const uint32_t* dpal = pPal(dstPalette);
        const uint32_t* spal = pPal(srcPalette);
        for (uint32_t y = 0; y < size->height; ++y, dst += dstPitch, src += srcPitch)
            for (uint32_t x = 0; x < size->width; ++x) {
                uint32_t sc = spal[src[x]];
                // Alpha 128 takes the source, 127 keeps the destination. A kept colour goes
                // through the lookup as well, so if the palette holds that colour twice, the index
                // written may differ from the one read.
                uint32_t c = (sc >> 24) >= 128 ? sc : dpal[dst[x]];
                dst[x] = uint8_t(P::Pack(c, dstLookup));
            }
    }
};

// One static converter object per triple, created on the first registration call.
template <class C, uint32_t D, uint32_t S, uint32_t F>
void pAdd(BlitterRegistry& registry) {
    // Each set of template arguments has its own static object, which lives on after the call, so
    // the registry can hold a pointer to it. The key is built destination first.
    static C s_converter(D, S, F);
    registry.Add(&s_converter);
}

template <ImgFormat S, uint32_t F = 0>
void pAddUnpack(BlitterRegistry& r) {
    pAdd<CBltUnpack<S>, IMG_FORMAT_ARGB8888, S, F>(r);
}
template <ImgFormat D, ImgFormat S, uint32_t F = 0>
void pAddPair(BlitterRegistry& r) {
    pAdd<CBltPair<D, S>, D, S, F>(r);
}
template <ImgFormat D, ImgFormat S>
void pAddBlend(BlitterRegistry& r) {
    pAdd<CBltBlend<D, S>, D, S, IMG_BLT_BLEND>(r);
}

}  // namespace

// Lookups compare all three key fields, so each combination of formats and flags needs its own
// entry; the flags used here are 0 and IMG_BLT_BLEND. A detour through ARGB 8888 needs both
// halves: a new format takes an unpacker to be a source and a packer to be a destination.
void ImgConvRegisterAll(BlitterRegistry& r) {
    // Each format to itself, plain.
    pAdd<CBltCopy<4>, 0, 0, 0>(r);
    // The byte count must equal the pixel size of the format number beside it: a smaller one would
    // copy part of each row, a larger one would run past its end.
    pAdd<CBltCopy<4>, 1, 1, 0>(r);
    pAdd<CBltCopy<2>, 2, 2, 0>(r);
    pAdd<CBltCopy<2>, 3, 3, 0>(r);
    pAdd<CBltCopy<3>, 4, 4, 0>(r);
    pAdd<CBltCopy<2>, 5, 5, 0>(r);
    pAdd<CBltCopy<2>, 6, 6, 0>(r);
    pAdd<CBltCopy<4>, 7, 7, 0>(r);
    pAdd<CBltCopy<2>, 8, 8, 0>(r);
    pAdd<CBltCopy<1>, 9, 9, 0>(r);
    pAdd<CBltCopy<1>, 10, 10, 0>(r);
    pAdd<CBltCopy<1>, 11, 11, 0>(r);
    pAdd<CBltCopy<1>, 12, 12, 0>(r);
    pAdd<CBltCopy<1>, 13, 13, 0>(r);
    pAdd<CBltCopy<2>, 14, 14, 0>(r);

    // Into ARGB 8888.
    pAddUnpack<IMG_FORMAT_ARGB4444>(r);
    pAddUnpack<IMG_FORMAT_ARGB1555>(r);
    pAddUnpack<IMG_FORMAT_RGB888>(r);
    pAddUnpack<IMG_FORMAT_RGB565>(r);
    pAddUnpack<IMG_FORMAT_RGB555>(r);
    pAddUnpack<IMG_FORMAT_AL88>(r);
    pAddUnpack<IMG_FORMAT_AL44>(r);
    pAddUnpack<IMG_FORMAT_AL8>(r);
    pAddUnpack<IMG_FORMAT_L8>(r);
    pAddUnpack<IMG_FORMAT_A8>(r);
    // R32F has no counterpart among the packers below, so this table converts it to ARGB 8888 but
    // not back.
    pAddUnpack<IMG_FORMAT_R32F>(r);
    pAddUnpack<IMG_FORMAT_P8>(r);
    pAddUnpack<IMG_FORMAT_VU88>(r);

    // From ARGB 8888.
    pAddPair<IMG_FORMAT_XRGB8888, IMG_FORMAT_ARGB8888>(r);
    pAddPair<IMG_FORMAT_ARGB4444, IMG_FORMAT_ARGB8888>(r);
    pAddPair<IMG_FORMAT_ARGB1555, IMG_FORMAT_ARGB8888>(r);
    pAddPair<IMG_FORMAT_RGB888, IMG_FORMAT_ARGB8888>(r);
    pAddPair<IMG_FORMAT_RGB565, IMG_FORMAT_ARGB8888>(r);
    pAddPair<IMG_FORMAT_RGB555, IMG_FORMAT_ARGB8888>(r);
    pAddPair<IMG_FORMAT_AL88, IMG_FORMAT_ARGB8888>(r);
    pAddPair<IMG_FORMAT_AL44, IMG_FORMAT_ARGB8888>(r);
    pAddPair<IMG_FORMAT_AL8, IMG_FORMAT_ARGB8888>(r);  // packs to luminance
    pAddPair<IMG_FORMAT_L8, IMG_FORMAT_ARGB8888>(r);   // same operation as AL 8
    pAddPair<IMG_FORMAT_A8, IMG_FORMAT_ARGB8888>(r);
    pAddPair<IMG_FORMAT_P8, IMG_FORMAT_ARGB8888>(r);
    pAddPair<IMG_FORMAT_VU88, IMG_FORMAT_ARGB8888>(r);

    // Direct pairs.
    pAddPair<IMG_FORMAT_RGB888, IMG_FORMAT_P8>(r);
    pAddPair<IMG_FORMAT_ARGB4444, IMG_FORMAT_A8>(r);
    pAddPair<IMG_FORMAT_RGB565, IMG_FORMAT_L8>(r);
    // Doubles as the first half of two-step conversions out of XRGB 8888, like the unpackers
    // above.
    pAddUnpack<IMG_FORMAT_XRGB8888>(r);

    // Blends of a format over itself.
    pAddBlend<IMG_FORMAT_ARGB8888, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_XRGB8888, IMG_FORMAT_XRGB8888>(r);
    pAddBlend<IMG_FORMAT_ARGB4444, IMG_FORMAT_ARGB4444>(r);
    pAdd<CBltBlend1555, 3, 3, IMG_BLT_BLEND>(r);
    // Plain copies under the blend flag: the source replaces the destination without mixing, as
    // for 11 and 14 below. The copies registered with flags 0 would not be found for a blend,
    // since the flag is part of the key.
    pAdd<CBltCopy<3>, 4, 4, IMG_BLT_BLEND>(r);
    pAdd<CBltCopy<2>, 5, 5, IMG_BLT_BLEND>(r);
    pAdd<CBltCopy<2>, 6, 6, IMG_BLT_BLEND>(r);
    pAddBlend<IMG_FORMAT_AL88, IMG_FORMAT_AL88>(r);
    pAddBlend<IMG_FORMAT_AL44, IMG_FORMAT_AL44>(r);
    pAddBlend<IMG_FORMAT_AL8, IMG_FORMAT_AL8>(r);
    pAdd<CBltCopy<1>, 11, 11, IMG_BLT_BLEND>(r);
    pAddBlend<IMG_FORMAT_A8, IMG_FORMAT_A8>(r);
    pAdd<CBltBlendP8, 13, 13, IMG_BLT_BLEND>(r);
    pAdd<CBltCopy<2>, 14, 14, IMG_BLT_BLEND>(r);

    // Blends from ARGB 8888.
    pAddBlend<IMG_FORMAT_XRGB8888, IMG_FORMAT_ARGB8888>(r);
    // These let a source without a direct blend be unpacked first and blended second: L 8 over RGB
    // 565 can use the L 8 unpacker and then the RGB 565 entry of this group.
    pAddBlend<IMG_FORMAT_ARGB4444, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_ARGB1555, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_RGB888, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_RGB565, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_RGB555, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_AL88, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_AL44, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_AL8, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_L8, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_A8, IMG_FORMAT_ARGB8888>(r);
    pAddBlend<IMG_FORMAT_P8, IMG_FORMAT_ARGB8888>(r);
}
