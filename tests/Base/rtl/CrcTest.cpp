#include "Base/rtl/Crc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
const uint8_t* pBytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }
}  // namespace

TEST(Crc, CheckValueWholeAndIncremental) {
    const char* digits = "123456789";
    EXPECT_EQ(CrcCompute(0, pBytes(digits), 9), 0xCBF43926u);
    uint32_t first = CrcCompute(0, pBytes(digits), 4);
    EXPECT_EQ(CrcCompute(first, pBytes(digits + 4), 5), 0xCBF43926u);
}

TEST(Crc, KnownValuesAcrossTheEightByteLoop) {
    struct Case { const char* text; uint32_t crc; };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases) {
        uint32_t n = static_cast<uint32_t>(std::strlen(c.text));
        EXPECT_EQ(CrcCompute(0, pBytes(c.text), n), c.crc) << c.text;
        // Fed one byte at a time the result is the same.
        uint32_t crc = 0;
        for (uint32_t i = 0; i < n; ++i)
            crc = CrcCompute(crc, pBytes(c.text) + i, 1);
        EXPECT_EQ(crc, c.crc) << c.text;
    }
}

TEST(Crc, EmptyInputKeepsPreviousValue) {
    EXPECT_EQ(CrcCompute(0x12345678u, nullptr, 0), 0x12345678u);
}

TEST(CrcDeathTest, NullDataWithSizeIsFatal) {
    EXPECT_EXIT(CrcCompute(0, nullptr, 1), testing::ExitedWithCode(1), "Crc\\.cpp");
}
