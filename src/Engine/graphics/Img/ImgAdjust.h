#pragma once
// Colour-matrix adjustment: one affine transform of the blue, green and red
// channels, applied in place to every level of an image; alpha never changes.
// Callers start from the identity and compose ready-made transforms:
//
//   ImgAdjMatrix m;
//   ImgAdjMatrixIdentity(&m);
//   ImgAdjMatrixBrightnessContrast(&m, 0.1f, 1.2f);
//   ImgAdjMatrixHsv(&m, hue, 1.0f, 1.0f);          // applied after the first
//   ImgAdjust(levels, format, &size, levelCount, &m);
//
// Each pixel format has its adjuster, a registration keyed by the format;
// the registry is filled by ImgAdjRegisterAll, which the first lookup runs.

#include <cstdint>

#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgRegistry.h"

// Row r computes output channel r (blue, green, red) from the input blue,
// green, red weights and an offset, on the 0..255 scale.
struct ImgAdjMatrix {
    float m[3][4];
};

class AdjusterRegistration {
public:
    explicit AdjusterRegistration(ImgFormat format) : key(format) {}

    // Adjusts one tightly packed level in place; fixed is the matrix in 16.16.
    virtual void Adjust(uint8_t* pixels, const ImgSize* size, const int32_t fixed[12]) const = 0;

    static uint32_t HashOf(ImgFormat format) { return format; }
    bool Matches(ImgFormat format) const { return key == format; }

    ImgFormat key;
    ImgRegistryNode<AdjusterRegistration> node;

protected:
    ~AdjusterRegistration() = default;  // registrations are static and never deleted
};

class AdjusterRegistry : public ImgRegistry<AdjusterRegistration, ImgFormat> {};

AdjusterRegistry& ImgAdjRegisterAll();
const AdjusterRegistration* ImgAdjFind(ImgFormat format);

void ImgAdjMatrixIdentity(ImgAdjMatrix* m);
// m becomes a after m.
void ImgAdjMatrixConcat(const ImgAdjMatrix* a, ImgAdjMatrix* m);
// x becomes contrast * (x - 128) + 128 + 256 * brightness, after m.
void ImgAdjMatrixBrightnessContrast(ImgAdjMatrix* m, float brightness, float contrast);
void ImgAdjMatrixChannelBrightness(ImgAdjMatrix* m, float blue, float green, float red,
                                   float contrast);
void ImgAdjMatrixChannelScale(ImgAdjMatrix* m, float blue, float green, float red);
// Turns chroma about the grey axis by hue (radians), scales chroma by
// saturation and grey by value, after m.
void ImgAdjMatrixHsv(ImgAdjMatrix* m, float hue, float saturation, float value);

// The matrix in 16.16 fixed point; entries beyond 32 bits saturate.
void ImgAdjMatrixToFixed(int32_t fixed[12], const ImgAdjMatrix* m);

// Applies m to levels 0 .. levelCount - 1 in place; size is level 0's.
void ImgAdjust(uint8_t* const* levels, ImgFormat format, const ImgSize* size, uint32_t levelCount,
               const ImgAdjMatrix* m);
