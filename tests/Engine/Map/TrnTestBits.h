#pragma once
// The terrain tests' own bit writer (most significant bit first) and writer
// of height streams: written apart from the client's bit store and decoder so
// that a fault in one cannot hide in the other.

#include <cstdint>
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
