#pragma once
// Helpers shared by the compression tests: sample data shapes and a writer of
// hand-made streams.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Base/compress/CmpHuff.h"
#include "Base/compress/CmpIo.h"

namespace cmptest {

using Bytes = std::vector<uint8_t>;

inline uint32_t NextRandom(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

inline Bytes RandomBytes(uint32_t n, uint32_t seed) {
    Bytes b(n);
    for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(NextRandom(&seed));
    return b;
}

// English-like text from a small vocabulary.
inline Bytes TextBytes(uint32_t n, uint32_t seed) {
    static const char* const kWords[] = {"the ",   "sword ", "of ",       "northern ", "keep ",
                                         "guard ", "and ",   "quest ",    "reward: ",  "gold\n",
                                         "a ",     "town ",  "merchant ", "sells ",    "armor, "};
    Bytes b;
    while (b.size() < n) {
        const char* w = kWords[NextRandom(&seed) % 15];
        b.insert(b.end(), w, w + strlen(w));
    }
    b.resize(n);
    return b;
}

// Records of a game data file: ids, small counters, floats, names.
inline Bytes GameBytes(uint32_t n, uint32_t seed) {
    Bytes b;
    uint32_t id = 1000;
    while (b.size() < n) {
        id += 1 + NextRandom(&seed) % 4;
        uint8_t rec[32] = {};
        memcpy(rec, &id, 4);
        rec[4] = static_cast<uint8_t>(NextRandom(&seed) % 8);
        rec[6] = static_cast<uint8_t>(NextRandom(&seed) % 100);
        float f = static_cast<float>(NextRandom(&seed) % 64) * 0.25f;
        memcpy(rec + 8, &f, 4);
        const char* names[] = {"Mesh_Tree", "Mesh_Rock", "Tex_Grass", "Snd_Step"};
        const char* name = names[NextRandom(&seed) % 4];
        memcpy(rec + 12, name, strlen(name));
        b.insert(b.end(), rec, rec + 32);
    }
    b.resize(n);
    return b;
}

// Long runs of a few values.
inline Bytes RunBytes(uint32_t n, uint32_t seed) {
    Bytes b;
    while (b.size() < n) {
        uint32_t len = 1 + NextRandom(&seed) % 600;
        uint8_t v = static_cast<uint8_t>(NextRandom(&seed) % 3);
        b.insert(b.end(), len, v);
    }
    b.resize(n);
    return b;
}

// A source derived from base: most bytes kept, some changed, some inserted
// and deleted (a newer version of a file).
inline Bytes Mutate(const Bytes& base, uint32_t seed) {
    Bytes b;
    for (size_t i = 0; i < base.size(); ++i) {
        uint32_t r = NextRandom(&seed) % 1000;
        if (r < 3) continue;
        if (r < 6) b.push_back(static_cast<uint8_t>(NextRandom(&seed)));
        b.push_back(r < 12 ? static_cast<uint8_t>(NextRandom(&seed)) : base[i]);
    }
    return b;
}

// Writes fields into a buffer of words for hand-made streams.
struct StreamWriter {
    Bytes buffer;
    CmpIoWriter w;
    explicit StreamWriter(uint32_t words = 4096) : buffer(words * 4) {
        CmpIoWriterInit(&w, buffer.data(), words);
    }
    void Put(uint32_t value, uint32_t bits) { CmpIoWrite(&w, value, bits); }
    // A table with the given code lengths (index = symbol), written as runs.
    void Table(const std::vector<uint32_t>& lengths) {
        const uint8_t* fl = CmpHuffFixedLengths();
        const uint8_t* fc = CmpHuffFixedCodes();
        uint32_t n = static_cast<uint32_t>(lengths.size());
        Put(n, 16);
        if (n == 0) return;
        uint32_t run = 0;
        for (uint32_t i = n - 1; i >= 1; --i) {
            if (lengths[i] == lengths[i - 1] && run < 7) {
                ++run;
            } else {
                uint32_t r = run << 5 | lengths[i];
                Put(fc[r], fl[r]);
                run = 0;
            }
        }
        uint32_t r = run << 5 | lengths[0];
        Put(fc[r], fl[r]);
    }
    // A table built from counts; the codes go to codes.
    void CountsTable(std::vector<CmpHuffCode>* codes, const std::vector<uint32_t>& counts) {
        codes->assign(counts.size(), CmpHuffCode{0, 0});
        CmpHuffBuild(codes->data(), static_cast<uint32_t>(counts.size()), counts.data(), &w);
    }
    void Code(const std::vector<CmpHuffCode>& codes, uint32_t symbol) {
        CmpHuffPut(codes.data(), &w, symbol);
    }
    Bytes Finish() {
        CmpIoFlush(&w);
        return Bytes(buffer.begin(), buffer.begin() + CmpIoWriterBytes(&w));
    }
};

}  // namespace cmptest
