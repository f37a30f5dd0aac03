// The system information record: its wire layout and its arithmetic.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "client/core/SysInfo.h"

namespace {

// Starts at the highest byte and shifts it up: for F3 02 with n = 2, v becomes 0x02 and then
// 0x2F3. n may be at most 4, the bytes that v holds.
uint32_t pLe(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

TEST(OsSystemInfoTest, FieldOffsetsAreLittleEndian) {
    OsSystemInfoFields f{};
    f.processors = 8;
    f.features = 0x2F3;
    f.mhz = 3000;
    f.signature = 0x6EA;
    // The twelve characters fill the field without a terminator, so the check below compares bytes
    // and not a string.
    memcpy(f.vendor, "AuthenticAMD", 12);
    f.osMajor = 5, f.osMinor = 1;
    f.memoryMb = 2048;
    f.netDriveBits = OS_NET_UNKNOWN | OS_DRIVE_DVD;
    f.deviceId = 0x11223344;
    f.driverVersion = 0x1A2B;
    f.vendorId = 0x10DE;
    f.videoMb = 256;
    f.directX = 0x9020;
    strcpy(f.soundName, "Primary Sound Driver");
    strcpy(f.soundVendor, "Vendor");
    f.soundNumbers = 0xCAFEBABE;
    uint8_t out[kOsSystemInfoSize];
    // A non-zero fill exposes bytes that the packing leaves unwritten; otherwise the zeros
    // expected at offsets 1 and 5 could pass by chance.
    memset(out, 0xEE, sizeof out);
    OsSystemInfoPack(f, out);
    // Integer fields only; the three texts are checked after the loop. The 92 expected at offset 2
    // equals the end of the last field, 88 + 4, and the 6 at offset 28 is both flag bits in one
    // word.
    const struct {
        int offset, width;
        uint32_t value;
    } fields[] = {{0, 1, 3},           {1, 1, 0},          {2, 2, 92},      {4, 1, 8},
                  {5, 1, 0},           {6, 2, 0x2F3},      {8, 2, 3000},    {10, 2, 0x6EA},
                  {24, 1, 5},          {25, 1, 1},         {26, 2, 2048},   {28, 4, 6},
                  {32, 4, 0x11223344}, {36, 4, 0x1A2B},    {40, 4, 0x10DE}, {44, 2, 256},
                  {46, 2, 0x9020},     {88, 4, 0xCAFEBABE}};
    for (auto& x : fields)
        EXPECT_EQ(pLe(out + x.offset, x.width), x.value) << "offset " << x.offset;
    EXPECT_EQ(memcmp(out + 12, "AuthenticAMD", 12), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(out + 48), "Primary Sound Driver");
    EXPECT_STREQ(reinterpret_cast<const char*>(out + 72), "Vendor");
}

// Needs a process in which no sound was set before: the values given to OsSystemInfoSetSound stay
// for later calls, which is also how OsSystemInfoBuild gets them further down.
TEST(OsSystemInfoTest, SoundBlockIsCutAndPacked) {
    char name[24], vendor[16];
    // Starts at 1 so that the zero expected below has to be written by the call.
    uint32_t numbers = 1;
    OsSystemInfoGetSound(name, vendor, &numbers);  // nothing reported yet
    EXPECT_STREQ(name, "");
    EXPECT_EQ(numbers, 0u);
    OsSystemInfoSetSound("A device name that is far too long", "A vendor name too long", 3, 2, 1);
    OsSystemInfoGetSound(name, vendor, &numbers);
    EXPECT_STREQ(name, "A device name that is f");  // 23 characters
    EXPECT_STREQ(vendor, "A vendor name t");        // 15 characters
    // The third number takes the low four bits, the first starts at bit 4 and the second at bit
    // 16: 3, 2, 1 give 0x20031.
    EXPECT_EQ(numbers, ((2u << 12 | 3u) << 4) | 1u);
    uint8_t out[kOsSystemInfoSize];
    OsSystemInfoBuild(out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(pLe(out + 2, 2), 92u);
    EXPECT_STREQ(reinterpret_cast<const char*>(out + 48), "A device name that is f");
    EXPECT_EQ(pLe(out + 88, 4), numbers);
}

TEST(OsSystemInfoTest, Rounding) {
    // 300 000 000 ticks in 100 ms: (300 000 000 + 10 000) / 100 000 = 3000 MHz.
    EXPECT_EQ(OsCpuMhzFromTicks(300000000ull, 100), 3000);
    // 299 990 000 + 10 000 is exactly 300 000 000 and gives 3000; one tick less stays below that
    // and the division cuts it to 2999.
    EXPECT_EQ(OsCpuMhzFromTicks(299990000ull, 100), 3000);  // a tenth of a MHz is added
    EXPECT_EQ(OsCpuMhzFromTicks(299989999ull, 100), 2999);
    EXPECT_EQ(OsCpuMhzFromTicks(1200000000ull, 400), 3000);  // a longer measurement
    // A measurement of no length answers 0 instead of dividing by zero.
    EXPECT_EQ(OsCpuMhzFromTicks(123, 0), 0);
    // An exact half rounds up, and one byte below it rounds down.
    const uint64_t half = 2047ull * 1048576 + 524288;  // 2047.5 MB
    EXPECT_EQ(OsBytesToMbRounded(half), 2048);
    EXPECT_EQ(OsBytesToMbRounded(half - 1), 2047);
}

TEST(OsSystemInfoTest, FeatureBits) {
    // Neither array has a terminator, so the vendor has to be compared over its twelve characters.
    const char intel[12] = {'G', 'e', 'n', 'u', 'i', 'n', 'e', 'I', 'n', 't', 'e', 'l'};
    const char amd[12] = {'A', 'u', 't', 'h', 'e', 'n', 't', 'i', 'c', 'A', 'M', 'D'};
    EXPECT_EQ(OsCpuFeaturesFromLeaves(0, 0, 0, intel), 0);
    // Seven bits in the first word and two in the second give nine result bits: 0x3FE has bits 1
    // to 9 set.
    EXPECT_EQ(OsCpuFeaturesFromLeaves(
                  1u << 15 | 1u << 28 | 1u << 23 | 1u << 18 | 1u << 25 | 1u << 26 | 1u << 4,
                  1u << 7 | 1u, 0, intel),
              0x3FE);
    // The same bit of the third word counts for one vendor and is ignored for the other.
    EXPECT_EQ(OsCpuFeaturesFromLeaves(0, 0, 1u << 31, intel), 0);
    EXPECT_EQ(OsCpuFeaturesFromLeaves(0, 0, 1u << 31, amd), OS_CPU_3DNOW);
}

TEST(OsSystemInfoTest, DirectXLevels) {
    // Packs four version parts as a file version does, two 16-bit parts to a word: v(5, 1, 2600,
    // 901) is {0x00050001, 0x0A280385}.
    auto v = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return std::array<uint32_t, 2>{a << 16 | b, c << 16 | d};
    };
    const std::array<uint32_t, 2> none{0, 0};
    // The rows show an order of precedence. A d3d9 version settles the code even beside a d3d8 of
    // 6.0; without it, a last part of 900 or 901 changes what d3d8 5.1 gives; with d3d8 at 6.0,
    // ddraw decides.
    struct Case {
        std::array<uint32_t, 2> d3d9, d3d8, ddraw;
        uint16_t code;
    } cases[] = {
        {v(5, 3, 0, 0), v(6, 0, 0, 0), none, 0x9020},
        {none, v(5, 1, 2600, 900), none, 0x8120},
        {none, v(5, 1, 2600, 901), none, 0x8161},
        {none, v(4, 9, 0, 0), none, 0x8161},
        {none, v(4, 8, 1, 880), none, 0},
        {none, v(6, 0, 0, 0), v(5, 1, 2258, 400), 0x8020},
        {none, v(6, 0, 0, 0), v(4, 8, 0, 399), 0},
        {none, none, none, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(OsDirectXLevelFromVersions(c.d3d9.data(), c.d3d8.data(), c.ddraw.data()), c.code);
}

TEST(OsSystemInfoTest, DvdDriveAnswers) {
    // The limit of 64 is larger than the text, so the search also has to stop at the terminator.
    // Letter case does not matter, as the next line shows.
    EXPECT_TRUE(OsPathMentionsDvd("\\\\?\\ide#cdromHL-DT-ST_DVDRAM#5&1", 64));
    EXPECT_TRUE(OsPathMentionsDvd("x-dVd", 64));
    EXPECT_FALSE(OsPathMentionsDvd("\\\\?\\ide#cdrom_drive#dv", 64));
    // Five bytes reach "abcdv", one short of the word.
    EXPECT_FALSE(OsPathMentionsDvd("abcdvd", 5));  // only the bytes given are read
    EXPECT_FALSE(OsPathMentionsDvd("", 1));
    // A "dvd" path whose drive answers CD-ROM is no DVD drive; other device
    // types keep what the path said.
    const struct {
        // Type 0x33 turns a 0 into 1, type 2 turns a 1 into 0, and 0x20 leaves both values alone.
        uint32_t found, type, result;
    } cases[] = {{0, 0x33, 1}, {1, 2, 0}, {1, 0x20, 1}, {0, 0x20, 0}, {0, 2, 0}};
    for (auto& c : cases)
        EXPECT_EQ(OsDvdFoldMediaType(c.found, c.type), c.result) << c.found << " " << c.type;
}

}  // namespace
