/*
 * Turns a glyph intensity into a packed texel through cached colour tables. A lookup scans the
 * list for an equal key and builds a new table on a miss, so the blending is paid for once per
 * cached key. A lookup resets the table's age and a purge raises it, so purge calls are the clock
 * for expiry. Tables are held by pointer and do not move when the list grows, so a returned
 * pointer holds until a purge or shutdown frees its table.
 */
#include "Engine/graphics/FntColor.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

constexpr uint32_t kMaxAge = 6000;

struct ColorKey {
    uint32_t format;
    uint8_t colour[4];
    uint8_t lowRange[2];
    uint8_t highRange[2];
};

struct ColorTable {
    ColorKey key;
    uint32_t rows[17 * 256];
    uint32_t age;
};

struct FntColorState {
    std::vector<std::unique_ptr<ColorTable>> tables;
};

FntColorState& State() {
    static FntColorState s;
    return s;
}

bool SameKey(const ColorKey& a, const ColorKey& b) {
    return a.format == b.format && std::memcmp(a.colour, b.colour, 4) == 0 &&
           std::memcmp(a.lowRange, b.lowRange, 2) == 0 &&
           std::memcmp(a.highRange, b.highRange, 2) == 0;
}

// The division is reached only when l0 < i < l1, so equal or reversed breakpoints cannot divide by
// zero. With lowRange {50, 150} and alpha 200, intensity 100 gives 200 * 50 / 100 = 100.
uint32_t Alpha(const ColorKey& k, uint32_t i) {
    const uint32_t l0 = k.lowRange[0], l1 = k.lowRange[1], a = k.colour[3];
    if (i <= l0) return 0;
    if (i < l1) return a * (i - l0) / (l1 - l0);
    return a;
}

// Linear blend from u (at i == from) to v (at i == to).
int32_t Blend(int32_t u, int32_t v, uint32_t i, uint32_t from, uint32_t to) {
    ASSERTMSG(from != to, "colour breakpoints are equal");
    return u + (v - u) * int32_t(i - from) / int32_t(to - from);
}

// The texel of a format from a 0xAARRGGBB value.
uint32_t pPack(uint32_t format, uint32_t argb) {
    return ImgFormatConvertPixel(static_cast<ImgFormat>(format), IMG_FORMAT_ARGB8888, argb);
}

void Build(ColorTable* t) {
    const ColorKey& k = t->key;
    const uint8_t* c = k.colour;
    const uint32_t l1 = k.lowRange[1], h0 = k.highRange[0], h1 = k.highRange[1];
    ASSERTMSG(h0 != 0, "colour table high range starts at 0");
    int32_t dark[3], bright[3];
    for (int ch = 0; ch < 3; ++ch) {
        dark[ch] = int32_t(c[ch] * (l1 < h0 ? l1 : h0) / h0);
        const uint32_t o1 = c[(ch + 1) % 3], o2 = c[(ch + 2) % 3];
        // The brighter end also takes in the stronger of the other two channels: 60 beside a 90
        // gives (300 + 90) / 3 = 130.
        const uint32_t b = (5u * c[ch] + (o1 > o2 ? o1 : o2)) / 3;
        bright[ch] = int32_t(b < 255 ? b : 255);
    }
    uint8_t colours[256][3];
    for (uint32_t i = 0; i < 256; ++i) {
        for (int ch = 0; ch < 3; ++ch) {
            int32_t v;
            // Testing from the top down means Blend runs only strictly between two breakpoints, so
            // h0 == h1 or l1 >= h0 skips that ramp.
            if (i >= h1)
                v = bright[ch];
            else if (i > h0)
                v = Blend(c[ch], bright[ch], i, h0, h1);
            else if (i > l1)
                v = Blend(dark[ch], c[ch], i, l1, h0);
            else
                v = dark[ch];
            colours[i][ch] = static_cast<uint8_t>(v);
        }
        const uint32_t rgb =
            uint32_t(colours[i][2]) << 16 | uint32_t(colours[i][1]) << 8 | colours[i][0];
        t->rows[i] = pPack(k.format, Alpha(k, i) << 24 | rgb);
    }
    for (uint32_t row = 1; row <= 16; ++row) {
        const uint32_t e = Alpha(k, 16 * (row - 1));
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t a = Alpha(k, i);
            // Glyph alpha a over black of opacity e. The black adds no colour, so a channel only
            // shrinks by a / outA: e = a = 128 gives outA 192, and 200 becomes 133.
            const uint32_t outA = 255 - (255 - e) * (255 - a) / 255;
            uint32_t ch[3] = {colours[i][0], colours[i][1], colours[i][2]};
            if (outA != 0)
                for (uint32_t& v : ch) v = a * v / outA;
            t->rows[row * 256 + i] = pPack(k.format, outA << 24 | ch[2] << 16 | ch[1] << 8 | ch[0]);
        }
    }
    // Row 1 has e = Alpha(0) = 0, so outA equals a and the colours come back unchanged.
    ASSERTMSG(std::memcmp(t->rows, t->rows + 256, 256 * sizeof(uint32_t)) == 0,
              "colour table row 1 differs from row 0");
}

}  // namespace

const uint32_t* FntColorGet(uint32_t format, const uint8_t colour[4], const uint8_t lowRange[2],
                            const uint8_t highRange[2]) {
    FntColorState& s = State();
    ColorKey key{};
    key.format = format;
    std::memcpy(key.colour, colour, 4);
    std::memcpy(key.lowRange, lowRange, 2);
    std::memcpy(key.highRange, highRange, 2);
    for (auto& t : s.tables) {
        if (SameKey(t->key, key)) {
            t->age = 0;
            return t->rows;
        }
    }
    auto t = std::make_unique<ColorTable>();
    t->key = key;
    t->age = 0;
    Build(t.get());
    s.tables.push_back(std::move(t));
    return s.tables.back()->rows;
}

void FntColorPurge(uint32_t force) {
    FntColorState& s = State();
    if (force) {
        s.tables.clear();
        return;
    }
    for (size_t i = 0; i < s.tables.size();) {
        if (++s.tables[i]->age > kMaxAge) {
            // The last table fills the gap and i stays put, so the moved table is aged in this
            // pass too.
            s.tables[i] = std::move(s.tables.back());
            s.tables.pop_back();
        } else {
            ++i;
        }
    }
}

uint32_t FntColorTableCount() { return static_cast<uint32_t>(State().tables.size()); }

void FntColorShutdown() {
    FntColorState& s = State();
    s.tables.clear();
    s.tables.shrink_to_fit();
}
