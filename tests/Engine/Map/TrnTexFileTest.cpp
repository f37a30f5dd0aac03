// Terrain texture files: the bloated form (leading image, riff of tiles and
// average colour, trailer), the transition tiles, loading with the one-time
// rewrite, and the white record for every unusable file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Riff.h"
#include "Engine/Map/TrnTexFile.h"
#include "Engine/graphics/GrImage.h"
#include "FuzzSeed.h"
#include "FuzzSeed.h"
#include "MapTestLog.h"
#include "TestFile.h"

namespace {

std::vector<uint8_t> ReadFixture(const char* name) {
    return TestReadFile(std::string(ZV_TRNTEX_FIXTURES) + "/" + name);
}

// Looks for the text anywhere in a collected line. The lines pile up until MapLogLines() is
// cleared, so a test clears them before a load whose messages it wants to judge alone.
bool Logged(const char16_t* text) {
    for (const std::u16string& l : MapLogLines())
        if (l.find(text) != std::u16string::npos) return true;
    return false;
}

// A DXT3 texel as (alpha nibble << 24 | RGB565 expanded to 8 bits), decoded
// by the published block layout.
uint32_t Texel(const uint8_t* blocks, uint32_t blocksAcross, uint32_t x, uint32_t y) {
    // A block is 16 bytes: 8 of alpha nibbles, two RGB565 colours at 8 and 10, then 4 bytes of
    // 2-bit indices. With 8 blocks across, texel (5, 2) lies in block 1 with i = 9, so its alpha
    // is the high nibble of byte 4.
    const uint8_t* b = blocks + 16 * ((y / 4) * blocksAcross + x / 4);
    uint32_t i = (y % 4) * 4 + x % 4;
    uint32_t alpha = (b[i / 2] >> (4 * (i % 2))) & 15;
    uint32_t c[2] = {ByteLoad16(b + 8), ByteLoad16(b + 10)};
    uint32_t ch[2][3];
    for (int k = 0; k < 2; ++k) {
        // The top bits are repeated below to fill 8 bits, so full scale stays full scale: 31 gives
        // 248 | 7 = 255, and 16 gives 128 | 4 = 132.
        ch[k][0] = (c[k] >> 11) << 3 | (c[k] >> 11) >> 2;
        ch[k][1] = ((c[k] >> 5) & 63) << 2 | ((c[k] >> 5) & 63) >> 4;
        ch[k][2] = (c[k] & 31) << 3 | (c[k] & 31) >> 2;
    }
    // One index byte per row, with the leftmost texel in the two lowest bits.
    uint32_t idx = (b[12 + y % 4] >> (2 * (x % 4))) & 3, rgb = 0;
    for (int k = 0; k < 3; ++k) {
        // DXT3 uses the four-colour palette whatever the order of its two colours. The + 1 rounds
        // to nearest: between 255 and 0 the inner entries are 511 / 3 = 170 and 256 / 3 = 85.
        uint32_t p[4] = {ch[0][k], ch[1][k], (2 * ch[0][k] + ch[1][k] + 1) / 3,
                         (ch[0][k] + 2 * ch[1][k] + 1) / 3};
        rgb = rgb << 8 | p[idx];
    }
    return alpha << 24 | rgb;
}

// The parts of one bloated file, filled in by Parse. It owns the two decoded images and frees
// them, so hand it on by pointer: a copy would free them a second time.
struct Bloated {
    std::vector<uint8_t> bytes;
    uint32_t leading = 0;
    uint8_t* full = nullptr;   // decoded leading image
    uint8_t* tiles = nullptr;  // decoded riff chunk 1
    uint32_t fullLevels = 0, tileLevels = 0;
    uint32_t colorBytes = 0;
    uint16_t color = 0;
    ~Bloated() {
        MemFree(full);
        MemFree(tiles);
    }
    // The decoded memory starts with a table of level pointers, so Full()[n] is the first block of
    // level n.
    uint8_t** Full() const { return reinterpret_cast<uint8_t**>(full); }
    uint8_t** Tiles() const { return reinterpret_cast<uint8_t**>(tiles); }
};

// Splits a bloated file and checks its frame on the way. A failed ASSERT here leaves Parse but not
// the calling test, so full or tiles may still be null on return.
void Parse(const Array<uint8_t>& out, Bloated* b) {
    b->bytes.assign(out.Data(), out.Data() + out.Count());
    const uint32_t n = uint32_t(b->bytes.size());
    ASSERT_GT(n, 12u);
    // The last 12 bytes are three words: the length of the leading image, a word that is 0 once
    // the file is up to date, and a fixed mark. The size check above keeps n - 12 from wrapping.
    b->leading = ByteLoad32(&b->bytes[n - 12]);
    EXPECT_EQ(ByteLoad32(&b->bytes[n - 8]), 0u);
    EXPECT_EQ(ByteLoad32(&b->bytes[n - 4]), 0x48545458u);
    // Leaves at least one byte for the riff and keeps riffSize below from wrapping.
    ASSERT_LT(b->leading, n - 12);
    uint32_t format = 0, size[2] = {};
    ASSERT_TRUE(GrImageDecode(b->leading, b->bytes.data(), &b->full, nullptr, &format, size,
                              &b->fullLevels));
    EXPECT_EQ(format, 17u);
    EXPECT_EQ(size[0], 256u);
    EXPECT_EQ(size[1], 256u);
    // 256 halves down to 1 in nine levels, 0 to 8; level 8 is the single texel behind the average
    // colour.
    EXPECT_EQ(b->fullLevels, 9u);
    const uint8_t* riffData = b->bytes.data() + b->leading;
    const uint32_t riffSize = n - 12 - b->leading;
    EXPECT_EQ(RiffGetType(riffSize, riffData), 7u);
    HRiff riff = RiffOpen(RIFF_FLAG_BORROWED, riffSize, riffData);
    ASSERT_NE(riff, nullptr);
    uint32_t tileBytes = 0;
    const uint8_t* tiles = RiffLockChunk(riff, 1, &tileBytes);
    ASSERT_NE(tiles, nullptr);
    EXPECT_TRUE(GrImageDecode(tileBytes, tiles, &b->tiles, nullptr, &format, size, &b->tileLevels));
    EXPECT_EQ(format, 17u);
    EXPECT_EQ(size[0], 128u);
    EXPECT_EQ(b->tileLevels, 4u);
    // A missing colour chunk does not stop the parse: color then stays 0, and the tests check
    // colorBytes themselves.
    const uint8_t* colour = RiffLockChunk(riff, 2, &b->colorBytes);
    if (colour) b->color = ByteLoad16(colour);
    RiffUnlockChunk(riff, 1);
    if (colour) RiffUnlockChunk(riff, 2);
    HandleClose(riff);
}

// Compares the exact bytes: full alpha, first colour 0xFFFF and all indices 0. White encoded in
// another way does not match.
bool IsWhite(const uint8_t* block) {
    static const uint8_t kWhite[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0,    0,    0,    0,    0,    0};
    return std::memcmp(block, kWhite, 16) == 0;
}

}  // namespace

TEST(TrnTextureBloat, WritesImageTilesColourAndTrailer) {
    std::vector<uint8_t> source = ReadFixture("pattern.dds");
    // A 128-byte header and one level of 64 x 64 blocks of 16 bytes.
    ASSERT_EQ(source.size(), 128u + 65536u);
    Array<uint8_t> out;
    ASSERT_EQ(TrnTextureBloat(source.data(), uint32_t(source.size()), &out), 1u);
    FuzzSeedWrite("TrnTexFileFuzz", "pattern-source", source.data(), source.size());
    FuzzSeedWrite("TrnTexFileFuzz", "pattern-bloated", out.Data(), out.Count());
    Bloated b;
    Parse(out, &b);
    ASSERT_NE(b.full, nullptr);
    ASSERT_NE(b.tiles, nullptr);
    EXPECT_EQ(b.colorBytes, 2u);
    // Level 0 is the source as painted, but for the border blocks (rows and
    // columns 0, 1, 30, 31 modulo 32), which the "httx" form mirrors.
    for (uint32_t by = 0; by < 64; ++by)
        for (uint32_t bx = 0; bx < 64; ++bx) {
            // 32 blocks are one 128-texel quadrant, so blocks 2 to 29 and 34 to 61 on each axis
            // are compared.
            if (bx % 32 < 2 || bx % 32 >= 30 || by % 32 < 2 || by % 32 >= 30) continue;
            const uint32_t at = 16 * (by * 64 + bx);
            ASSERT_EQ(std::memcmp(b.Full()[0] + at, source.data() + 128 + at, 16), 0)
                << bx << "," << by;
        }
    EXPECT_TRUE(TrnTextureIsBloated(b.bytes.data(), uint32_t(b.bytes.size())));

    // Tiles at level 0 are 8 x 8 blocks, one after another. The full image's
    // level 2 is 16 blocks across; quadrant q at ((q & 1) 32, (q >> 1) 32).
    const uint8_t* level2 = b.Full()[2];
    // A tile is 64 blocks of 16 bytes, 1024 in all, so tile 12 starts at byte 12288.
    auto tile = [&](uint32_t t) { return b.Tiles()[0] + t * 64 * 16; };
    // Each quadrant appears once as it is and once under a half turn. The turn reverses the four
    // bits of the tile number: 12 (1100) becomes 3 (0011), and 2 (0010) becomes 4 (0100).
    struct Case {
        uint32_t tile, quadrant;
        bool turned;
    } cases[] = {{12, 0, false}, {3, 0, true},  {2, 1, false}, {1, 3, true},
                 {8, 3, false},  {5, 2, false}, {4, 1, true},  {10, 2, true}};
    for (const Case& c : cases)
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x) {
                uint32_t sx = c.turned ? 31 - x : x, sy = c.turned ? 31 - y : y;
                uint32_t qx = (c.quadrant & 1) * 32, qy = (c.quadrant >> 1) * 32;
                // Decoded texels are compared, alpha included, because a turned tile holds its
                // texels in another order and its bytes differ. For tile 1, quadrant 3 turned,
                // texel (0, 0) must equal (63, 63) of level 2.
                ASSERT_EQ(Texel(tile(c.tile), 8, x, y), Texel(level2, 16, qx + sx, qy + sy))
                    << "tile " << c.tile << " at " << x << "," << y;
            }
    // The smaller tile levels follow: tile 12 at level 3 is one block.
    EXPECT_NE(b.Tiles()[3], nullptr);
}

// The average colour is texel 0 of the 1 x 1 level, back in RGB565:
// r5 = (r8 - r8 / 32 + 4) / 8, g6 = (g8 - g8 / 64 + 2) / 4.
uint16_t Average(const uint8_t* level8) {
    uint32_t t = Texel(level8, 1, 0, 0);
    uint32_t r = (t >> 16) & 255, g = (t >> 8) & 255, bl = t & 255;
    // Undoes the widening in Texel: 132 gives (132 - 4 + 4) / 8 = 16 and 255 gives (255 - 7 + 4) /
    // 8 = 31.
    return uint16_t(((r - (r >> 5) + 4) / 8) << 11 | ((g - (g >> 6) + 2) / 4) << 5 |
                    (bl - (bl >> 5) + 4) / 8);
}

TEST(TrnTextureBloat, AverageColourOfTheSmallestLevel) {
    for (const char* name : {"solid.dds", "pattern.dds"}) {
        std::vector<uint8_t> source = ReadFixture(name);
        Array<uint8_t> out;
        ASSERT_EQ(TrnTextureBloat(source.data(), uint32_t(source.size()), &out), 1u);
        Bloated b;
        Parse(out, &b);
        EXPECT_EQ(b.colorBytes, 2u);
        // The expected value comes from the stored, already compressed level, not from the source
        // picture.
        EXPECT_EQ(b.color, Average(b.Full()[8])) << name;
    }
}

TEST(TrnTextureBloat, RefusesOtherSources) {
    std::vector<uint8_t> small = ReadFixture("small.dds");
    const uint8_t junk[20] = {1, 2, 3};
    Array<uint8_t> out;
    // One element put in beforehand shows that a refused source neither clears nor extends the
    // output.
    out.Append(7);
    EXPECT_EQ(TrnTextureBloat(small.data(), uint32_t(small.size()), &out), 0u);
    EXPECT_EQ(TrnTextureBloat(junk, sizeof junk, &out), 0u);
    EXPECT_EQ(out.Count(), 1u);
}

namespace {

// Runs each test on an in-memory archive set as the default, so files opened by name come from
// there, with the log collected for Logged.
struct TexFileTest : testing::Test {
    HArchive archive = nullptr;
    void SetUp() override {
        archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(archive);
        MapLogLines().clear();
        LogAddSink(&MapLogSink);
    }
    void TearDown() override {
        LogRemoveSink(&MapLogSink);
        // The default is unset before the archive is closed, so it never refers to a closed
        // handle.
        FileArchiveSetDefault(nullptr);
        HandleClose(archive);
    }
    std::u16string Name(FileId id) {
        char16_t buf[4];
        FileMakeName(id, buf);
        return buf;
    }
    void Put(FileId id, const std::vector<uint8_t>& bytes) {
        uint32_t error = 0;
        HFile f = FileOpen(Name(id).c_str(), FILE_FLAG_WRITE, &error);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), uint32_t(bytes.size())), 1u);
        HandleClose(f);
    }
    // Returns a copy taken while the data is locked, or an empty vector when the file cannot be
    // opened.
    std::vector<uint8_t> Get(FileId id) {
        uint32_t error = 0, size = 0;
        HFile f = FileOpen(Name(id).c_str(), 1, &error);
        if (f == nullptr) return {};
        const uint8_t* d = static_cast<const uint8_t*>(FileLockData(f, &size));
        std::vector<uint8_t> v(d, d + size);
        FileUnlockData(f, d);
        HandleClose(f);
        return v;
    }
    // Creates a record from the file opened for reading and writing.
    void Load(FileId id, TrnTexture* t) {
        uint32_t error = 0;
        HFile f = FileOpen(Name(id).c_str(), 3, &error);
        // For a missing file f is null and is passed on as it is; the record must then come out
        // white.
        TrnTextureCreate(t, Name(id).c_str(), f);
        if (f) HandleClose(f);
    }
};

}  // namespace

TEST_F(TexFileTest, RewritesOnceThenLoadsAsStored) {
    Put(0x4101, ReadFixture("solid.dds"));
    TrnTexture t;
    Load(0x4101, &t);
    EXPECT_TRUE(Logged(u"Bloating terrain texture: '0x004101'")) << "archive name as its id";
    EXPECT_FALSE(Logged(u"failed to load"));
    EXPECT_NE(t.averageColor, 0xFFFF);
    const uint16_t colour = t.averageColor;
    ASSERT_NE(t.full, nullptr);
    ASSERT_NE(t.tiles, nullptr);
    std::vector<uint8_t> stored = Get(0x4101);
    EXPECT_TRUE(TrnTextureIsBloated(stored.data(), uint32_t(stored.size())));
    const std::vector<uint8_t> source = ReadFixture("solid.dds");
    FuzzSeedWrite("TrnTexFileFuzz", "source", source.data(), source.size());
    FuzzSeedWrite("TrnTexFileFuzz", "bloated", stored.data(), stored.size());
    TrnTextureDestroy(&t);

    // Cleared so that the empty log below speaks for the second load alone, which must also leave
    // the stored bytes unchanged.
    MapLogLines().clear();
    TrnTexture again;
    Load(0x4101, &again);
    EXPECT_TRUE(MapLogLines().empty());
    EXPECT_EQ(again.averageColor, colour);
    EXPECT_EQ(Get(0x4101), stored);
    TrnTextureDestroy(&again);

    // A non-zero middle word asks for another bloat from the leading image.
    stored[stored.size() - 8] = 1;
    Put(0x4101, stored);
    MapLogLines().clear();
    TrnTexture third;
    Load(0x4101, &third);
    EXPECT_TRUE(Logged(u"Bloating terrain texture"));
    EXPECT_EQ(third.averageColor, colour);
    std::vector<uint8_t> rewritten = Get(0x4101);
    // The rewrite sets the middle word back to 0, the state in which the second load above rewrote
    // nothing.
    EXPECT_EQ(ByteLoad32(&rewritten[rewritten.size() - 8]), 0u);
    TrnTextureDestroy(&third);
}

TEST_F(TexFileTest, UnusableFilesGiveWhite) {
    // The trailer takes bytes 28 to 39, leaving 28 bytes of content: 8 for the leading image and
    // 20 for the riff.
    std::vector<uint8_t> bloatedGarbage(40, 0x33);
    ByteStore32(&bloatedGarbage[28], 8);  // leading length, then a riff that is not one
    ByteStore32(&bloatedGarbage[32], 0);
    ByteStore32(&bloatedGarbage[36], 0x48545458u);
    std::vector<uint8_t> badLength = bloatedGarbage;
    // 1000 exceeds the 28 bytes before the trailer, so this length must be refused before it is
    // used as an offset.
    ByteStore32(&badLength[28], 1000);  // longer than the file
    Put(0x4102, ReadFixture("small.dds"));
    Put(0x4103, bloatedGarbage);
    Put(0x4104, badLength);
    struct Case {
        const char* name;
        FileId id;
    } cases[] = {{"128 x 128 source", 0x4102},
                 {"damaged bloated file", 0x4103},
                 {"length past the file", 0x4104},
                 {"missing file", 0x4105}};
    for (const Case& c : cases) {
        MapLogLines().clear();
        TrnTexture t;
        Load(c.id, &t);
        EXPECT_TRUE(Logged(u"failed to load.Solid texture substituted.")) << c.name;
        EXPECT_EQ(t.averageColor, 0xFFFF) << c.name;
        ASSERT_NE(t.full, nullptr);
        ASSERT_NE(t.tiles, nullptr);
        uint8_t** full = reinterpret_cast<uint8_t**>(t.full);
        uint8_t** tiles = reinterpret_cast<uint8_t**>(t.tiles);
        // Level 0 has 64 x 64 = 4096 blocks, so 4095 is the last one; level 8 is a single block.
        EXPECT_TRUE(IsWhite(full[0]) && IsWhite(full[0] + 16 * 4095) && IsWhite(full[8])) << c.name;
        // At level 3 a tile is one block, so block 15 belongs to tile 15.
        EXPECT_TRUE(IsWhite(tiles[0]) && IsWhite(tiles[3] + 16 * 15)) << c.name;
        TrnTextureDestroy(&t);
    }
}

// The substitute record can be built directly, with no archive or file set up.
TEST(TrnTextureCreateSolid, WhiteRecord) {
    TrnTexture t;
    TrnTextureCreateSolid(&t);
    EXPECT_EQ(std::u16string(t.name.Data()), u"SolidWhite");
    EXPECT_EQ(t.averageColor, 0xFFFF);
    EXPECT_TRUE(IsWhite(reinterpret_cast<uint8_t**>(t.full)[4]));
    TrnTextureDestroy(&t);
}
