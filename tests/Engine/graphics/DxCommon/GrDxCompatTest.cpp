// The compatibility tables in the numbering of both Direct3D back ends.

#include <gtest/gtest.h>

#include "Engine/graphics/DxCommon/GrDxCompat.h"

namespace {

constexpr uint64_t Ver(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    return (a << 48) | (b << 32) | (c << 16) | d;
}

GrDxCompatResult Compat(GrDxApi api, uint32_t vendor, uint32_t device, uint64_t driver,
                        uint32_t os) {
    GrDxCompatResult r;
    GrDxComputeCompat(api, vendor, device, driver, os, &r);
    return r;
}

TEST(GrDxCompat, WindowsIds) {
    struct Case {
        uint32_t os, dx9, dx8;
    };
    // Version words: low byte major, next byte minor.
    const Case cases[] = {{0x0004, 1, 1}, {0x0a04, 2, 2}, {0x5a04, 3, 3}, {0x0005, 4, 4},
                          {0x0105, 5, 5}, {0x0006, 6, 0}, {0x0106, 0, 0}, {0x1db10106, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GrDxWindowsId(c.os, GrDxApi::Dx9), c.dx9) << std::hex << c.os;
        EXPECT_EQ(GrDxWindowsId(c.os, GrDxApi::Dx8), c.dx8) << std::hex << c.os;
    }
}

TEST(GrDxCompat, FlagTranslation) {
    struct Case {
        uint32_t dx9, dx8;
    };
    const Case cases[] = {
        {0x1 | 0x2 | 0x8 | 0x10 | 0x40 | 0x200 | 0x800,
         0x1 | 0x2 | 0x8 | 0x10 | 0x40 | 0x200 | 0x800},
        {0x20 | 0x100 | 0x400 | 0x1000, 0x20 | 0x100 | 0x400 | 0x1000},
        {0x2000, 0},  // no counterpart
        {0x4000, 0x2000},
        {0x8000, 0x4000},
        {0x10800, 0x8800},
        {0x20000, 0x10000},
        {0x40000, 0x20000},
        {0x80000, 0x40000},
        {0x200000, 0x100000},
        {0x400000, 0x200000},
        {0x800000, 0x400000},
        {0x1000000, 0x800000},
        {0x4000000 | 0x40, 0x2000000 | 0x40},
        {0x8000000, 0x4000000},
        {0x10000000, 0x8000000},
    };
    for (const Case& c : cases) EXPECT_EQ(GrDxCompatToDx8(c.dx9), c.dx8) << std::hex << c.dx9;
}

TEST(GrDxCompat, Dx8LeavesOutTheSystemRows) {
    // An unknown vendor on Windows 1 to 3: Direct3D 9 switches shaders off
    // (0x10800); Direct3D 8 has no such rows.
    for (uint32_t os : {0x0004u, 0x0a04u, 0x5a04u}) {
        EXPECT_EQ(Compat(GrDxApi::Dx9, 0x1234, 1, 0, os).flags, 0x10800u);
        EXPECT_EQ(Compat(GrDxApi::Dx8, 0x1234, 1, 0, os).flags, 0u);
    }
    // An nvidia chip of class 46 on Windows 6.0, driver 6.14.10.9000: the
    // family rule 0x1000000 and, on Direct3D 9 only, the Windows 6 row 0x2000.
    const uint64_t drv = Ver(6, 14, 10, 9000);
    EXPECT_EQ(Compat(GrDxApi::Dx9, 0x10de, 0x300, drv, 0x0006).flags, 0x1000000u | 0x2000u);
    EXPECT_EQ(Compat(GrDxApi::Dx8, 0x10de, 0x300, drv, 0x0006).flags, 0x800000u);
}

TEST(GrDxCompat, Dx8NumberingOfRules) {
    const uint64_t drv = Ver(6, 14, 10, 9000);
    // Intel class 30 (0x2582): 0x80 (family 4), 0x4000000|0x40 (emulated vertex
    // shaders) and 0x10000000 (64 MB) in Direct3D 9 numbering.
    GrDxCompatResult i9 = Compat(GrDxApi::Dx9, 0x8086, 0x2582, drv, 0x0106);
    GrDxCompatResult i8 = Compat(GrDxApi::Dx8, 0x8086, 0x2582, drv, 0x0106);
    EXPECT_EQ(i9.flags, 0x80u | 0x40u | 0x4000000u | 0x10000000u);
    EXPECT_EQ(i8.flags, 0x80u | 0x40u | 0x2000000u | 0x8000000u);
    EXPECT_EQ(i8.classValue[0], 1u);
    EXPECT_EQ(i8.classValue[1], 1u);
    EXPECT_EQ(std::u16string(i8.vendorName), u"intel");
    // nvidia class 41 (0x100): 0x200000 and 0x1 and the family's 0x1000000.
    EXPECT_EQ(Compat(GrDxApi::Dx8, 0x10de, 0x100, drv, 0x0106).flags, 0x100000u | 0x1u | 0x800000u);
    // ATI on Windows 1 with a driver of 4.14.1.512 or later: 0x10800 -> 0x8800.
    EXPECT_EQ(Compat(GrDxApi::Dx8, 0x1002, 0x1, Ver(4, 14, 1, 512), 0x0004).flags, 0x8800u);
}

TEST(GrDxCompat, ClassDefaults) {
    // A chip without a class row: 2 and 2 on Direct3D 9, 1 and 1 on Direct3D 8.
    GrDxCompatResult r9 = Compat(GrDxApi::Dx9, 0x1234, 1, 0, 0x0106);
    GrDxCompatResult r8 = Compat(GrDxApi::Dx8, 0x1234, 1, 0, 0x0106);
    EXPECT_EQ(r9.classValue[0] + r9.classValue[1], 4u);
    EXPECT_EQ(r8.classValue[0] + r8.classValue[1], 2u);
    // A class row counts on both: class 25 (ATI 0x4a48) gives 2 and 2.
    GrDxCompatResult a8 = Compat(GrDxApi::Dx8, 0x1002, 0x4a48, 0, 0x0106);
    EXPECT_EQ(a8.classValue[0], 2u);
    EXPECT_EQ(a8.classValue[1], 2u);
}

}  // namespace
