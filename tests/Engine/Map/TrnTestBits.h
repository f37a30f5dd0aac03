#pragma once
// The terrain tests' own bit writer (most significant bit first) and writer
// of height streams: written apart from the client's bit store and decoder so
// that a fault in one cannot hide in the other.

#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

namespace trntest {

struct Bits {
    std::vector<uint8_t> bytes;
    uint32_t used = 0;  // bits used in the last byte (0 = none open)
    void Put(uint32_t value, uint32_t n) {
        for (uint32_t i = n; i-- > 0;) {
            if (used == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> used);
            used = (used + 1) % 8;
        }
    }
    void Align() { used = 0; }
};

// One tile's table: symbol s gets code length lengths[s] (0 = none); codes are
// assigned canonically (by length, then by the order of `order`).
struct Code {
    std::vector<uint32_t> order;    // symbols in canonical order
    std::vector<uint32_t> lengths;  // by symbol
    std::vector<uint32_t> codes;    // by symbol
};

inline Code MakeCode(const std::vector<std::pair<uint32_t, uint32_t>>& symbolLengths) {
    Code c;
    c.lengths.assign(1024, 0);
    c.codes.assign(1024, 0);
    for (uint32_t len = 1; len <= 18; ++len)
        for (auto& [s, l] : symbolLengths)
            if (l == len) c.order.push_back(s), c.lengths[s] = l;
    uint32_t code = 0, prevLen = 0;
    for (uint32_t s : c.order) {
        code <<= (c.lengths[s] - prevLen);
        prevLen = c.lengths[s];
        c.codes[s] = code++;
    }
    return c;
}

struct TileSpec {
    int32_t dcBase = 0;
    uint32_t dcBits = 7;
    int32_t acBase = 0;
    uint32_t acBits = 7;
    uint32_t k = 3;  // counts have k + 1 bits
};

inline void PutTable(Bits& b, const TileSpec& t, const Code& c) {
    b.Put(uint32_t(t.dcBase) & 0xFFFF, 16);
    b.Put(t.dcBits, 4);
    b.Put(uint32_t(t.acBase) & 0xFFFF, 16);
    b.Put(t.acBits, 4);
    b.Align();
    b.Put(t.k, 8);
    for (uint32_t len = 1; len <= 18; ++len) {
        uint32_t n = 0;
        for (uint32_t s : c.order) n += c.lengths[s] == len;
        b.Put(n, t.k + 1);
    }
    for (uint32_t s : c.order) b.Put(s, 10);
}

inline void PutSymbol(Bits& b, const Code& c, uint32_t s) { b.Put(c.codes[s], c.lengths[s]); }

// A block: DC then 15 AC coefficients; a coefficient in -512..510 is coded
// directly, any other through the escape 1023 and acBits + 1 raw bits.
inline void PutBlock(Bits& b, const TileSpec& t, const Code& c, const int32_t coef[16]) {
    b.Put(uint32_t(coef[0] - t.dcBase), t.dcBits + 1);
    for (uint32_t i = 1; i < 16; ++i) {
        if (coef[i] >= -512 && coef[i] <= 510 && c.lengths[uint32_t(coef[i] + 512)] != 0) {
            PutSymbol(b, c, uint32_t(coef[i] + 512));
        } else {
            PutSymbol(b, c, 1023);
            b.Put(uint32_t(coef[i] - t.acBase), t.acBits + 1);
        }
    }
}

// A tile whose 64 blocks are all flat at the given heights (row-major blocks).
inline void PutFlatTile(Bits& b, const TileSpec& t, const int32_t heights[64]) {
    Code c = MakeCode({{512, 1}, {1023, 1}});
    PutTable(b, t, c);
    for (uint32_t i = 0; i < 64; ++i) {
        int32_t coef[16] = {heights[i]};
        PutBlock(b, t, c, coef);
    }
    b.Align();
}

}  // namespace trntest

namespace trntest {

inline void PutU8(std::vector<uint8_t>& o, uint32_t v) { o.push_back(uint8_t(v)); }
inline void PutU16(std::vector<uint8_t>& o, uint32_t v) {
    PutU8(o, v);
    PutU8(o, v >> 8);
}
inline void PutU32(std::vector<uint8_t>& o, uint32_t v) {
    PutU16(o, v);
    PutU16(o, v >> 16);
}
inline void PutBytes(std::vector<uint8_t>& o, const std::vector<uint8_t>& b) {
    o.insert(o.end(), b.begin(), b.end());
}

// A packed "Terrain" chunk, field by field. Heights are flat per block:
// blockHeight(tile, block) gives the DC of block (0..63) of tile (row-major).
struct PackedTerrain {
    uint32_t widthCode = 0, heightCode = 0;  // cells / 32 - 1
    uint32_t rangeChunks = 5, cellSize = 96, fixedBits = 2;
    uint32_t sunCode = 127, shadow = 0x1234, ambientCode = 51, diffuseCode = 102;
    int32_t (*blockHeight)(uint32_t tile, uint32_t block) = nullptr;
    uint8_t textureId = 1;
    std::vector<uint32_t> priorities = {3, 1, 2};
    uint32_t priorityBits = 2;
    std::vector<uint32_t> flags = {5, 0x7F, 2};
    uint32_t flagBits = 7;
    uint8_t cellBitsValue = 0xE4;
    bool shadows = true;  // tag 7 with one mask a tile (all clear unless given) and its block
    std::vector<uint8_t> shadowMask;  // the coded mask of every tile, when not empty
    uint8_t cellFlags = 0x5A;         // every byte of each tile's 128-byte block
    bool shiny = false;

    uint32_t Width() const { return 32 * (widthCode + 1); }
    uint32_t Height() const { return 32 * ((heightCode + 1) % 256); }

    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> o;
        PutU32(o, 0x87821134);
        PutU8(o, 17);
        PutU8(o, 0);
        PutU32(o,
               rangeChunks | fixedBits << 6 | cellSize << 8 | heightCode << 16 | widthCode << 24);
        PutU8(o, sunCode);
        PutU16(o, shadow);
        PutU8(o, ambientCode);
        PutU8(o, diffuseCode);
        PutU8(o, 1);
        uint32_t tiles = (Width() / 32) * (Height() / 32);
        Bits hb;
        for (uint32_t t = 0; t < tiles; ++t) {
            int32_t h[64];
            for (uint32_t b = 0; b < 64; ++b) h[b] = blockHeight ? blockHeight(t, b) : 0;
            TileSpec spec;
            spec.dcBase = -1000;
            spec.dcBits = 11;
            PutFlatTile(hb, spec, h);
        }
        PutBytes(o, hb.bytes);
        PutU8(o, 2);
        o.insert(o.end(), Width() * Height(), textureId);
        for (auto [tag, list, bits] :
             {std::tuple{4u, priorities, priorityBits}, std::tuple{5u, flags, flagBits}}) {
            PutU8(o, tag);
            Bits lb;
            lb.Put(uint32_t(list.size()), 8);
            if (!list.empty()) {
                lb.Put(bits, 3);
                for (uint32_t v : list) lb.Put(v, bits);
            }
            PutBytes(o, lb.bytes);
        }
        PutU8(o, 3);
        o.insert(o.end(), Width() * Height() / 4, cellBitsValue);
        if (shadows) {
            PutU8(o, 7);
            for (uint32_t t = 0; t < tiles; ++t) {
                if (shadowMask.empty()) {
                    PutU32(o, 544);
                    for (uint32_t r = 0; r < 272; ++r) PutU8(o, 255), PutU8(o, 18);
                } else {
                    PutU32(o, uint32_t(shadowMask.size()));
                    PutBytes(o, shadowMask);
                }
                o.insert(o.end(), 128, cellFlags);
            }
        } else {
            PutU8(o, 6);
        }
        if (shiny) {
            PutU8(o, 3);
            PutU8(o, 0);
            for (float f : {2.0f, 150.0f, 4.0f, 0.5f}) {
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                PutU32(o, bits);
            }
        }
        PutU8(o, 255);
        return o;
    }
};

}  // namespace trntest
