// The x87 precision guard: the precision-control bits are read and put back
// without touching the other control bits. Expected words come from the x87
// control-word layout (precision control in bits 8-9: 0 single, 2 double,
// 3 extended), read here with fnstcw apart from the module.

#include "platform/OsFpu.h"

#include <gtest/gtest.h>

namespace {

uint16_t ControlWord() {
    uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

TEST(OsFpuTest, PrecisionBitsAreReadAndPutBackAlone) {
    const uint16_t start = ControlWord();
    const uint32_t bits = OsFpuGetPrecision();
    EXPECT_EQ(bits, start & 0x300u);
    // Single precision (0): the previous bits come back, nothing else changes.
    EXPECT_EQ(OsFpuRestorePrecision(0), bits);
    EXPECT_EQ(ControlWord(), start & ~0x300);
    EXPECT_EQ(OsFpuGetPrecision(), 0u);
    // Double precision (0x200), then the same again: no change, the bits answer.
    EXPECT_EQ(OsFpuRestorePrecision(0x200), 0u);
    EXPECT_EQ(OsFpuRestorePrecision(0x200), 0x200u);
    EXPECT_EQ(ControlWord(), (start & ~0x300) | 0x200);
    // Bits outside the mask are not written.
    EXPECT_EQ(OsFpuRestorePrecision(bits | 0x3F), 0x200u);
    EXPECT_EQ(ControlWord(), start);
}

}  // namespace
