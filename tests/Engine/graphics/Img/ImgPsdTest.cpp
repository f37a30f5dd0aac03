/*
 * Checks the PSD reader and writer on files built in memory. A test fills in a Psd, whose Bytes
 * lays out the file, and pDecode passes it through ImgPsdParseHeader and then, if that accepts it,
 * through ImgPsdDecode. The file stores one plane per channel while the decoded image interleaves
 * the channels, so most expected values are about reordering bytes. The writer tests go the other
 * way and look at the bytes or read them back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/graphics/Img/ImgPsd.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

// A PSD file built field by field (big-endian).
struct Psd {
    // The defaults describe an uncompressed 8-bit RGB image of 2 x 1 pixels, so a test sets just
    // the fields it is about and supplies matching image bytes.
    uint16_t channels = 3, mode = 3, compression = 0, depth = 8, version = 1;
    uint32_t width = 2, height = 1;
    std::vector<uint8_t> colourMode, resources, layers, image;
    // Overrides of the section lengths (the data stays as given).
    int64_t cmLength = -1, layersLength = -1;

    // The fixed fields take 26 bytes, the three section lengths 4 each and the compression 2, so
    // with empty sections the image data starts at byte 40.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> f;
        auto u16 = [&](uint32_t v) { f.insert(f.end(), {uint8_t(v >> 8), uint8_t(v)}); };
        auto u32 = [&](uint32_t v) {
            f.insert(f.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        };
        f.insert(f.end(), {'8', 'B', 'P', 'S'});
        u16(version);
        f.resize(f.size() + 6, 0);
        u16(channels);
        // Height comes before width in the file.
        u32(height);
        u32(width);
        u16(depth);
        u16(mode);
        // A negative override means the real size is written. The field is 64 bits wide so that
        // any 32-bit length, even 0xFFFFFFF0, can be told from -1.
        u32(cmLength >= 0 ? uint32_t(cmLength) : uint32_t(colourMode.size()));
        f.insert(f.end(), colourMode.begin(), colourMode.end());
        u32(uint32_t(resources.size()));
        f.insert(f.end(), resources.begin(), resources.end());
        u32(layersLength >= 0 ? uint32_t(layersLength) : uint32_t(layers.size()));
        f.insert(f.end(), layers.begin(), layers.end());
        u16(compression);
        f.insert(f.end(), image.begin(), image.end());
        return f;
    }
};

struct Decoded {
    uint32_t ok = 0;
    ImgFormat format = IMG_FORMAT_NONE;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
};

Decoded pDecode(const Psd& psd) {
    std::vector<uint8_t> f = psd.Bytes();
    Decoded d;
    ImgSize size;
    uint32_t levels;
    d.ok = ImgPsdParseHeader(f.data(), uint32_t(f.size()), &d.format, &size, &levels);
    // The decoder runs only on what the header check accepted, so a refused file leaves the format
    // at NONE and the pixels empty.
    if (!d.ok) return d;
    Image img(d.format, size.width, size.height, 1);
    ImgPsdDecode(f.data(), uint32_t(f.size()), d.format, &size, 1, img.table, img.palette);
    d.pixels.assign(img.table[0], img.table[0] + img.Bytes(0));
    if (img.palette) d.palette.assign(img.palette, img.palette + 256);
    return d;
}

TEST(ImgPsdTest, ChannelsMapToPixelBytes) {
    Psd rgb;
    rgb.image = {10, 11, 20, 21, 30, 31};  // red plane, green plane, blue plane
    rgb.resources = {1, 2, 3, 4, 5};       // skipped
    rgb.layers = {9, 9, 9};                // skipped
    Decoded d = pDecode(rgb);
    ASSERT_EQ(d.ok, 1u);
    EXPECT_EQ(d.format, IMG_FORMAT_RGB888);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{30, 20, 10, 31, 21, 11}));  // red in byte 2

    // The fourth plane becomes the alpha byte, and the fifth is left out of the pixels.
    Psd five = rgb;
    five.channels = 5;
    five.image = {10, 11, 20, 21, 30, 31, 40, 41, 50, 51};
    d = pDecode(five);
    EXPECT_EQ(d.format, IMG_FORMAT_ARGB8888);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{30, 20, 10, 40, 31, 21, 11, 41}));

    Psd indexed;
    indexed.channels = 1;
    indexed.mode = 2;
    // The colour table is planar too: 256 reds, then 256 greens, then 256 blues.
    indexed.colourMode.resize(768);
    for (uint32_t i = 0; i < 256; ++i) {
        indexed.colourMode[i] = uint8_t(i);
        indexed.colourMode[256 + i] = 7;
        indexed.colourMode[512 + i] = uint8_t(255 - i);
    }
    indexed.image = {3, 4};
    d = pDecode(indexed);
    EXPECT_EQ(d.format, IMG_FORMAT_P8);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{3, 4}));
    // Entry 3 has red 3, green 7 and blue 255 - 3 = 252, or 0xFC; alpha is set to 255 because the
    // table has none.
    EXPECT_EQ(d.palette[3], 0xFF0307FCu);
}

TEST(ImgPsdTest, PackBitsRows) {
    // 3 x 2 grey: row 0 "0xFE 9" gives 9, 9, 9; row 1 "2, 1, 2, 3" gives 1, 2, 3.
    Psd g;
    g.channels = 1;
    g.mode = 1;
    g.width = 3;
    g.height = 2;
    g.compression = 1;
    // The first four bytes are the 16-bit byte counts of the rows, 2 and 4. A header byte above
    // 0x80 repeats the next byte 257 - n times, here 257 - 254 = 3; one below 0x80 copies n + 1
    // bytes.
    g.image = {0, 2, 0, 4, 0xFE, 9, 2, 1, 2, 3};
    Decoded d = pDecode(g);
    ASSERT_EQ(d.ok, 1u);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{9, 9, 9, 1, 2, 3}));
    // A packet that runs past its row's byte count is cut there: row 0's count
    // of 2 ends inside "2, 1, 2, 3"; row 1 starts at its own bytes.
    g.image = {0, 2, 0, 2, 2, 1, 0xFF, 5, 0x80, 0};
    d = pDecode(g);
    ASSERT_EQ(d.ok, 1u);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{1, 5, 5, 0, 0, 0}));
    // Five channels: the fifth one's count entries are skipped too.
    Psd five;
    five.channels = 5;
    five.width = 1;
    five.compression = 1;
    // Ten bytes of counts, one per channel, come before the packets "0, value", which each copy
    // one byte. If only four counts were skipped, the fifth would be read as red's packet.
    five.image = {0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5};
    d = pDecode(five);
    ASSERT_EQ(d.ok, 1u);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{3, 2, 1, 4}));
}

TEST(ImgPsdTest, ProbeRefusesWhatTheDecoderCannotRead) {
    Psd ok;
    ok.image = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(pDecode(ok).ok, 1u);
    // Takes a copy, and each case below starts again from ok, so changes do not add up from one
    // case to the next.
    auto refused = [](Psd p) { return pDecode(p).ok == 0; };
    Psd p = ok;
    p.channels = 2;  // two-channel RGB
    EXPECT_TRUE(refused(p));
    p = ok;
    p.mode = 2;  // one-channel indexed without its colour table
    p.channels = 1;
    EXPECT_TRUE(refused(p));
    p = ok;
    p.mode = 1;  // grey with a second channel
    p.channels = 2;
    EXPECT_TRUE(refused(p));
    p = ok;
    p.compression = 2;
    EXPECT_TRUE(refused(p));
    p = ok;
    p.layersLength = 0x7FFFFFF0;  // past the end
    EXPECT_TRUE(refused(p));
    p = ok;
    // The section starts at byte 30, and 30 + 0xFFFFFFF0 is 14 in 32 bits, which would look like a
    // position inside the file.
    p.cmLength = 0xFFFFFFF0;  // wraps in 32 bits
    EXPECT_TRUE(refused(p));
    p = ok;
    // Three planes of two pixels need 6 bytes, and 5 are left.
    p.image.pop_back();  // raw planes short
    EXPECT_TRUE(refused(p));
    p = ok;
    p.compression = 1;
    // The counts 2, 2 and 9 add up to 13, but six bytes follow them.
    p.image = {0, 2, 0, 2, 0, 9, 1, 5, 5, 1, 6, 6};  // blue row's count past the data
    EXPECT_TRUE(refused(p));
    p = ok;
    p.width = 4097;
    EXPECT_TRUE(refused(p));
    p = ok;
    p.depth = 16;
    EXPECT_TRUE(refused(p));
}

TEST(ImgPsdTest, WriterKeepsAlphaAndDropsPaletteAlpha) {
    Image img(IMG_FORMAT_ARGB8888, 2, 1, 1);
    const uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(img.table[0], px, 8);
    Array<uint8_t> out;
    ASSERT_EQ(ImgPsdWrite(img.table, nullptr, IMG_FORMAT_ARGB8888, &img.size, 1, &out), 1u);
    // 40 bytes come before the image data, then four planes of two bytes without compression.
    ASSERT_EQ(out.Count(), 40u + 8);
    // The 16-bit fields are big-endian, so the value is in the second byte: 13 for the field at
    // 12, 25 for the one at 24.
    EXPECT_EQ(out[13], 4);  // channels
    EXPECT_EQ(out[25], 3);  // RGB
    // Red is byte 2 of each pixel and is written first, so the planes are 3, 7 for red, 2, 6 for
    // green, 1, 5 for blue and 4, 8 for alpha.
    EXPECT_EQ(std::vector<uint8_t>(out.Data() + 40, out.Data() + 48),
              (std::vector<uint8_t>{3, 7, 2, 6, 1, 5, 4, 8}));

    Image p(IMG_FORMAT_P8, 1, 1, 1);
    // Alpha 0x10 has no place in the three-byte colour entries, so after reading back it is 0xFF
    // while the colour is unchanged.
    for (uint32_t i = 0; i < 256; ++i) p.palette[i] = 0x10203040u;
    ASSERT_EQ(ImgPsdWrite(p.table, p.palette, IMG_FORMAT_P8, &p.size, 1, &out), 1u);
    std::vector<uint8_t> f = Bytes(out);
    ImgFormat format;
    ImgSize size;
    uint32_t levels;
    ASSERT_EQ(ImgPsdParseHeader(f.data(), uint32_t(f.size()), &format, &size, &levels), 1u);
    Image back(format, 1, 1, 1);
    ImgPsdDecode(f.data(), uint32_t(f.size()), format, &size, 1, back.table, back.palette);
    EXPECT_EQ(back.palette[9], 0xFF203040u);
    Image bad(IMG_FORMAT_RGB565, 1, 1, 1);
    // An unsupported format is reported by the return value 0 and does not end the process.
    EXPECT_EQ(ImgPsdWrite(bad.table, nullptr, IMG_FORMAT_RGB565, &bad.size, 1, &out), 0u);
}

}  // namespace
