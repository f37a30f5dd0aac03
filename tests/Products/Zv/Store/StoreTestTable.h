#pragma once
// A store table for the store's tests, written byte by byte in the game-rule
// file's layout ("ffvh", type 8, a version chunk and the 'STOR' chunk of 100
// rows of 11 words): the limits and regions the store's rules depend on.
// The loader wants the rows in group order, so rows 0-49 are group 0 and
// rows 50-99 group 1; every product has the image files 5000 + 4 x id + 1..4
// except where a test says otherwise.

#include <cstdint>
#include <vector>

#include "client/game/ConstTable.h"

namespace StoreTest {

inline void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

inline uint32_t Limit(uint32_t p) {
    if (p == 19) return 26;
    if (p >= 58 && p <= 60) return 250;
    if (p == 61) return 4;
    if (p >= 87 && p <= 89) return 8;
    return 1;
}

inline uint32_t Region(uint32_t p) {
    // Regional variants: 0-5, 7-12, 31-36, 37-42, 43-48 for regions 1-6.
    for (uint32_t first : {0u, 7u, 31u, 37u, 43u})
        if (p >= first && p < first + 6) return p - first + 1;
    return 0;
}

inline uint32_t Group(uint32_t p) { return p < 50 ? 0 : 1; }

inline std::vector<uint8_t> TableBytes(uint32_t (*file)(uint32_t product,
                                                        uint32_t index) = nullptr) {
    std::vector<uint8_t> out = {'f', 'f', 'v', 'h', 8};
    out.insert(out.end(), {'C', 'T', 'V', 'R'});
    Put32(&out, 8);
    Put32(&out, 1);
    Put32(&out, 1);
    out.insert(out.end(), {'S', 'T', 'O', 'R'});
    Put32(&out, 8 + 100 * 11 * 4);
    Put32(&out, 11);
    Put32(&out, 100);
    for (uint32_t p = 0; p < 100; ++p) {
        Put32(&out, p);
        Put32(&out, Group(p) | (Limit(p) << 8));
        Put32(&out, Region(p));
        Put32(&out, 40000 + p);  // name
        Put32(&out, 41000 + p);  // second name
        Put32(&out, 0);          // kind
        Put32(&out, 42000 + p);  // description
        for (uint32_t i = 0; i < 4; ++i) Put32(&out, file ? file(p, i) : 5000 + 4 * p + i + 1);
    }
    return out;
}

inline bool Load(uint32_t (*file)(uint32_t, uint32_t) = nullptr) {
    const std::vector<uint8_t> bytes = TableBytes(file);
    return ConstTableLoad(bytes.data(), uint32_t(bytes.size())) == 1;
}

// The store table with a country table (country 0 "US", 1 "FR", 2 "CA",
// the rest "Q" + a letter) and a United States table (0 "AL", 1 "CA",
// 2 "DE", 60 "Ot", the rest "S" + a letter), for the billing address.
inline uint32_t Code(const char* c) {
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8;
}
inline bool LoadWithCountries() {
    std::vector<uint8_t> t = TableBytes();
    const char* const countries[3] = {"US", "FR", "CA"};
    const char* const states[3] = {"AL", "CA", "DE"};
    for (const char* tag : {"CNTY", "USST"}) {
        const bool country = tag[0] == 'C';
        const uint32_t rows = country ? 196 : 61;
        t.insert(t.end(), tag, tag + 4);
        Put32(&t, 8 + rows * 4);
        Put32(&t, 1);
        Put32(&t, rows);
        for (uint32_t i = 0; i < rows; ++i) {
            uint32_t code = uint32_t(country ? 'Q' : 'S') | uint32_t('A' + i % 26) << 8;
            if (i < 3) code = Code(country ? countries[i] : states[i]);
            if (!country && i == 60) code = Code("Ot");
            Put32(&t, code);
        }
    }
    return ConstTableLoad(t.data(), uint32_t(t.size())) == 1;
}

}  // namespace StoreTest
