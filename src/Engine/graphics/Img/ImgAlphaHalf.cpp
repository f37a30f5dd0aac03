/*
 * Stretches one half of the alpha range of an image to the full range, in place, level by level.
 * ImgUnpack finds the unpacker for the format and half, then runs it with each level's own size;
 * ARGB pixels are changed directly, while DXT5 alpha blocks are decoded, mapped and encoded again.
 */
#include "Engine/graphics/Img/ImgAlphaHalf.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgDxt.h"

namespace {

// 127 maps to 254, and everything from 128 up is opaque.
inline uint32_t pLow(uint32_t a) { return a < 128 ? 2 * a : 255; }
// 128 maps to 0 and 255 to 254, so this half does not reach 255.
inline uint32_t pHigh(uint32_t a) { return a >= 128 ? 2 * (a - 128) : 0; }

template <bool Low>
class CUnpackArgb final : public ImgUnpackRegistration {
public:
    using ImgUnpackRegistration::ImgUnpackRegistration;
    void Unpack(uint8_t* pixels, const ImgSize* s) const override {
        uint64_t n = uint64_t(s->width) * s->height;
        for (uint64_t i = 0; i < n; ++i)
            pixels[4 * i + 3] = uint8_t(Low ? pLow(pixels[4 * i + 3]) : pHigh(pixels[4 * i + 3]));
    }
};

template <bool Low>
class CUnpackDxt5 final : public ImgUnpackRegistration {
public:
    using ImgUnpackRegistration::ImgUnpackRegistration;
    void Unpack(uint8_t* pixels, const ImgSize* s) const override {
        // Rounded up, so a level smaller than 4 x 4 still has one block.
        uint64_t n = uint64_t((s->width + 3) / 4) * ((s->height + 3) / 4);
        for (uint64_t b = 0; b < n; ++b) {
            uint8_t* block = pixels + 16 * b;
            if (block[0] == 0) continue;
            uint32_t px[16] = {};
            ImgDxtDecodeAlphaBlock(px, block);
            // Only the top byte of each px matters; the block's colour half is not involved.
            for (uint32_t& p : px) p = (Low ? pLow(p >> 24) : pHigh(p >> 24)) << 24;
            ImgDxtEncodeAlphaBlock(block, px);
        }
    }
};

template <class C>
void pAdd(ImgUnpackRegistry& registry, ImgFormat format, uint32_t lowHalf) {
    // There is one static object per class C, so each C can serve a single key. A second call with
    // the same C would find the object already built with the first key; this is why the half is a
    // template argument.
    static C s_unpacker(format, lowHalf);
    registry.Add(&s_unpacker);
}

}  // namespace

ImgUnpackRegistry& ImgUnpackRegisterAll() {
    static ImgUnpackRegistry* s_registry = [] {
        static ImgUnpackRegistry registry;
        pAdd<CUnpackArgb<true>>(registry, IMG_FORMAT_ARGB8888, 1);
        pAdd<CUnpackArgb<false>>(registry, IMG_FORMAT_ARGB8888, 0);
        pAdd<CUnpackDxt5<true>>(registry, IMG_FORMAT_DXT5, 1);
        pAdd<CUnpackDxt5<false>>(registry, IMG_FORMAT_DXT5, 0);
        return &registry;
    }();
    return *s_registry;
}

void ImgUnpack(uint8_t** levelTable, ImgFormat format, const ImgSize* size, uint32_t levels,
               uint32_t lowHalf) {
    const ImgUnpackRegistration* reg = ImgUnpackRegisterAll().Find({format, lowHalf});
    ASSERTMSG(reg, "ImgUnpack: no unpacker for this format and half");
    for (uint32_t i = 0; i < levels; ++i) {
        ImgSize s{ImgCalcLevelSide(size->width, i), ImgCalcLevelSide(size->height, i)};
        reg->Unpack(levelTable[i], &s);
    }
}
