/*
 * Answers questions about a pixel format from one constant table indexed by format id, and
 * converts single packed pixels. The getters and the mask builder reach their row through pInfo,
 * which asserts the id first. Masks are derived from the channel widths by stacking them from bit
 * 0, and the reverse lookup rebuilds them format by format until one set matches. The converter
 * unpacks with the same stacking, so the widths in the table decide the layout for both. Nothing
 * here changes state.
 */
#include "Engine/graphics/Img/ImgFmt.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgPrec.h"

namespace {

struct FormatInfo {
    const char16_t* name;
    uint32_t bits;
    uint32_t alphaBits;
    ImgChannelBits channels;  // blue, green, red, alpha
    uint32_t flags;
};

// Rows must stay in the order of the IMG_FORMAT ids, since the id is the index. Zero widths mean
// that the format has no packed channels; AL 8 lists its one byte as red only, and the code below
// treats its alpha separately.
constexpr FormatInfo s_formats[IMG_FORMAT_COUNT] = {
    {u"ARGB 8888", 32, 8, {8, 8, 8, 8}, 0x0B2}, {u"XRGB 8888", 32, 8, {8, 8, 8, 0}, 0x012},
    {u"ARGB 4444", 16, 4, {4, 4, 4, 4}, 0x0B2}, {u"ARGB 1555", 16, 1, {5, 5, 5, 1}, 0x072},
    {u"RGB 888", 24, 0, {8, 8, 8, 0}, 0x012},   {u"RGB 565", 16, 0, {5, 6, 5, 0}, 0x012},
    {u"RGB 555", 16, 0, {5, 5, 5, 0}, 0x012},   {u"R 32F", 32, 0, {0, 0, 32, 0}, 0x100},
    {u"AL 88", 16, 8, {0, 0, 8, 8}, 0x1A4},     {u"AL 44", 8, 4, {0, 0, 4, 4}, 0x1A4},
    {u"AL 8", 8, 8, {0, 0, 8, 0}, 0x1A4},       {u"L 8", 8, 0, {0, 0, 8, 0}, 0x104},
    {u"A 8", 8, 8, {0, 0, 0, 8}, 0x0A2},        {u"P 8", 8, 1, {0, 0, 0, 0}, 0x078},
    {u"VU 88", 16, 0, {0, 0, 0, 0}, 0x400},     {u"DXT1", 4, 1, {0, 0, 0, 0}, 0x071},
    {u"DXT2", 8, 4, {0, 0, 0, 0}, 0x0B1},       {u"DXT3", 8, 4, {0, 0, 0, 0}, 0x0B1},
    {u"DXT4", 8, 4, {0, 0, 0, 0}, 0x0B1},       {u"DXT5", 8, 4, {0, 0, 0, 0}, 0x0B1},
    {u"DXTA", 4, 4, {0, 0, 0, 0}, 0x0A1},       {u"DXTL", 8, 0, {0, 0, 0, 0}, 0x011},
    {u"DXTN", 8, 0, {0, 0, 0, 0}, 0x201},
};

const FormatInfo& pInfo(ImgFormat format) {
    ASSERTMSG(format < IMG_FORMAT_COUNT, "ImgFmt: bad format");
    return s_formats[format];
}

}  // namespace

uint32_t ImgFormatGetFlags(ImgFormat format) { return pInfo(format).flags; }
uint32_t ImgFormatGetBits(ImgFormat format) { return pInfo(format).bits; }
uint32_t ImgFormatGetAlphaBits(ImgFormat format) { return pInfo(format).alphaBits; }
const ImgChannelBits& ImgFormatGetChannelBits(ImgFormat format) { return pInfo(format).channels; }
const char16_t* ImgFormatGetName(ImgFormat format) { return pInfo(format).name; }

ImgSize* ImgFormatGetBlockSize(ImgSize* out, ImgFormat format) {
    uint32_t side = (pInfo(format).flags & IMG_FMT_BLOCK) ? 4 : 1;
    out->width = side;
    out->height = side;
    return out;
}

void ImgFormatGetMasks(uint32_t masks[4], ImgFormat format) {
    const FormatInfo& info = pInfo(format);
    masks[0] = masks[1] = masks[2] = masks[3] = 0;
    // One byte serves as both luminance and alpha here, so the two masks overlap, which stacking
    // widths cannot express.
    if (format == IMG_FORMAT_AL8) {
        masks[2] = 0xFF;
        masks[3] = 0xFF;
        return;
    }
    if (format == IMG_FORMAT_VU88) {
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
        return;
    }
    const uint8_t widths[4] = {info.channels.blue, info.channels.green, info.channels.red,
                               info.channels.alpha};
    // Palette and block formats keep four zero masks. A 32-bit channel leaves too, because
    // shifting 1u by 32 is undefined. RGB 565 goes on to give 0x1F, 0x7E0 and 0xF800.
    if ((widths[0] | widths[1] | widths[2] | widths[3]) == 0 || widths[2] == 32) return;
    uint32_t shift = 0;
    for (int i = 0; i < 4; ++i) {
        masks[i] = ((1u << widths[i]) - 1) << shift;
        shift += widths[i];
    }
}

// The lowest matching id wins: XRGB 8888 and RGB 888 have equal masks, so the answer is XRGB 8888.
// VU 88 carries neither wanted flag and cannot be found this way.
ImgFormat ImgFormatFromMasks(const uint32_t masks[4], uint32_t luminance) {
    uint32_t wanted = luminance ? IMG_FMT_LUMINANCE : IMG_FMT_CHANNELS;
    for (ImgFormat f = 0; f < IMG_FORMAT_COUNT; ++f) {
        if (!(s_formats[f].flags & wanted)) continue;
        uint32_t m[4];
        ImgFormatGetMasks(m, f);
        if (m[0] == masks[0] && m[1] == masks[1] && m[2] == masks[2] && m[3] == masks[3]) return f;
    }
    return IMG_FORMAT_NONE;
}

uint32_t ImgFormatConvertPixel(ImgFormat dst, ImgFormat src, uint32_t pixel) {
    const FormatInfo& d = pInfo(dst);
    const FormatInfo& s = pInfo(src);
    ASSERTMSG(d.flags & (IMG_FMT_CHANNELS | IMG_FMT_LUMINANCE), "ImgFmt: destination not packed");
    ASSERTMSG(s.flags & (IMG_FMT_CHANNELS | IMG_FMT_LUMINANCE), "ImgFmt: source not packed");

    const uint8_t sw[4] = {s.channels.blue, s.channels.green, s.channels.red, s.channels.alpha};
    uint32_t c[4];  // blue, green, red, alpha
    uint32_t shift = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t value = sw[i] ? (pixel >> shift) & ((1u << sw[i]) - 1) : 0;
        c[i] = ImgPrecWiden(value, sw[i]);
        shift += sw[i];
    }
    // The single byte was unpacked as red; it is the alpha as well.
    if (src == IMG_FORMAT_AL8) c[3] = c[2];

    bool srcLum = (s.flags & IMG_FMT_LUMINANCE) != 0;
    bool dstLum = (d.flags & IMG_FMT_LUMINANCE) != 0;
    if (srcLum && !dstLum) {
        c[0] = c[1] = c[2];
    } else if (dstLum && !srcLum) {
        // Luminance is the plain average of the three widened channels, rounded down, and is
        // packed from the red slot.
        c[0] = c[1] = c[2] = (c[0] + c[1] + c[2]) / 3;
    }

    const uint8_t dw[4] = {d.channels.blue, d.channels.green, d.channels.red, d.channels.alpha};
    uint32_t out = 0;
    shift = 0;
    for (int i = 0; i < 4; ++i) {
        if (dw[i]) out |= ImgPrecNarrow(c[i], dw[i]) << shift;
        shift += dw[i];
    }
    return out;
}
