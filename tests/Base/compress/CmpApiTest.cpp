#include "Base/compress/CmpApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/compress/CmpDict.h"
#include "Base/rtl/Log.h"
#include "CmpTestUtil.h"
#include "FuzzSeed.h"

using namespace cmptest;

namespace {

std::vector<std::u16string> g_lines;

void pRecordingSink(uint32_t level, const char16_t* text) {
    if (level == kLogError) g_lines.push_back(text);
}

struct LogFixture : testing::Test {
    void SetUp() override {
        g_lines.clear();
        LogAddSink(&pRecordingSink);
    }
    void TearDown() override { LogRemoveSink(&pRecordingSink); }
    bool LoggedCorrupt() const {
        return g_lines.size() == 1 && g_lines[0] == u"CmpDecompress(): corrupt data";
    }
};

Bytes Compress(const Bytes& src, const Bytes* dict = nullptr) {
    Bytes out(src.size() + 1);
    uint32_t length = 0xDEADu;
    CmpCompress(out.data(), &length, src.data(), static_cast<uint32_t>(src.size()),
                dict ? dict->data() : nullptr, dict ? static_cast<uint32_t>(dict->size()) : 0, 0);
    EXPECT_LE(length, src.size());
    out.resize(length);
    return out;
}

uint32_t Decompress(Bytes* dest, const Bytes& stream, const Bytes* dict = nullptr) {
    return CmpDecompress(dest->data(), static_cast<uint32_t>(dest->size()), stream.data(),
                         static_cast<uint32_t>(stream.size()), dict ? dict->data() : nullptr,
                         dict ? static_cast<uint32_t>(dict->size()) : 0);
}

uint32_t Method(const Bytes& stream) { return stream[3] >> 4; }

// Runs the coder's decoder on a hand-made stream (which may be longer than
// its output, so it cannot go through CmpDecompress).
uint32_t DecodeDirect(Bytes* dest, const Bytes& stream, const Bytes* dict = nullptr) {
    CmpIoReader r;
    CmpIoReaderInit(&r, stream.data(), static_cast<uint32_t>(stream.size()));
    uint32_t method = CmpIoRead(&r, 4);
    uint32_t n = static_cast<uint32_t>(dest->size());
    if (method == 0) return CmpDictDecode(dest->data(), n, &r);
    return CmpDictDecodeDict(dest->data(), n, &r, dict ? dict->data() : nullptr,
                             dict ? static_cast<uint32_t>(dict->size()) : 0);
}

// Hands a coded stream to the decompression fuzzer: two leading bytes give
// the dictionary flag and the plain length as the stream length + 4k + 1, so
// the stream is padded (trailing bytes are ignored) to make that fit.
void pDecompressSeed(const char* name, const Bytes& stream, size_t plainSize, bool useDict) {
    Bytes padded = stream;
    while (padded.size() < plainSize && (plainSize - padded.size()) % 4 != 1) padded.push_back(0);
    if (padded.size() >= plainSize || (plainSize - padded.size() - 1) / 4 >= (1u << 15)) return;
    uint32_t k = static_cast<uint32_t>((plainSize - padded.size() - 1) / 4);
    Bytes seed = {static_cast<uint8_t>((k >> 8) << 1 | (useDict ? 1 : 0)), static_cast<uint8_t>(k)};
    seed.insert(seed.end(), padded.begin(), padded.end());
    FuzzSeedWrite("CmpDecompressFuzz", name, seed.data(), seed.size());
}

}  // namespace

TEST(CmpApi, ShortAndIncompressibleSourcesComeOutStored) {
    for (uint32_t n = 0; n <= 7; ++n) {
        Bytes zeros(n, 0);
        Bytes stream = Compress(zeros);
        EXPECT_EQ(stream, zeros) << n;
        Bytes back(n, 0xCC);
        EXPECT_EQ(Decompress(&back, stream), 1u);
        EXPECT_EQ(back, zeros);
    }
    Bytes noise = RandomBytes(5000, 3);
    EXPECT_EQ(Compress(noise), noise);
    // Past a few words the coded form wins; it is whole words.
    Bytes same(64, 'x');
    Bytes coded = Compress(same);
    EXPECT_LE(coded.size() + 4, same.size());
    EXPECT_EQ(coded.size() % 4, 0u);
}

TEST(CmpApi, DictionaryIsUsedOnlyBetweenHalfAndTwiceTheSourceLength) {
    const uint32_t n = 1001;
    Bytes src = TextBytes(n, 1);
    struct Case {
        uint32_t dictLength;
        uint32_t method;
    } cases[] = {{(n + 1) / 2, 1}, {(n + 1) / 2 - 1, 0}, {2 * n, 1}, {2 * n + 1, 0}};
    for (const Case& c : cases) {
        Bytes dict = TextBytes(c.dictLength, 2);
        Bytes stream = Compress(src, &dict);
        ASSERT_LT(stream.size(), src.size());
        EXPECT_EQ(Method(stream), c.method) << c.dictLength;
        Bytes back(n);
        EXPECT_EQ(Decompress(&back, stream, &dict), 1u);
        EXPECT_EQ(back, src);
    }
}

TEST_F(LogFixture, MethodsAboveOneFailWithTheLogLine) {
    Bytes src = TextBytes(3000, 5);
    Bytes stream = Compress(src);
    ASSERT_EQ(Method(stream), 0u);
    for (uint32_t method = 2; method <= 15; ++method) {
        g_lines.clear();
        Bytes bad = stream;
        bad[3] = static_cast<uint8_t>((bad[3] & 0x0F) | method << 4);
        Bytes back(src.size());
        EXPECT_EQ(Decompress(&back, bad), 0u) << method;
        EXPECT_TRUE(LoggedCorrupt()) << method;
    }
    g_lines.clear();
    Bytes back(src.size());
    EXPECT_EQ(Decompress(&back, stream), 1u);
    EXPECT_TRUE(g_lines.empty());
}

TEST(CmpApi, TrailingBytesAfterTheLastWordAreIgnored) {
    Bytes src = GameBytes(4000, 8);
    Bytes stream = Compress(src);
    ASSERT_EQ(stream.size() % 4, 0u);
    for (uint32_t extra = 1; extra <= 3; ++extra) {
        Bytes longer = stream;
        longer.insert(longer.end(), extra, 0xFF);
        Bytes back(src.size());
        EXPECT_EQ(Decompress(&back, longer), 1u);
        EXPECT_EQ(back, src);
    }
}

// Round trips over data shapes and sizes around the block, check and window edges.
TEST(CmpApi, RoundTripsOverDataShapesAndSizes) {
    using Maker = Bytes (*)(uint32_t, uint32_t);
    struct Shape {
        const char* name;
        Maker make;
    } shapes[] = {
        {"text", TextBytes}, {"random", RandomBytes}, {"runs", RunBytes}, {"game", GameBytes}};
    const uint32_t sizes[] = {8,     9,     31,    33,    257,   4095,   4096,   4097,
                              32767, 32768, 32769, 65535, 65537, 200000, 1 << 20};
    uint32_t seed = 1;
    for (const Shape& shape : shapes) {
        for (uint32_t size : sizes) {
            if (size > 70000 && shape.make == RandomBytes) continue;
            Bytes src = shape.make(size, seed++);
            Bytes stream = Compress(src);
            if (shape.make != RandomBytes && size >= 4095) {
                EXPECT_LT(stream.size(), src.size() / 2) << shape.name << " " << size;
            }
            Bytes back(size, 0xCC);
            ASSERT_EQ(Decompress(&back, stream), 1u) << shape.name << " " << size;
            ASSERT_EQ(back, src) << shape.name << " " << size;
            if (size == 4097 && shape.make != RandomBytes)
                pDecompressSeed(shape.name, stream, src.size(), false);
        }
    }
    // All zeros: one long stream of window matches with D = 0.
    Bytes zeros(300000, 0);
    Bytes stream = Compress(zeros);
    EXPECT_LT(stream.size(), 1000u);
    Bytes back(zeros.size(), 1);
    ASSERT_EQ(Decompress(&back, stream), 1u);
    EXPECT_EQ(back, zeros);
}

TEST(CmpApi, RoundTripsWithAPresetDictionary) {
    struct Case {
        const char* name;
        Bytes dict;
        Bytes src;
    };
    Bytes game = GameBytes(150000, 4);
    Bytes text = TextBytes(70000, 6);
    Bytes noise = RandomBytes(40000, 9);
    std::vector<Case> cases = {
        {"newer game file", game, Mutate(game, 1)},
        {"newer text", text, Mutate(text, 2)},
        {"random data with edits", noise, Mutate(noise, 3)},
        {"dictionary equal to source", game, game},
        {"unrelated dictionary", text, GameBytes(60000, 11)},
        {"short", Bytes(TextBytes(12, 3)), TextBytes(16, 3)},
    };
    for (const Case& c : cases) {
        Bytes stream = Compress(c.src, &c.dict);
        Bytes back(c.src.size(), 0xCC);
        ASSERT_EQ(Decompress(&back, stream, &c.dict), 1u) << c.name;
        ASSERT_EQ(back, c.src) << c.name;
    }
    // The dictionary pays: an edited random file codes to a fraction of its size.
    Bytes edited = Mutate(noise, 3);
    EXPECT_LT(Compress(edited, &noise).size(), edited.size() / 4);
    // Same bytes as the dictionary: mostly 261-byte copies at offset 0.
    EXPECT_LT(Compress(game, &game).size(), game.size() / 50);

    // The decompression fuzzer's own dictionary, and an edited copy coded with it.
    Bytes fuzzDict(4096);
    uint32_t x = 12345;
    for (uint8_t& b : fuzzDict) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>((x >> 16) % 24 + 'a');
    }
    Bytes fuzzSrc = Mutate(fuzzDict, 5);
    pDecompressSeed("dict", Compress(fuzzSrc, &fuzzDict), fuzzSrc.size(), true);
}

// Hand-made streams: the decoder's rules for matches.
namespace {

struct WindowStream {
    // Literals 'x', 'y', then one window match of length (V + L0 + 1) at D.
    static Bytes Make(uint32_t l0, uint32_t v, uint32_t d) {
        StreamWriter sw;
        sw.Put(0, 4);  // method
        sw.Put(l0, 4);
        std::vector<uint32_t> lit(CMP_DICT_LITLEN_SYMBOLS, 0);
        uint32_t c = CmpDictLengthCode(v);
        lit['x'] = lit['y'] = lit[256 + c] = 1;
        std::vector<uint32_t> dist(CMP_DICT_DIST_SYMBOLS, 0);
        uint32_t dc = CmpDictClass(d);
        dist[dc] = 1;
        std::vector<CmpHuffCode> litCodes, distCodes;
        sw.CountsTable(&litCodes, lit);
        sw.CountsTable(&distCodes, dist);
        sw.Put(0, 4);  // one group of 4096 symbols at most
        sw.Code(litCodes, 'x');
        sw.Code(litCodes, 'y');
        sw.Code(litCodes, 256 + c);
        sw.Put(v - CmpDictLengthBase(c), CmpDictLengthExtra(c));
        sw.Code(distCodes, dc);
        sw.Put(d - CmpDictClassBase(dc), CmpDictClassExtra(dc));
        return sw.Finish();
    }
};

}  // namespace

TEST(CmpDictDecode, WindowMatchesReachBackAtMostToTheFirstByteAndNotPastTheEnd) {
    std::string xyRepeated;
    for (uint32_t i = 0; i < 101; ++i) xyRepeated += "xy";
    struct Case {
        uint32_t l0, v, d, destLength, ok;
        std::string want;  // the whole output when ok
    } cases[] = {
        {1, 198, 1, 202, 1, xyRepeated},                   // L0 = 1: length 200, repeats "xy"
        {2, 0, 0, 5, 1, "xyyyy"},                          // D = 0 repeats the last byte
        {2, 255, 0, 260, 1, "x" + std::string(259, 'y')},  // 258 equal bytes after the literals
        {2, 0, 2, 5, 0, ""},                               // D + 1 = 3 > 2 bytes produced
        {2, 1, 1, 5, 0, ""},                               // 4 bytes would run past the end of 5
        {0, 0, 0, 3, 1, "xyy"},                            // L0 = 0: a match of a single byte
    };
    for (const Case& c : cases) {
        Bytes stream = WindowStream::Make(c.l0, c.v, c.d);
        Bytes back(c.destLength, 0);
        ASSERT_EQ(DecodeDirect(&back, stream), c.ok) << c.v << " " << c.d;
        if (c.ok) {
            EXPECT_EQ(std::string(back.begin(), back.end()), c.want) << c.v << " " << c.d;
        }
    }
}

namespace {

// Method 1: two dictionary matches of length 10 (L1 = 5, V = 4): first at
// pos = offset1 (P = 0), then one at the given second offset.
Bytes DictStream(int32_t offset1, int32_t offset2) {
    StreamWriter sw;
    sw.Put(1, 4);
    sw.Put(2, 4);
    sw.Put(5, 4);
    std::vector<uint32_t> lit(CMP_DICT_LITLEN_SYMBOLS_DICT, 0);
    uint32_t c = CmpDictLengthCode(4);
    lit[285 + c] = 2;
    lit['z'] = 1;
    std::vector<uint32_t> dist(CMP_DICT_DIST_SYMBOLS, 0);
    std::vector<uint32_t> off(CMP_DICT_OFFSET_SYMBOLS, 0);
    off[CmpDictOffsetSymbol(offset1)]++;
    off[CmpDictOffsetSymbol(offset2)]++;
    std::vector<CmpHuffCode> litCodes, distCodes, offCodes;
    sw.CountsTable(&litCodes, lit);
    sw.CountsTable(&distCodes, dist);
    sw.CountsTable(&offCodes, off);
    sw.Put(0, 4);
    for (int32_t x : {offset1, offset2}) {
        sw.Code(litCodes, 285 + c);
        sw.Put(4 - CmpDictLengthBase(c), CmpDictLengthExtra(c));
        uint32_t os = CmpDictOffsetSymbol(x);
        sw.Code(offCodes, os);
        uint32_t m = x >= 1 ? static_cast<uint32_t>(x) : 0u - static_cast<uint32_t>(x);
        sw.Put(m - CmpDictClassBase(os >> 1), CmpDictClassExtra(os >> 1));
    }
    sw.Code(litCodes, 'z');
    return sw.Finish();
}

}  // namespace

TEST_F(LogFixture, DictionaryMatchesFollowThePredictedPositionAndStayInside) {
    Bytes dict(1000);
    for (uint32_t i = 0; i < dict.size(); ++i) dict[i] = static_cast<uint8_t>(i * 7 + i / 256);
    struct Case {
        const char* what;
        int32_t offset1, offset2;
        int32_t secondPos;  // -1: the call fails
    } cases[] = {
        // Near lastPos (0): P jumps to pos + 10, the next offset 0 continues there.
        {"near match moves P", 200, 0, 210},
        // Far from lastPos: P only advances by the length (10).
        {"far match leaves P", 500, 0, 10},
        {"negative offset back to the start", 100, -110, 0},
        {"position before the dictionary", 0, -11, -1},
        {"match running past the dictionary's end", 0, 985, -1},
        {"match ending exactly at the dictionary's end", 0, 980, 990},
    };
    for (const Case& c : cases) {
        Bytes stream = DictStream(c.offset1, c.offset2);
        Bytes back(21, 0);
        uint32_t ok = DecodeDirect(&back, stream, &dict);
        if (c.secondPos < 0) {
            EXPECT_EQ(ok, 0u) << c.what;
            continue;
        }
        ASSERT_EQ(ok, 1u) << c.what;
        EXPECT_EQ(Bytes(back.begin(), back.begin() + 10),
                  Bytes(dict.begin() + c.offset1, dict.begin() + c.offset1 + 10))
            << c.what;
        EXPECT_EQ(Bytes(back.begin() + 10, back.begin() + 20),
                  Bytes(dict.begin() + c.secondPos, dict.begin() + c.secondPos + 10))
            << c.what;
        EXPECT_EQ(back[20], 'z');
    }
    // Without a dictionary every dictionary match fails; through the container
    // (output long enough to take the stream) the failure is logged.
    Bytes back(300, 0);
    EXPECT_EQ(DecodeDirect(&back, DictStream(0, 0)), 0u);
    g_lines.clear();
    EXPECT_EQ(Decompress(&back, DictStream(0, 0)), 0u);
    EXPECT_TRUE(LoggedCorrupt());
}

TEST(CmpDictCodes, OffsetSymbolsAndClasses) {
    struct Case {
        int32_t x;
        uint32_t symbol;
    } cases[] = {{1, 2},
                 {0, 1},
                 {-1, 3},
                 {3, 6},
                 {4, 8},
                 {6, 10},
                 {-6, 11},
                 {32768, 60},
                 {0x7FFFFFFF, 122},
                 {-0x7FFFFFFF, 123}};
    for (const Case& c : cases) EXPECT_EQ(CmpDictOffsetSymbol(c.x), c.symbol) << c.x;
    EXPECT_EQ(CmpDictClassBase(30), 32768u);
    EXPECT_EQ(CmpDictClassBase(61), 0x60000000u);
    EXPECT_EQ(CmpDictClassExtra(61), 29u);
    // Distance codes are DEFLATE's: D = 24576 (distance 24577) is code 29.
    EXPECT_EQ(CmpDictClass(24576), 29u);
    EXPECT_EQ(CmpDictClass(32767), 29u);
    // Length codes: V 0..7 direct, V 255 (length 258) the last code.
    EXPECT_EQ(CmpDictLengthCode(7), 7u);
    EXPECT_EQ(CmpDictLengthCode(8), 8u);
    EXPECT_EQ(CmpDictLengthCode(254), 27u);
    EXPECT_EQ(CmpDictLengthCode(255), 28u);
}

TEST(CmpApiDeathTest, ArgumentChecksAreFatal) {
    Bytes a(64, 1), b(64);
    uint32_t len = 0;
    EXPECT_EXIT(CmpCompress(b.data(), &len, a.data(), 64, nullptr, 0, 1),
                testing::ExitedWithCode(1), "CmpApi");
    EXPECT_EXIT(CmpCompress(a.data() + 8, &len, a.data(), 32, nullptr, 0, 0),
                testing::ExitedWithCode(1), "CmpApi");
    EXPECT_EXIT(CmpDecompress(b.data(), 10, a.data(), 11, nullptr, 0), testing::ExitedWithCode(1),
                "CmpApi");
    EXPECT_EXIT(CmpDecompress(b.data(), 64, a.data(), 32, nullptr, 5), testing::ExitedWithCode(1),
                "CmpApi");
    EXPECT_EXIT(CmpDecompress(b.data(), 64, a.data(), 32, b.data() + 60, 8),
                testing::ExitedWithCode(1), "CmpApi");
}
