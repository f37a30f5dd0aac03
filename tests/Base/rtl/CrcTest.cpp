/*
 * Checks a CRC-32 function that takes the previous value, a byte pointer and a size, so long data
 * can be fed in pieces. The result is compared with known values, and the portable, the
 * carry-less-multiply and the dispatching versions are run over the same data through a table of
 * function pointers. Lengths, alignments and split points are varied because the faster code works
 * in larger steps and has to handle what is left over.
 */
#include "Base/rtl/Crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
const uint8_t* pBytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }
}  // namespace

TEST(Crc, CheckValueWholeAndIncremental) {
    const char* digits = "123456789";
    EXPECT_EQ(CrcCompute(0, pBytes(digits), 9), 0xCBF43926u);
    // The finished value of the first four bytes is passed in as it is; the caller does no
    // inverting between pieces.
    uint32_t first = CrcCompute(0, pBytes(digits), 4);
    EXPECT_EQ(CrcCompute(first, pBytes(digits + 4), 5), 0xCBF43926u);
}

TEST(Crc, KnownValuesAcrossTheEightByteLoop) {
    struct Case {
        const char* text;
        uint32_t crc;
    };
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
        for (uint32_t i = 0; i < n; ++i) crc = CrcCompute(crc, pBytes(c.text) + i, 1);
        EXPECT_EQ(crc, c.crc) << c.text;
    }
}

namespace {

// Both implementations, whichever CrcCompute picks on this processor.
struct Path {
    const char* name;
    uint32_t (*fn)(uint32_t, const uint8_t*, uint32_t);
};

std::vector<Path> Paths() {
    std::vector<Path> paths = {{"portable", CrcComputePortable}, {"dispatch", CrcCompute}};
    // The carry-less version uses instructions that a processor may lack, so it is listed, and
    // thereby called, only after this check.
    if (CrcHasCarrylessMultiply()) paths.push_back({"carryless", CrcComputeCarryless});
    return paths;
}

std::vector<uint8_t> Pattern(uint32_t n) {
    std::vector<uint8_t> b(n);
    // i * 7 alone repeats after 256 bytes; the second term changes each 256-byte stretch, making
    // byte 256 equal to 13 where byte 0 is 0. Misplaced blocks therefore change the result.
    for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 13);
    return b;
}

}  // namespace

TEST(Crc, LargeInputsMatchZlibOnEveryPath) {
    // Values from Python's zlib.crc32 over bytes (i * 7 + (i >> 8) * 13) & 0xFF.
    const std::vector<uint8_t> b = Pattern(1 << 20);
    for (const Path& p : Paths()) {
        EXPECT_EQ(p.fn(0, b.data(), 1 << 20), 0x694C12EDu) << p.name;
        EXPECT_EQ(p.fn(0, b.data(), 4096), 0xD1AD2203u) << p.name;
        // Starting three bytes in gives the vector code an unaligned pointer.
        EXPECT_EQ(p.fn(0, b.data() + 3, 1000), 0xB0DBC87Eu) << p.name;
        EXPECT_EQ(p.fn(0, pBytes("123456789"), 9), 0xCBF43926u) << p.name;
    }
}

TEST(Crc, PathsAgreeOverLengthsAlignmentsAndContinuations) {
    const std::vector<uint8_t> b = Pattern(1200);
    std::vector<Path> paths = Paths();
    // Lengths around the 16-byte and 64-byte steps of the folding, at every
    // alignment within a vector, continued from a nonzero value.
    for (uint32_t offset = 0; offset < 16; ++offset) {
        for (uint32_t n = 0; n <= 300; ++n) {
            // The portable result serves as the reference. The largest offset and length reach
            // byte 315, well inside the 1200-byte pattern.
            uint32_t want = CrcComputePortable(0x9E3779B9u, b.data() + offset, n);
            for (const Path& p : paths)
                ASSERT_EQ(p.fn(0x9E3779B9u, b.data() + offset, n), want)
                    << p.name << " offset " << offset << " length " << n;
        }
    }
    // A long input in uneven pieces gives the value of the whole.
    uint32_t whole = CrcComputePortable(0, b.data(), 1200);
    for (const Path& p : paths) {
        uint32_t c = 0;
        uint32_t at = 0;
        // The pieces add up to 1200 and start at 0, 1, 64, 128, 193, 393 and 400, so both short
        // and long calls continue from a running value.
        for (uint32_t piece : {1u, 63u, 64u, 65u, 200u, 7u, 800u})
            c = p.fn(c, b.data() + at, piece), at += piece;
        ASSERT_EQ(at, 1200u);
        EXPECT_EQ(c, whole) << p.name;
    }
}

TEST(Crc, EmptyInputKeepsPreviousValue) {
    // A null pointer is allowed when the size is 0; with a nonzero size it is fatal, as the next
    // test shows.
    for (const Path& p : Paths()) EXPECT_EQ(p.fn(0x12345678u, nullptr, 0), 0x12345678u) << p.name;
}

TEST(CrcDeathTest, NullDataWithSizeIsFatal) {
    EXPECT_EXIT(CrcCompute(0, nullptr, 1), testing::ExitedWithCode(1), "Crc\\.cpp");
}
