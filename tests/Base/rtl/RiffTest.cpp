/*
 * Checks a container made of a five-byte header, "ffvh" and a type, followed by chunks of a 32-bit
 * id, a 32-bit size and the data, all little-endian. The byte helpers build such files by hand, so
 * what RiffOpen and RiffWrite do is compared with bytes they did not produce. Reading a chunk is a
 * lock and unlock pair, writing one is a begin and end pair, and the two must not overlap on a
 * chunk. Damaged input, repeated ids, empty chunks and misuse each have their own test.
 */
#include "Base/rtl/Riff.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "FuzzSeed.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first whatever the machine's own order: 0x10 becomes 10 00 00 00.
void pPutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

Bytes pHeader(uint8_t type) { return Bytes{'f', 'f', 'v', 'h', type}; }

// The data follows directly with no padding, so a chunk takes 8 bytes plus its size.
void pPutChunk(Bytes& b, uint32_t id, const Bytes& data) {
    pPutU32(b, id);
    pPutU32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
}

Bytes pWrite(HRiff riff) {
    Array<uint8_t> out;
    RiffWrite(riff, out);
    return Bytes(out.begin(), out.end());
}

// The chunk's data, or "<none>" when absent or empty (lock then unlock).
std::string pChunk(HRiff riff, uint32_t id) {
    // Starts at a value other than 0, so the check below proves that a failed lock writes the
    // size. A failed lock is not followed by an unlock.
    uint32_t size = 123;
    const uint8_t* p = RiffLockChunk(riff, id, &size);
    if (!p) {
        EXPECT_EQ(size, 0u);
        return "<none>";
    }
    // Copied before the unlock, as the pointer belongs to the container.
    std::string s(reinterpret_cast<const char*>(p), size);
    RiffUnlockChunk(riff, id);
    return s;
}

// The buffer starts empty even when the chunk already has data, so this replaces the data and does
// not add to it. The end call has to follow before the chunk can be locked.
void pSetChunk(HRiff riff, uint32_t id, const std::string& data) {
    Array<uint8_t>* buf = RiffBeginChunk(riff, id);
    EXPECT_EQ(buf->Count(), 0u);
    buf->Append(reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()));
    RiffEndChunk(riff, id);
}

// Leaves the terminator out, so "abc" gives a chunk of 3 bytes.
Bytes pStr(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

std::vector<std::u16string> g_logLines;
void pLogSink(uint32_t level, const char16_t* text) { g_logLines.emplace_back(text); }

}  // namespace

TEST(RiffTest, HeaderOnlyRoundTrip) {
    Bytes b = pHeader(3);
    EXPECT_EQ(RiffGetType(uint32_t(b.size()), b.data()), 3u);
    HRiff r = RiffOpen(0, uint32_t(b.size()), b.data());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pChunk(r, 0), "<none>");
    EXPECT_EQ(pWrite(r), b);
    HandleClose(r);
}

// A header needs all five bytes, the exact magic and a type no higher than 8. RiffGetType reports
// 0 for anything else and RiffOpen returns null, with copied and with borrowed data.
TEST(RiffTest, BadHeadersAreNotRiffs) {
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"type 9", pHeader(9)},
        {"type 255", pHeader(255)},
        {"wrong magic", Bytes{'f', 'f', 'v', 'H', 1}},
        {"four bytes", Bytes{'f', 'f', 'v', 'h'}},
        {"one byte", Bytes{'f'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = c.bytes;
        b.push_back(0);  // keep data non-null and give room past the size
        // Taken from the original bytes, not from b. In the "four bytes" row the added 0 would
        // complete the header, so the size alone must cause the refusal.
        uint32_t size = uint32_t(c.bytes.size());
        EXPECT_EQ(RiffGetType(size, b.data()), 0u);
        EXPECT_EQ(RiffOpen(0, size, b.data()), nullptr);
        EXPECT_EQ(RiffOpen(1, size, b.data()), nullptr);
    }
    uint8_t one = 0;
    EXPECT_EQ(RiffOpen(0, 0, &one), nullptr);
    // 8 is the highest type accepted.
    EXPECT_EQ(RiffGetType(5, pHeader(8).data()), 8u);
}

TEST(RiffTest, WrittenRiffReadsBackByteForByte) {
    HRiff w = RiffCreate(2);
    pSetChunk(w, 0x10, "abc");
    // The explicit length of 10 is needed because the data starts with a zero byte, where a plain
    // C string would end.
    pSetChunk(w, 0xFFFFFFFFu, std::string("\0\1\2\3\4\5\6\7\x08\x09", 10));
    pSetChunk(w, 7, "x");
    Bytes bytes = pWrite(w);
    HandleClose(w);

    Bytes expect = pHeader(2);
    pPutChunk(expect, 0x10, pStr("abc"));
    pPutChunk(expect, 0xFFFFFFFFu, Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    pPutChunk(expect, 7, pStr("x"));
    // Chunks are written in the order they were first set, not sorted by id, and 0xFFFFFFFF is an
    // ordinary id.
    ASSERT_EQ(bytes, expect);
    FuzzSeedWrite("RiffFuzz", "three-chunks", bytes.data(), bytes.size());

    for (uint32_t flags : {0u, 1u, 3u}) {
        SCOPED_TRACE(flags);
        // With borrowed data the container reads from this buffer, so it has to live until the
        // handle is closed.
        Bytes copy = bytes;
        HRiff r = RiffOpen(flags, uint32_t(copy.size()), copy.data());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(pChunk(r, 0x10), "abc");
        EXPECT_EQ(pChunk(r, 0xFFFFFFFFu).size(), 10u);
        EXPECT_EQ(pChunk(r, 7), "x");
        EXPECT_EQ(pChunk(r, 8), "<none>");
        uint32_t size = 0;
        const uint8_t* p = RiffLockChunk(r, 0x10, &size);
        // Borrowed: the data is used in place; copied: it is not the caller's.
        bool inPlace = p == copy.data() + 13;
        EXPECT_EQ(inPlace, (flags & 1) != 0);
        RiffUnlockChunk(r, 0x10);
        EXPECT_EQ(pWrite(r), bytes);
        HandleClose(r);
    }
}

TEST(RiffTest, TruncatedChunkListKeepsTheChunksBefore) {
    Bytes good = pHeader(1);
    pPutChunk(good, 1, pStr("one"));
    pPutChunk(good, 2, pStr("two"));

    struct Case {
        const char* name;
        Bytes tail;
    } cases[] = {
        {"size past the end",
         [] {
             Bytes t;
             pPutU32(t, 3);
             // Claims 5 bytes of data where one is left.
             pPutU32(t, 5);
             t.push_back('x');
             return t;
         }()},
        {"size near 2^32",
         [] {
             Bytes t;
             pPutU32(t, 3);
             // The two good chunks end at 27, so this data starts at 35. In 32 bits 35 +
             // 0xFFFFFFFD wraps to 32, which is inside the 36-byte buffer; an end check made by
             // such an addition would let it pass.
             pPutU32(t, 0xFFFFFFFDu);
             t.push_back('x');
             return t;
         }()},
        {"partial chunk header", Bytes{3, 0, 0, 0, 9, 0, 0}},
        {"nothing", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        b.insert(b.end(), c.tail.begin(), c.tail.end());
        HRiff r = RiffOpen(0, uint32_t(b.size()), b.data());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(pChunk(r, 1), "one");
        EXPECT_EQ(pChunk(r, 2), "two");
        EXPECT_EQ(pChunk(r, 3), "<none>");
        // The damaged tail is not carried along: writing gives just the header and the two whole
        // chunks.
        EXPECT_EQ(pWrite(r), good);
        HandleClose(r);
    }
}

TEST(RiffTest, DuplicateIdKeepsTheLastDataInTheFirstPlace) {
    Bytes b = pHeader(4);
    pPutChunk(b, 9, pStr("first chunk"));
    pPutChunk(b, 5, pStr("mid"));
    pPutChunk(b, 9, pStr("2nd"));
    HRiff r = RiffOpen(0, uint32_t(b.size()), b.data());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pChunk(r, 9), "2nd");
    // Chunk 9 keeps its place before chunk 5 but now holds the 3 bytes of "2nd" instead of the 11
    // first read.
    Bytes expect = pHeader(4);
    pPutChunk(expect, 9, pStr("2nd"));
    pPutChunk(expect, 5, pStr("mid"));
    EXPECT_EQ(pWrite(r), expect);
    HandleClose(r);
}

TEST(RiffTest, ZeroSizeChunksAreDroppedWithALogLine) {
    Bytes b = pHeader(1);
    pPutChunk(b, 1, pStr("a"));
    pPutChunk(b, 77, Bytes{});
    pPutChunk(b, 1, Bytes{});  // does not clear the earlier chunk 1
    pPutChunk(b, 2, pStr("b"));
    g_logLines.clear();
    // The sink is attached only around the open, so the two lines counted below both come from
    // reading the chunks.
    LogAddSink(&pLogSink);
    HRiff r = RiffOpen(0, uint32_t(b.size()), b.data());
    LogRemoveSink(&pLogSink);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pChunk(r, 77), "<none>");
    EXPECT_EQ(pChunk(r, 1), "a");
    EXPECT_EQ(pChunk(r, 2), "b");
    ASSERT_EQ(g_logLines.size(), 2u);
    EXPECT_EQ(g_logLines[0], u"Riff: Discarding zero byte chunk 77");
    EXPECT_EQ(g_logLines[1], u"Riff: Discarding zero byte chunk 1");
    Bytes expect = pHeader(1);
    pPutChunk(expect, 1, pStr("a"));
    pPutChunk(expect, 2, pStr("b"));
    EXPECT_EQ(pWrite(r), expect);
    HandleClose(r);
}

TEST(RiffTest, RewritingChunksAdjustsTheOutput) {
    Bytes b = pHeader(1);
    pPutChunk(b, 1, pStr("0123456789"));
    pPutChunk(b, 2, pStr("keep"));
    Bytes copy = b;
    // Bit 1 borrows the buffer and bit 2 permits writing, so 3 asks for both.
    HRiff r = RiffOpen(3, uint32_t(copy.size()), copy.data());  // borrowed, writable
    ASSERT_NE(r, nullptr);

    pSetChunk(r, 1, "abcd");
    Bytes out = pWrite(r);
    // Chunk 1 goes from 10 bytes to 4, and the output shrinks by those 6 bytes.
    EXPECT_EQ(out.size(), b.size() - 6);
    EXPECT_EQ(pChunk(r, 1), "abcd");
    EXPECT_EQ(copy, b);  // the borrowed buffer is never written

    pSetChunk(r, 2, "");  // emptied: gone from the output
    pSetChunk(r, 3, "new");
    Bytes expect = pHeader(1);
    pPutChunk(expect, 1, pStr("abcd"));
    pPutChunk(expect, 3, pStr("new"));
    EXPECT_EQ(pWrite(r), expect);
    EXPECT_EQ(pChunk(r, 2), "<none>");

    // RiffWrite appends after what the array holds.
    Array<uint8_t> appended;
    // One byte already in the array shows whether the write clears it first.
    appended.Append(uint8_t(0xAA));
    RiffWrite(r, appended);
    ASSERT_EQ(appended.Count(), expect.size() + 1);
    EXPECT_EQ(appended[0], 0xAA);
    EXPECT_EQ(Bytes(appended.begin() + 1, appended.end()), expect);
    HandleClose(r);
}

TEST(RiffTest, NextStringStopsAtWholeTerminators) {
    alignas(4) uint8_t w[] = {0x41, 0, 0, 0, 0x42, 0, 0x43};
    const uint8_t* cur = w;
    const char16_t* s = RiffNextString(&cur, w + 4);
    // The result points into the buffer itself, and the cursor moves past the two zero bytes of
    // the terminator.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s), w);
    EXPECT_EQ(cur, w + 4);
    // "B" then one byte of a terminator: no string, no move.
    EXPECT_EQ(RiffNextString(&cur, w + 7), nullptr);
    EXPECT_EQ(cur, w + 4);
    // A cursor already at the end gives null, which is how a loop over the strings stops.
    EXPECT_EQ(RiffNextString(&cur, w + 4), nullptr);
    // Pairs are taken at the cursor's alignment: the zero bytes 1-2 straddle two.
    uint8_t odd[] = {0x41, 0x00, 0x00, 0x42, 0x00};
    cur = odd;
    // From the start the pairs are 41 00 and 00 42 with one byte over, so none is a terminator.
    EXPECT_EQ(RiffNextString(&cur, odd + 5), nullptr);
    EXPECT_EQ(cur, odd);
    // One byte further on the first pair is 00 00: an empty string, and the cursor moves by 2 to
    // odd + 3.
    cur = odd + 1;
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(RiffNextString(&cur, odd + 5)), odd + 1);
    EXPECT_EQ(cur, odd + 3);

    uint8_t a[] = {'h', 'i', 0, 'x'};
    cur = a;
    EXPECT_STREQ(RiffNextStringA(&cur, a + 4), "hi");
    EXPECT_EQ(cur, a + 3);
    // The 'x' has no terminator before the end, so it is not returned and the cursor stays.
    EXPECT_EQ(RiffNextStringA(&cur, a + 4), nullptr);
    EXPECT_EQ(cur, a + 3);
}

// Fatal cases in order: beginning a chunk that is locked, locking one that is being written,
// unlocking without a lock, writing when bit 2 of the flags is not set, which bit 4 does not make
// up for, and a type above 8.
TEST(RiffDeathTest, MisuseIsFatal) {
    Bytes b = pHeader(1);
    pPutChunk(b, 1, pStr("a"));
    // Opens the same one-chunk container for each case; with bit 1 set it borrows b, which lives
    // to the end of the test.
    auto open = [&](uint32_t flags) { return RiffOpen(flags, uint32_t(b.size()), b.data()); };
    EXPECT_EXIT(
        {
            HRiff r = open(3);
            uint32_t n;
            RiffLockChunk(r, 1, &n);
            RiffBeginChunk(r, 1);
        },
        testing::ExitedWithCode(1), "Riff");
    EXPECT_EXIT(
        {
            HRiff r = RiffCreate(1);
            RiffBeginChunk(r, 1);
            uint32_t n;
            RiffLockChunk(r, 1, &n);
        },
        testing::ExitedWithCode(1), "Riff");
    EXPECT_EXIT(RiffUnlockChunk(open(1), 1), testing::ExitedWithCode(1), "Riff");
    EXPECT_EXIT(RiffBeginChunk(open(1), 2), testing::ExitedWithCode(1), "Riff");
    EXPECT_EXIT(RiffBeginChunk(open(1 | 4), 1), testing::ExitedWithCode(1), "Riff");
    EXPECT_EXIT(RiffCreate(9), testing::ExitedWithCode(1), "Riff");
}
