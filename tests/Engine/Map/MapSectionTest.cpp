// Section headers of chunk payloads and the dependency lists of chunks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/Map/MapSection.h"
#include "MapTestFixture.h"

namespace {

// One row holds the input of MsChunkReadTag and what must come back. posAfter is compared on
// failing rows too, because it shows whether the header was consumed: a wrong tag leaves the
// reader at 5, a cut header at 0.
struct SectionCase {
    const char* what;
    uint32_t mode;
    std::vector<uint8_t> bytes;
    uint32_t tag;
    uint32_t result;
    size_t posAfter;
    uint32_t length;
};

TEST(MapSection, ReadTagTable) {
    // Hand-made headers: tag byte, then (modes 0 and 2) a little-endian length.
    const SectionCase cases[] = {
        {"sized, body fits", 2, {7, 3, 0, 0, 0, 1, 2, 3}, 7, 1, 5, 3},
        {"sized, body runs past the end", 2, {7, 4, 0, 0, 0, 1, 2, 3}, 7, 0, 5, 4},
        {"sized, huge length", 0, {7, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 7, 0, 5, 0xFFFFFFFFu},
        {"sized, header cut", 2, {7, 3, 0, 0}, 7, 0, 0, 0},
        {"sized, wrong tag still moves 5", 2, {8, 0, 0, 0, 0}, 7, 0, 5, 0},
        {"packed, match", 1, {255}, 255, 1, 1, 0},
        {"packed, wrong tag moves 1", 1, {3, 7}, 7, 0, 1, 0},
        {"packed, empty", 3, {}, 7, 0, 0, 0},
    };
    for (const SectionCase& c : cases) {
        ByteReader r(c.bytes.data(), c.bytes.size());
        uint32_t length = 0;
        // Modes 1 and 3 have no length field, so their rows pass a null length pointer.
        const bool sized = c.mode == 0 || c.mode == 2;
        EXPECT_EQ(MsChunkReadTag(c.mode, r, c.tag, sized ? &length : nullptr), c.result) << c.what;
        EXPECT_EQ(r.Pos(), c.posAfter) << c.what;
        // The length is compared only where the read succeeded.
        if (sized && c.posAfter == 5 && c.result) {
            EXPECT_EQ(length, c.length) << c.what;
        }
    }
}

TEST(MapSection, WriteAndPatchRoundTrip) {
    Array<uint8_t> out;
    uint32_t at = 0;
    // at receives the offset of the length field, 1, just past the tag byte. Keep it until the
    // body is written, as the patch needs it.
    MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, 4, 0, &at, out);
    EXPECT_EQ(at, 1u);
    const uint8_t body[3] = {9, 8, 7};
    out.Append(body, 3);
    // Patch once the body is complete and before the next header goes in: 8 bytes so far, less 1
    // for the tag and 4 for the length, give the 3 expected below.
    MsChunkPatchLength(MS_CHUNK_MODE_BLOATED, at, out);
    MsChunkWriteTag(MS_CHUNK_MODE_STRIPPED, 255, 0, nullptr, out);
    const std::vector<uint8_t> expect = {4, 3, 0, 0, 0, 9, 8, 7, 255};
    ASSERT_EQ(out.Count(), expect.size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), expect);

    ByteReader r(out.Data(), out.Count());
    // The skip must cover 1 + 4 + 3 = 8 bytes, so that the end tag 255 is next.
    EXPECT_EQ(MsChunkSkip(MS_CHUNK_MODE_BLOATED, r), 1u);
    EXPECT_EQ(MsChunkReadEnd(MS_CHUNK_MODE_STRIPPED, r), 1u);
    EXPECT_TRUE(r.AtEnd());
}

class MapPathTest : public ::testing::Test {
protected:
    // The log lines outlive a test, so they are cleared before the sink is added; TearDown removes
    // the same sink.
    void SetUp() override {
        MapLogLines().clear();
        LogAddSink(&MapLogSink);
    }
    void TearDown() override { LogRemoveSink(&MapLogSink); }
    static uint32_t Read(const std::vector<uint8_t>& bytes, Array<char16_t>* out) {
        return MapPathReadList(static_cast<uint32_t>(bytes.size()), bytes.data(), out);
    }
};

TEST_F(MapPathTest, ReadsListsOfTheWriter) {
    struct Case {
        const char* file;
        uint32_t result;
        std::vector<std::u16string> names;
        const char* log;
    };
    const std::u16string a259(259, u'a');
    const Case cases[] = {
        {"deps-header-only.bin", 1, {}, nullptr},
        {"deps-259.bin", 1, {a259}, nullptr},
        {"deps-260.bin", 0, {}, "MapPath: Invalid filename"},
        {"deps-unterminated.bin", 1, {u"one.wav"}, nullptr},
        {"deps-old.bin", 1, {u"one.wav", u"two.wav"}, nullptr},
        {"deps-v2.bin", 0, {}, "MapPath: Invalid version (found 2, expected 1)"},
        {"deps-bad-signature.bin",
         0,
         {},
         "MapPath: Invalid signature (expected 29939830, found 12345678)"},
    };
    for (const Case& c : cases) {
        // Clearing for each row makes the count of 1 below belong to this row alone.
        MapLogLines().clear();
        Array<char16_t> out;
        out.Append(u'x');
        out.Append(0);
        EXPECT_EQ(Read(MapFixture(c.file), &out), c.result) << c.file;
        // What was there on entry stays; a failure adds nothing.
        out.Append(0);
        // MapSplitNames gets a pointer without a size, so the extra zero appended above has to end
        // the list.
        std::vector<std::u16string> names = MapSplitNames(out.Data());
        // Stops here on an empty result, since names[0] and the erase need an element.
        ASSERT_FALSE(names.empty()) << c.file;
        EXPECT_EQ(names[0], u"x");
        names.erase(names.begin());
        EXPECT_EQ(names, c.names) << c.file;
        if (c.log) {
            EXPECT_EQ(MapLogCount(c.log), 1) << c.file;
        }
    }
    Array<char16_t> out;
    // The signature 0x29939830, lowest byte first, and nothing after it, so the refusal is about
    // the size.
    const std::vector<uint8_t> four = {0x30, 0x98, 0x93, 0x29};
    EXPECT_EQ(Read(four, &out), 0u);
    EXPECT_EQ(MapLogCount("MapPath: Invalid size"), 1);
}

TEST_F(MapPathTest, WriteGivesTheWritersBytes) {
    // The writer's list of one.wav and two.wav with the current signature.
    const std::vector<uint8_t> old = MapFixture("deps-old.bin");
    std::vector<uint8_t> expect = old;
    // Only the four signature bytes are replaced; the rest of the fixture must match the output
    // byte for byte.
    expect[0] = 0x30, expect[1] = 0x98, expect[2] = 0x93, expect[3] = 0x29;
    // The literal's own closing zero follows the written one and ends the list.
    const char16_t list[] = u"one.wav\0two.wav\0";
    Array<uint8_t> out;
    MapPathWriteList(list, &out);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), expect);
    EXPECT_EQ(MapPathCountNames(list), 2u);
    EXPECT_EQ(std::u16string(MapPathGetName(list, 1)), u"two.wav");
    // Indexes start at 0, so 2 is one past the last name and gives null.
    EXPECT_EQ(MapPathGetName(list, 2), nullptr);
}

}  // namespace
