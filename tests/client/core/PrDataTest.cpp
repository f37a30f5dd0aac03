#include "client/core/PrData.h"

#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "PrTestFixture.h"

namespace {

// The log lines written while fn runs.
template <class F>
std::vector<std::u16string> pLogDuring(F fn) {
    LogQueueRec* reader = LogQueueOpen(0);
    fn();
    std::vector<std::u16string> lines;
    uint32_t level = 0;
    while (const char16_t* line = LogQueueRead(reader, &level)) lines.push_back(line);
    LogQueueClose(reader);
    return lines;
}

using PrDataTest = PrFixture;

// Finds a record by tag in a current-version stream; its data offset, or -1.
int32_t pFind(const Array<uint8_t>& s, char tag, uint32_t* length) {
    uint32_t pos = 2;
    while (pos + 3 <= s.Count()) {
        uint32_t len = s[pos + 1] | (s[pos + 2] << 8);
        if (s[pos] == static_cast<uint8_t>(tag)) {
            *length = len;
            return static_cast<int32_t>(pos + 3);
        }
        pos += 3 + len;
    }
    return -1;
}

TEST_F(PrDataTest, EmptyAccountStreamLayout) {
    Load();
    Array<uint8_t> s;
    PrDataWrite(PR_STORE_ACCOUNT, s);
    ASSERT_GE(s.Count(), 2u);
    EXPECT_EQ(s[0] | (s[1] << 8), 8);
    uint32_t len = 0;
    int32_t f = pFind(s, 'f', &len);
    ASSERT_GE(f, 0);
    EXPECT_EQ(s[f] % 4, 0);
    EXPECT_EQ(len, 1u + 2u * s[f]);
    int32_t k = pFind(s, 'k', &len);
    ASSERT_GE(k, 0);
    EXPECT_EQ(s[k], 0);
    int32_t str = pFind(s, 's', &len);
    ASSERT_GE(str, 0);
    EXPECT_EQ(len, 1u);  // the one account string, empty
    EXPECT_GE(pFind(s, 'v', &len), 0);
    EXPECT_GE(pFind(s, 'w', &len), 0);
}

TEST_F(PrDataTest, NumberWidthsFollowTheValue) {
    // Vote (wire 33) is the account number with the highest wire id: its code and value come last.
    struct Case {
        uint32_t value, code, bits;
    } cases[] = {{7, 0, 4}, {8, 1, 8}, {127, 1, 8}, {128, 2, 16}, {0x10000, 3, 32}};
    for (const Case& c : cases) {
        Load();
        PrSetNumber(29, c.value);
        Array<uint8_t> s;
        PrDataWrite(PR_STORE_ACCOUNT, s);
        uint32_t len = 0;
        int32_t v = pFind(s, 'v', &len);
        ASSERT_GE(v, 0);
        // The record also holds the other numbers: check it by reading it back.
        PrUnload();
        Load();
        EXPECT_NE(PrGetNumber(29), c.value);
        PrDataRead(PR_STORE_ACCOUNT, s.Count(), s.Data());
        EXPECT_EQ(PrGetNumber(29), c.value);
        // The bit stream of a lone number: bitmap {4, wire 33 set}, then code and value.
        uint8_t lone[] = {'v', 0, 0, 8, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        uint64_t bits = c.code | (static_cast<uint64_t>(c.value) << 2);
        uint32_t nbytes = (2 + c.bits + 7) / 8;
        for (uint32_t i = 0; i < nbytes; ++i) lone[12 + i] = static_cast<uint8_t>(bits >> (8 * i));
        lone[1] = static_cast<uint8_t>(9 + nbytes);
        uint8_t stream[2 + sizeof(lone)] = {8, 0};
        MemCopy(stream + 2, lone, sizeof(lone));
        PrUnload();
        Load();
        PrDataRead(PR_STORE_ACCOUNT, 2 + 12 + nbytes, stream);
        EXPECT_EQ(PrGetNumber(29), c.value) << c.value;
        PrUnload();
    }
}

TEST_F(PrDataTest, WindowRecordsCompactOrWide) {
    struct Case {
        float x0, x1;
        uint32_t bytes;
    } cases[] = {{10, 210, 2}, {130, 330, 4}, {10, 310, 4}};
    for (const Case& c : cases) {
        Load();
        Array<uint8_t> before;
        PrDataWrite(PR_STORE_ACCOUNT, before);
        uint32_t lenBefore = 0;
        ASSERT_GE(pFind(before, 'w', &lenBefore), 0);
        // Left-anchored on x (bit 2) and top-anchored on y (bit 3): offset and size.
        PrWindow w{1 | 4 | 8, {c.x0, 5, c.x1, 25}};
        PrSetWindow(50, &w);
        Array<uint8_t> s;
        PrDataWrite(PR_STORE_ACCOUNT, s);
        uint32_t len = 0;
        int32_t at = pFind(s, 'w', &len);
        ASSERT_GE(at, 0);
        // Placement 50 was a closed default written compact (5 bytes); now its x pair
        // takes c.bytes and its y pair 2.
        EXPECT_EQ(len, lenBefore - 5 + 1 + c.bytes + 2) << c.x0;
        PrUnload();
        Load();
        PrDataRead(PR_STORE_ACCOUNT, s.Count(), s.Data());
        PrWindow back;
        PrGetWindow(50, &back);
        EXPECT_EQ(back.flags, w.flags);
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(back.rect[i], w.rect[i]) << i;
        PrUnload();
    }
}

TEST_F(PrDataTest, UnknownTagsAreSkippedAndOverrunsStop) {
    Load();
    // 'z' of length 5, then flags with wire 72 (flag 0) set.
    const uint8_t head[] = {8, 0, 'z', 5, 0, 1, 2, 3, 4, 5, 'f', 25, 0, 12};
    // Present and value bitmaps of 12 bytes each; wire 72 is byte 9 bit 0.
    uint8_t stream[14 + 24] = {};
    MemCopy(stream, head, sizeof(head));
    stream[14 + 9] = 1;
    stream[14 + 12 + 9] = 1;
    EXPECT_EQ(pLogDuring([&] { PrDataRead(PR_STORE_ACCOUNT, 14 + 24, stream); }).size(), 0u);
    EXPECT_EQ(PrGetFlag(0), 1u);
    // Cut inside the flag record: nothing more is set, nothing crashes, and
    // one line says that the stream was damaged.
    PrResetAccount();
    std::vector<std::u16string> lines =
        pLogDuring([&] { PrDataRead(PR_STORE_ACCOUNT, 14 + 20, stream); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(u"store 0 damaged"), std::u16string::npos);
    EXPECT_EQ(PrGetFlag(0), 0u);
    // A key slot of 117 ends the reading.
    const uint8_t keys[] = {8, 0, 'k', 5, 0, 2, 3, 0x41, 117, 0x42};
    PrDataRead(PR_STORE_ACCOUNT, sizeof(keys), keys);
    EXPECT_EQ(PrGetKeyMap()[3], 0x41u);
}

TEST_F(PrDataTest, VersionsAndConversions) {
    Load();
    // A newer character stream is ignored; version 1 has no step.
    const uint8_t v6[] = {6, 0, 'f', 5, 0, 2, 0xFF, 0xFF, 0, 0};
    PrDataRead(PR_STORE_CHARACTER, sizeof(v6), v6);
    EXPECT_EQ(PrGetFlag(11), 1u);
    Array<uint8_t> out;
    const uint8_t v1[] = {1, 0, 3};
    EXPECT_FALSE(PrDataConvert(PR_STORE_CHARACTER, v1, sizeof(v1), out));

    // Character version 2: flag bits F -> X bits 3-5 (wire 3..5 are not character flags, so
    // use the key pairs): converted through 3 and 4 into a current stream.
    const uint8_t v2[] = {2, 0, 7, 1, 0x20};
    ASSERT_TRUE(PrDataConvert(PR_STORE_CHARACTER, v2, sizeof(v2), out));
    EXPECT_EQ(out[0] | (out[1] << 8), 5);
    EXPECT_EQ(out[2], 'f');
    EXPECT_EQ(out[3] | (out[4] << 8), 5);
    EXPECT_EQ(out[5], 2);
    EXPECT_EQ(out[6], 0x38);      // present
    EXPECT_EQ(out[8], 0x38);      // values
    EXPECT_EQ(out.Count(), 10u);  // version 4 key pairs are dropped

    // Account version 1: 'f' {X} becomes present 0x78 and values (X & 0x38) | 0x40 when X bit 6 is
    // clear.
    const uint8_t a1[] = {1, 0, 'f', 0x08, 0x00, 'k', 1, 4, 0x33};
    ASSERT_TRUE(PrDataConvert(PR_STORE_ACCOUNT, a1, sizeof(a1), out));
    const uint8_t expect[] = {8, 0, 'f', 5, 0, 2, 0x78, 0, 0x48, 0, 'k', 3, 0, 1, 4, 0x33};
    ASSERT_EQ(out.Count(), sizeof(expect));
    for (uint32_t i = 0; i < sizeof(expect); ++i) EXPECT_EQ(out[i], expect[i]) << i;
    // An unknown record in an old stream drops it.
    const uint8_t bad[] = {2, 0, 'q', 1};
    EXPECT_FALSE(PrDataConvert(PR_STORE_ACCOUNT, bad, sizeof(bad), out));
}

TEST_F(PrDataTest, AccountVersionSevenResetsItsPlacement) {
    Load();
    PrWindow w{1 | 4, {5, 5, 50, 50}};
    PrSetWindow(54, &w);
    PrSetWindow(53, &w);
    const uint8_t v7[] = {7, 0};
    PrDataRead(PR_STORE_ACCOUNT, sizeof(v7), v7);
    EXPECT_EQ(PrIsWindowDefault(54), 1u);
    EXPECT_EQ(PrIsWindowDefault(53), 0u);
}

TEST_F(PrDataTest, OverlongStreamLeavesRecordsOutInsteadOfFailing) {
    Load();
    // Every account window moved: the 'w' record alone nears the limit; a long slot order
    // string pushes the stream past 1024 bytes.
    for (uint32_t i = 0; i < PR_WINDOWS; ++i) {
        if (PrConstWindow(i).store != PR_STORE_ACCOUNT) continue;
        PrWindow w{0x3C, {1000, 1000, 3000, 3000}};
        PrSetWindow(i, &w);
    }
    char16_t text[256];
    for (uint32_t i = 0; i < 255; ++i) text[i] = u'a' + (i % 26);
    text[255] = 0;
    PrSetString(1, text);
    Array<uint8_t> s;
    PrDataWrite(PR_STORE_ACCOUNT, s);
    EXPECT_LE(s.Count(), PR_DATA_LIMIT_ACCOUNT);
    uint32_t len = 0;
    EXPECT_GE(pFind(s, 'f', &len), 0);
    // What was written still reads back.
    PrResetAccount();
    PrDataRead(PR_STORE_ACCOUNT, s.Count(), s.Data());
    EXPECT_EQ(PrGetString(1)[0], u'a');
    // The timer path hands on a bounded stream too.
    PrSetFlag(0, 1);
    PrFlush();
    EXPECT_EQ(PrTestWorld::uploads[0], 1u);
    EXPECT_LE(PrTestWorld::lastUpload[0].Count(), PR_DATA_LIMIT_ACCOUNT);
}

}  // namespace
