// Packing of the memory status.
#include "platform/OsMem.h"

#include <gtest/gtest.h>

// The input has to be 64 bits wide: 8 GiB does not fit in 32 bits, while its count of 8192 MiB
// does.
TEST(OsMemTest, BytesToMiBShiftsRightBy20) {
    struct Case {
        uint64_t bytes;
        uint32_t mib;
    };
    const Case cases[] = {
        {0, 0},
        {(1u << 20) - 1, 0},
        {1u << 20, 1},
        {0x7FFFFFFFull, 2047},  // 2 GiB - 1, as a capped 32-bit status reports it
        {0xFFFFFFFFull, 4095},
        {8ull << 30, 8192},                 // 8 GiB
        {(8ull << 30) + (1u << 19), 8192},  // rounds down
    };
    for (const Case& c : cases) EXPECT_EQ(OsMemBytesToMiB(c.bytes), c.mib) << c.bytes;
}

TEST(OsMemTest, PackKeepsTheWordOrderAndTheLoad) {
    // Six different sizes, so that two swapped words would show. The first becomes (8 << 30) >> 20
    // = 8192, while the load of 62 goes into the last word unshifted.
    const uint64_t bytes[6] = {8ull << 30, 3ull << 30, 16ull << 30,
                               9ull << 30, 2ull << 30, 1ull << 30};
    uint32_t out[MEM_STATUS_WORDS] = {};
    OsMemPackStatus(bytes, 62, out);
    const uint32_t expected[MEM_STATUS_WORDS] = {8192, 3072, 16384, 9216, 2048, 1024, 62};
    for (uint32_t i = 0; i < MEM_STATUS_WORDS; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}
