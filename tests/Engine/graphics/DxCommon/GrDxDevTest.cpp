// Device arithmetic and light records shared by the Direct3D back ends.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/DxCommon/GrDxDev.h"
#include "Engine/graphics/DxCommon/GrDxLife.h"
#include "Engine/graphics/DxCommon/GrDxLight.h"

namespace {

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The masks the settings application tests, built from the named bits, against
// the numbers the description of the back ends gives for them.
TEST(GrDxDev, ChangeMasksAreTheDescribedNumbers) {
    struct Case {
        const char* name;
        uint32_t mask;
        uint32_t described;
    };
    const Case cases[] = {
        {"clip planes", kGrDxChangeClipPlanes, 0x2082},
        {"cursor", kGrDxChangeCursor, 0x2080},
        {"gamma ramp", kGrDxChangeGammaRamp, 0x20a0},
        {"viewport", kGrDxChangeViewport, 0x42080},
        {"fog (Direct3D 8)", kGrDxChangeFog, 0x20c0},
        {"filters", kGrDxChangeFilters, 0x24000},
        {"display change", kGrDxChangeDisplay, 0x2005},
        {"reset (Direct3D 9)", kGrDxChangeReset, 0x2b8d},
        {"reset (Direct3D 8)", kGrDxChangeResetNoDialogs, 0x2b85},
    };
    for (const Case& c : cases) EXPECT_EQ(c.mask, c.described) << c.name;
}

TEST(GrDxDev, FogRegisters) {
    float v[4];
    // 0x00FF8040: red 255/255 = 1, green 128/255 = 0.50196, blue 64/255 = 0.25098.
    GrDxFogColor(0x00FF8040u, v);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], 0.501960784f);
    EXPECT_FLOAT_EQ(v[2], 0.250980392f);
    EXPECT_FLOAT_EQ(v[3], 1.0f);
    // start 10, end 110: 1/(110-10) = 0.01, 110/100 = 1.1.
    GrDxFogRange(10, 110, v);
    EXPECT_FLOAT_EQ(v[0], 10.0f);
    EXPECT_FLOAT_EQ(v[1], 110.0f);
    EXPECT_FLOAT_EQ(v[2], 0.01f);
    EXPECT_FLOAT_EQ(v[3], 1.1f);
    // low 20, high 60: 1/(2*40) = 0.0125, 1/40 = 0.025, 60/40 = 1.5.
    GrDxHeightBand(20, 60, v);
    EXPECT_FLOAT_EQ(v[0], 20.0f);
    EXPECT_FLOAT_EQ(v[1], 0.0125f);
    EXPECT_FLOAT_EQ(v[2], 0.025f);
    EXPECT_FLOAT_EQ(v[3], 1.5f);
}

TEST(GrDxDev, FogSwitch) {
    EXPECT_TRUE(GrDxFogIsOn(10, 110));
    EXPECT_FALSE(GrDxFogIsOn(0, 0));    // end 0: off
    EXPECT_FALSE(GrDxFogIsOn(50, 10));  // end before start
    EXPECT_FALSE(GrDxFogIsOn(30, 30));  // equal: the range register would divide by zero
    EXPECT_TRUE(GrDxFogIsOn(-5, -1));   // negative but ordered
}

TEST(GrDxDev, FrameCapAndViewport) {
    EXPECT_EQ(GrDxFrameInterval(0), 0u);
    EXPECT_EQ(GrDxFrameInterval(60), 16u);  // 1000 / 60 rounded down
    EXPECT_EQ(GrDxFrameSleep(16, 5), 11u);
    EXPECT_EQ(GrDxFrameSleep(16, 16), 0u);
    EXPECT_EQ(GrDxFrameSleep(16, 400), 0u);
    // Right half, top quarter of 200 x 100: x 100..200, y (1-1)*100..(1-0.75)*100.
    const float f[4] = {0.5f, 0.75f, 1.0f, 1.0f};
    uint32_t r[4];
    GrDxViewportRect(f, 200, 100, r);
    EXPECT_EQ(r[0], 100u);
    EXPECT_EQ(r[1], 0u);
    EXPECT_EQ(r[2], 100u);
    EXPECT_EQ(r[3], 25u);
}

TEST(GrDxDev, GammaRampAlwaysChanges) {
    uint16_t current[3][256] = {};
    uint16_t ramp[3][256];
    GrDxGammaRamp(1.0f, current, ramp);
    // Gamma 1 is the identity: entry i = floor(i / 255 * 65535) = 257 i.
    EXPECT_EQ(ramp[0][1], 257u);
    EXPECT_EQ(ramp[1][128], 128u * 257u);
    EXPECT_EQ(ramp[2][255], 65535u);
    // Asking for the ramp in force flips bit 0 of the last entries.
    uint16_t again[3][256];
    GrDxGammaRamp(1.0f, ramp, again);
    EXPECT_EQ(again[0][255], 65534u);
    EXPECT_EQ(again[2][255], 65534u);
    EXPECT_EQ(again[1][128], ramp[1][128]);
}

std::vector<uint32_t> LightRecord(uint32_t slot, uint32_t type, float range0, float range1) {
    // Colours blue first: color (0.1, 0.2, 0.3) is blue 0.1, green 0.2, red 0.3.
    return {kDdiSizeLight, DDI_OP_LIGHT, slot,       type,         Bits(0.1f),
            Bits(0.2f),    Bits(0.3f),   Bits(0.4f), Bits(0.5f),   Bits(0.6f),
            Bits(1),       Bits(2),      Bits(3),    Bits(range0), Bits(range1)};
}

TEST(GrDxLight, ReadsTheRecordRedFirst) {
    GrDxLightRecord l;
    std::vector<uint32_t> rec = LightRecord(7, 1, 10, 64);
    GrDxReadLight(rec.data(), &l);
    EXPECT_EQ(l.slot, 7u);
    EXPECT_EQ(l.type, 1u);
    EXPECT_FLOAT_EQ(l.diffuse[0], 0.3f);
    EXPECT_FLOAT_EQ(l.diffuse[2], 0.1f);
    EXPECT_FLOAT_EQ(l.second[0], 0.6f);
    EXPECT_FLOAT_EQ(l.vector[2], 3.0f);
    EXPECT_FLOAT_EQ(l.range0, 10.0f);
    EXPECT_FLOAT_EQ(l.range1, 64.0f);
}

TEST(GrDxLight, Attenuation) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        uint32_t type;
        float range0, range1;
        float a0, a1, range;
    };
    const Case cases[] = {
        {1, inf, inf, 1, 0, 1e19f},          // both infinite: no fading
        {1, 10, 64, 0, 0.5f, 64},            // 32 / 64
        {1, 10, 1e20f, 0, 3.2e-19f, 1e19f},  // range limited
        {0, 10, 64, 1, 0, 1e19f},            // directional lights never fade
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> rec = LightRecord(0, c.type, c.range0, c.range1);
        GrDxLightRecord l;
        GrDxReadLight(rec.data(), &l);
        float a[3];
        float range = 0;
        GrDxLightAttenuation(l, a, &range);
        EXPECT_FLOAT_EQ(a[0], c.a0) << c.range1;
        EXPECT_FLOAT_EQ(a[1], c.a1) << c.range1;
        EXPECT_FLOAT_EQ(a[2], 0.0f);
        EXPECT_FLOAT_EQ(range, c.range) << c.range1;
    }
}

}  // namespace
