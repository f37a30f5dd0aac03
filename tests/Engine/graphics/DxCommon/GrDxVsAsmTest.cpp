// The shared vs_1_1 token encoding, against tokens worked out by hand from
// the published format: bit 31 marks a register, bits 28-30 its type, bits
// 16-19 a write mask, 16-23 a swizzle (two bits a component, x first), bit
// 24 the negate modifier, bit 13 relative addressing.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/graphics/DxCommon/GrDxVsAsm.h"

using namespace GrDxVsAsm;

TEST(GrDxVsAsmTest, RegisterTokens) {
    struct Case {
        uint32_t got, want;
        const char* what;
    };
    const Case cases[] = {
        {Dst(Temp(3), XYZ), 0x80070003, "r3.xyz"},
        {Src(Input(7)), 0x90E40007, "v7"},
        {Sx(Const(71)), 0xA0000047, "c71.x (xxxx = 0)"},
        {Sz(Const(71)), 0xA0AA0047, "c71.z (zzzz = 0xAA)"},
        {Sw(Temp(0)), 0x80FF0000, "r0.w"},
        {Neg(Sy(Temp(2))), 0x81550002, "-r2.y (yyyy = 0x55)"},
        {Dst(kA0, X), 0xB0010000, "a0.x"},
        {Dst(kOPos, ZW), 0xC00C0000, "oPos.zw"},
        {Dst(kOFog, X), 0xC0010001, "oFog.x"},
        {Dst(OD(1)), 0xD00F0001, "oD1"},
        {Dst(OT(6), XY), 0xE0030006, "oT6.xy"},
        {Src(Const(75) | kRelative), 0xA0E4204B, "c[a0.x + 75]"},
        {Src(Temp(1), kSwzWyzx), 0x80270001, "r1.wyzx (3 | 1 << 2 | 2 << 4 | 0 << 6)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(RegNumber(Const(75) | kRelative), 75u);
    EXPECT_EQ(RegType(Sz(Const(71))), 2u);
}

TEST(GrDxVsAsmTest, EmitterWritesInstructions) {
    Array<uint32_t> tokens;
    CEmitter e(&tokens);
    e.Op(kOpMad, Dst(Temp(0), X), Src(Temp(1)), Sz(Const(4)), Sw(Const(4)));
    e.Renormalise(Temp(2));
    // mad r0.x, r1, c4.z, c4.w; dp3 r2.w, r2, r2; rsq r2.w, r2.w; mul r2.xyz, r2, r2.w
    const std::vector<uint32_t> want = {4,          0x80010000, 0x80E40001, 0xA0AA0004,
                                        0xA0FF0004, 8,          0x80080002, 0x80E40002,
                                        0x80E40002, 7,          0x80080002, 0x80FF0002,
                                        5,          0x80070002, 0x80E40002, 0x80FF0002};
    EXPECT_EQ(std::vector<uint32_t>(tokens.begin(), tokens.end()), want);
}
