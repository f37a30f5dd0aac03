// The packed appearance word and the summary record's byte form; expected
// words worked out by hand from the field table {shift, width}.
#include <gtest/gtest.h>

#include <cstring>

#include "FuzzSeed.h"
#include "client/game/CharData.h"
#include "client/game/CharSummary.h"

namespace {

// An all-ones value shows each field's whole mask, because packing cuts the value to the field's
// width before shifting it: field 0 keeps 31 and gives 31 << 15 = 0xF8000. The eight masks must be
// disjoint and together fill all 32 bits.
TEST(CharDataTest, AppearancePackAllOnesGivesTheFieldMask) {
    // (2^width - 1) << shift for {15,5} {10,5} {24,6} {20,4} {30,2} {1,4} {0,1} {5,5}.
    const uint32_t masks[8] = {0x000F8000, 0x00007C00, 0x3F000000, 0x00F00000,
                               0xC0000000, 0x0000001E, 0x00000001, 0x000003E0};
    uint32_t all = 0;
    for (uint32_t f = 0; f < 8; ++f) {
        EXPECT_EQ(CharDataAppearancePack(f, 0xFFFFFFFFu), masks[f]) << f;
        // This check has to come before the mask is added to the running word, or every field
        // would seem to overlap itself.
        EXPECT_EQ(all & masks[f], 0u) << "field " << f << " overlaps another";
        all |= masks[f];
    }
    EXPECT_EQ(all, 0xFFFFFFFFu);
}

// Reading and packing are checked as inverses: each field is read from a fixed word, and packing
// the eight expected values again must rebuild that word exactly.
TEST(CharDataTest, AppearanceGetReadsEachField) {
    // face 17, hair colour 3, hair style 40, profession 6, set 2, scale 5, sex 1, skin 9:
    // 17<<15 | 3<<10 | 40<<24 | 6<<20 | 2<<30 | 5<<1 | 1 | 9<<5 = 0xA8688D2B
    const uint32_t word = 0xA8688D2Bu;
    const uint32_t expect[8] = {17, 3, 40, 6, 2, 5, 1, 9};
    uint32_t packed = 0;
    for (uint32_t f = 0; f < 8; ++f) {
        EXPECT_EQ(CharDataAppearanceGet(f, word), expect[f]) << f;
        packed |= CharDataAppearancePack(f, expect[f]);
    }
    EXPECT_EQ(packed, word);
    // Extra high bits of a value never reach a neighbouring field.
    EXPECT_EQ(CharDataAppearancePack(CHAR_APPEAR_SEX, 2), 0u);
}

// Body scale is four bits at shift 1 in two's complement, so it runs from -8 to 7. Reading extends
// the sign: 0xE is 14 - 16 = -2. Packing keeps only the low four bits of 0xFFFFFFFE, which gives
// 0xE again.
TEST(CharDataTest, BodyScaleIsSigned) {
    EXPECT_EQ(int32_t(CharDataAppearanceGet(CHAR_APPEAR_BODY_SCALE, 0xE << 1)), -2);
    EXPECT_EQ(int32_t(CharDataAppearanceGet(CHAR_APPEAR_BODY_SCALE, 0x8 << 1)), -8);
    EXPECT_EQ(int32_t(CharDataAppearanceGet(CHAR_APPEAR_BODY_SCALE, 0x7 << 1)), 7);
    EXPECT_EQ(CharDataAppearancePack(CHAR_APPEAR_BODY_SCALE, uint32_t(-2)), 0xEu << 1);
}

// Index 8 is the first one past the eight fields. Each call runs in a child process, which must
// die with this message.
TEST(CharDataDeathTest, FieldEightIsFatal) {
    EXPECT_DEATH(CharDataAppearanceGet(8, 0), "appearance field out of range");
    EXPECT_DEATH(CharDataAppearancePack(8, 0), "appearance field out of range");
}

// Gives each component a different id, value and dye, so that swapped or shifted records show. The
// count must not pass 5, the most that the decoder accepts. Components past the count stay zero.
CharSummary pSample(uint32_t count) {
    CharSummary s{};
    s.appearance = 0xA8688D2B;
    s.campaign = 3;
    for (uint32_t i = 0; i < 16; ++i) s.guildKey[i] = uint8_t(0xA0 + i);
    s.componentCount = count;
    for (uint32_t i = 0; i < count; ++i)
        s.components[i] = {uint16_t(0x1000 + i), uint16_t(0x2000 + i), uint8_t(0x30 + i)};
    s.level = 20;
    s.mapId = 0x1234;
    s.location = 0xCAFEBABE;
    s.pvpOnly = 1;
    s.secondaryProfession = 9;
    s.flag = 1;
    return s;
}

// Field by field: the component records carry padding.
bool pSame(const CharSummary& a, const CharSummary& b) {
    // The guild key is a plain byte array without padding, so memcmp is exact here, unlike for the
    // component records.
    if (a.appearance != b.appearance || a.campaign != b.campaign ||
        std::memcmp(a.guildKey, b.guildKey, 16) != 0 || a.componentCount != b.componentCount ||
        a.level != b.level || a.mapId != b.mapId || a.location != b.location ||
        a.pvpOnly != b.pvpOnly || a.secondaryProfession != b.secondaryProfession ||
        a.flag != b.flag)
        return false;
    // The counts were found equal above, so the count of one record bounds both loops. Slots past
    // the count are not compared, since they are not part of the encoded form.
    for (uint32_t i = 0; i < a.componentCount; ++i)
        if (a.components[i].id != b.components[i].id ||
            a.components[i].value != b.components[i].value ||
            a.components[i].dye != b.components[i].dye)
            return false;
    return true;
}

TEST(CharSummaryTest, EncodeLaysOutTheBytes) {
    const CharSummary s = pSample(2);
    Array<uint8_t> out;
    CharSummaryEncode(&s, &out);
    // The fixed part takes 37 bytes and each component 5, so two components give 47. The count is
    // asserted first because the checks below read at fixed offsets.
    ASSERT_EQ(out.Count(), 37u + 2 * 5);
    // Version 6, map id, location and appearance, each with its low byte first: map 0x1234 is
    // stored as 34 12.
    const uint8_t head[] = {6, 0, 0x34, 0x12, 0xBE, 0xBA, 0xFE, 0xCA, 0x2B, 0x8D, 0x68, 0xA8};
    EXPECT_EQ(std::memcmp(out.Data(), head, sizeof(head)), 0);
    // The guild key fills bytes 12 to 27, and its last byte is 0xA0 + 15 = 0xAF.
    EXPECT_EQ(out[12], 0xA0);
    EXPECT_EQ(out[27], 0xAF);
    // 3 | 20<<4 | 1<<9 | 9<<10 | 1<<14 = 0x6743
    const uint8_t bits[] = {0x43, 0x67, 0, 0};
    EXPECT_EQ(std::memcmp(out.Data() + 28, bits, 4), 0);
    EXPECT_EQ(out[32], 2);
    // A component is id, value and dye in 2 + 2 + 1 bytes without padding. The second one, 0x1001,
    // 0x2001, 0x31, becomes 01 10 01 20 31.
    const uint8_t comp[] = {0x00, 0x10, 0x00, 0x20, 0x30, 0x01, 0x10, 0x01, 0x20, 0x31};
    EXPECT_EQ(std::memcmp(out.Data() + 37, comp, sizeof(comp)), 0);
}

TEST(CharSummaryTest, RoundTripsEveryCount) {
    for (uint32_t count = 0; count <= 5; ++count) {
        const CharSummary s = pSample(count);
        Array<uint8_t> bytes;
        CharSummaryEncode(&s, &bytes);
        EXPECT_EQ(bytes.Count(), 37 + 5 * count);
        // Builds "count0" to "count5" as the seed's name. A single digit is enough because the
        // loop ends at 5.
        const char name[] = {'c', 'o', 'u', 'n', 't', char('0' + count), 0};
        FuzzSeedWrite("CharSummaryFuzz", name, bytes.Data(), bytes.Count());
        CharSummary back;
        // Starts at a value other than 0, so that the check below proves that the decoder wrote
        // it.
        uint32_t converted = 7;
        ASSERT_EQ(CharSummaryDecode(bytes.Count(), bytes.Data(), &back, &converted), 1u) << count;
        EXPECT_EQ(converted, 0u);
        EXPECT_TRUE(pSame(back, s)) << count;
    }
}

TEST(CharSummaryTest, DecodeRejectsBadVersionsLengthsAndCounts) {
    const CharSummary s = pSample(3);
    Array<uint8_t> good;
    CharSummaryEncode(&s, &good);
    struct Case {
        uint16_t version;
        uint8_t count;
        uint32_t size;
        uint32_t expect;
    } cases[] = {
        {6, 3, 52, 1},
        {6, 3, 60, 1},  // trailing bytes are not read
        {6, 3, 51, 0},  // last component cut short
        {6, 0, 37, 1},
        {6, 0, 36, 0},  // header alone, header cut short
        // More components than the record holds, with and without their bytes.
        {6, 6, 52, 0},
        {6, 6, 67, 0},
        {6, 6, 96, 0},
        {6, 255, 52, 0},
        {5, 3, 52, 0},
        {7, 3, 52, 0},
        {0, 3, 52, 0},  // versions not read
        {6, 3, 1, 0},
        {6, 3, 0, 0},
    };
    for (const Case& c : cases) {
        // The buffer is as long as the largest size in the table, so every case stays inside real
        // memory. The bytes after the 52 encoded ones are zero.
        uint8_t buf[96] = {};
        std::memcpy(buf, good.Data(), good.Count());
        // Only the version, low byte first, and the count at byte 32 are changed, so a refusal
        // comes from those or from the size passed in.
        buf[0] = uint8_t(c.version);
        buf[1] = uint8_t(c.version >> 8);
        buf[32] = c.count;
        CharSummary out;
        // The fill makes the component count non-zero beforehand. A refused record must therefore
        // have had its count cleared by the decoder.
        std::memset(&out, 0x5A, sizeof(out));
        EXPECT_EQ(CharSummaryDecode(c.size, buf, &out, nullptr), c.expect)
            << c.version << " " << unsigned(c.count) << " " << c.size;
        if (c.expect == 0) {
            EXPECT_EQ(out.componentCount, 0u);
        }
    }
}

TEST(CharSummaryTest, DecodeIgnoresTheUnusedBits) {
    const CharSummary s = pSample(0);
    Array<uint8_t> bytes;
    CharSummaryEncode(&s, &bytes);
    // Bytes 28 to 31 form the packed bit word, so bit 15 is the top bit of byte 29. The decoder
    // must still accept the record and give the same fields.
    bytes[29] |= 0x80;  // bit 15
    bytes[31] = 0xFF;   // bits 24-31
    bytes[33] = bytes[36] = 0xEE;
    CharSummary back;
    ASSERT_EQ(CharSummaryDecode(bytes.Count(), bytes.Data(), &back, nullptr), 1u);
    EXPECT_TRUE(pSame(back, s));
}

TEST(CharDataTest, CostTables) {
    // The cost rises by more than one per level from level 8 on, and level 13 gives all ones
    // instead of a cost.
    const uint32_t cost[14] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 0xFFFFFFFF};
    for (uint32_t l = 0; l < 14; ++l) EXPECT_EQ(CharDataAttributeCost(l), cost[l]) << l;
    EXPECT_EQ(CharDataGetSkillPrice(0), 50u);
    EXPECT_EQ(CharDataGetSkillPrice(14), 475u);
    EXPECT_EQ(CharDataGetSkillPrice(20), 1000u);
    // The price stops rising: 500 gives the same 1000 as 20.
    EXPECT_EQ(CharDataGetSkillPrice(500), 1000u);
}

}  // namespace
