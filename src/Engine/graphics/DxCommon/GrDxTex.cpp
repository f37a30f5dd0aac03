/*
 * Answers questions about pixel formats by number alone and estimates texture memory, holding no
 * state and touching no device. Two numberings are in use: the alpha test takes the engine's
 * IMG_FORMAT values, while the bit count and the 16-bit display test take Direct3D format numbers,
 * so a value for one must not be passed to the other.
 */
#include "Engine/graphics/DxCommon/GrDxTex.h"

#include "Engine/graphics/Img/ImgFmt.h"

namespace {

// Direct3D format numbers (equal in versions 8 and 9).
enum : uint32_t {
    kR8G8B8 = 20,
    kA8R8G8B8 = 21,
    kX8R8G8B8 = 22,
    kR5G6B5 = 23,
    kX1R5G5B5 = 24,
    kA1R5G5B5 = 25,
    kA4R4G4B4 = 26,
    kR3G3B2 = 27,
    kA8 = 28,
    kA8R3G3B2 = 29,
    kX4R4G4B4 = 30,
    kA8P8 = 40,
    kV8U8 = 60,
    kV16U16 = 64,
    kG16R16 = 34,
};

// The first character lands in the lowest byte, so D, X, T, 1 gives 0x31545844; the uint8_t casts
// keep a negative char from setting the higher bytes.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

}  // namespace

uint32_t DxTextureBytes(uint32_t bits, uint32_t width, uint32_t height, uint32_t levels,
                        uint32_t lod) {
    if (levels <= 1) lod = 0;
    // Shifting a 32-bit value by 32 or more is undefined, so such a lod gives 0, which is then
    // raised to 1 like any side shifted away.
    uint32_t w = lod < 32 ? width >> lod : 0;
    uint32_t h = lod < 32 ? height >> lod : 0;
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    uint64_t bytes = uint64_t(bits) * w * h / 8;
    // A full mip chain approaches 4/3 of its top level, and any count above one is charged that
    // much: 256x256 at 32 bits is 262144 bytes, or 349525 with mips.
    if (levels > 1) bytes = bytes * 4 / 3;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

bool DxTexRt16Allowed(uint32_t displayFormat) {
    switch (displayFormat) {
        case kR5G6B5:
        case kX1R5G5B5:
        case kA1R5G5B5:
        case kA4R4G4B4:
        case kX4R4G4B4:
            return true;
        default:
            return false;
    }
}

bool GrDxFormatHasAlpha(uint32_t f) {
    switch (f) {
        case IMG_FORMAT_ARGB8888:
        case IMG_FORMAT_ARGB4444:
        case IMG_FORMAT_ARGB1555:
        case IMG_FORMAT_AL88:
        case IMG_FORMAT_AL44:
        case IMG_FORMAT_A8:
        // DXT1 counts because its blocks can encode transparent texels.
        case IMG_FORMAT_DXT1:
        case IMG_FORMAT_DXT2:
        case IMG_FORMAT_DXT3:
        case IMG_FORMAT_DXT4:
        case IMG_FORMAT_DXT5:
        case IMG_FORMAT_DXTA:
            return true;
        default:
            return false;
    }
}

uint32_t GrDxFormatBits(uint32_t f) {
    switch (f) {
        case kR8G8B8:
            return 24;
        case kA8R8G8B8:
        case kX8R8G8B8:
        case kG16R16:
        case kV16U16:
            return 32;
        case kR5G6B5:
        case kX1R5G5B5:
        case kA1R5G5B5:
        case kA4R4G4B4:
        case kA8R3G3B2:
        case kX4R4G4B4:
        case kA8P8:
        case kV8U8:
            return 16;
        case kR3G3B2:
        case kA8:
            return 8;
        default:
            break;
    }
    // A 4x4 block takes 8 bytes in DXT1 and 16 in the others, hence 4 and 8 bits per pixel; 0
    // means an unlisted format.
    if (f == FourCc('D', 'X', 'T', '1')) return 4;
    if (f == FourCc('D', 'X', 'T', '2') || f == FourCc('D', 'X', 'T', '3') ||
        f == FourCc('D', 'X', 'T', '4') || f == FourCc('D', 'X', 'T', '5'))
        return 8;
    return 0;
}
