#pragma once
// The two inputs of the compression benchmark (game-like records and text),
// shared with the test that holds the coded form of each fixed.

#include <cstdint>
#include <cstring>
#include <vector>

namespace cmpbench {

using Bytes = std::vector<uint8_t>;

inline uint32_t NextRandom(uint32_t* s) {
    *s = *s * 1664525u + 1013904223u;
    return *s >> 8;
}

// Game-like data: records of ids, counters, floats and asset names, with
// stretches of mesh-like vertex floats (little-endian hosts).
inline Bytes GameData(uint32_t n) {
    Bytes b;
    uint32_t seed = 42;
    uint32_t id = 1000;
    const char* names[] = {"Mesh_Tree_Oak", "Mesh_Rock_02", "Tex_Grass_Dry",
                           "Snd_Step_Mud",  "Anim_Idle",    "Fx_Fire_Small"};
    while (b.size() < n) {
        if (NextRandom(&seed) % 4 == 0) {
            for (int v = 0; v < 64; ++v) {
                float xyz[3] = {static_cast<float>(NextRandom(&seed) % 512) * 0.125f,
                                static_cast<float>(NextRandom(&seed) % 64) * 0.5f,
                                static_cast<float>(NextRandom(&seed) % 512) * 0.125f};
                uint8_t p[sizeof(xyz)];
                memcpy(p, xyz, sizeof(xyz));
                b.insert(b.end(), p, p + sizeof(xyz));
            }
        }
        id += 1 + NextRandom(&seed) % 4;
        uint8_t rec[40] = {};
        memcpy(rec, &id, 4);
        rec[4] = static_cast<uint8_t>(NextRandom(&seed) % 8);
        rec[6] = static_cast<uint8_t>(NextRandom(&seed) % 100);
        float f = static_cast<float>(NextRandom(&seed) % 64) * 0.25f;
        memcpy(rec + 8, &f, 4);
        const char* name = names[NextRandom(&seed) % 6];
        memcpy(rec + 12, name, strlen(name));
        b.insert(b.end(), rec, rec + sizeof(rec));
    }
    b.resize(n);
    return b;
}

inline Bytes TextData(uint32_t n) {
    static const char* const kWords[] = {"the ",   "sword ", "of ",       "northern ", "keep ",
                                         "guard ", "and ",   "quest ",    "reward: ",  "gold\n",
                                         "a ",     "town ",  "merchant ", "sells ",    "armor, "};
    Bytes b;
    uint32_t seed = 7;
    while (b.size() < n) {
        const char* w = kWords[NextRandom(&seed) % 15];
        b.insert(b.end(), w, w + strlen(w));
    }
    b.resize(n);
    return b;
}

// A revised copy of a dictionary's middle part, as a patch against it: the
// bytes from dict[n / 4] on with every 4099th byte changed and a few inserted
// runs, n bytes long.
inline Bytes RevisedCopy(const Bytes& dict, uint32_t n) {
    Bytes b;
    uint32_t seed = 99;
    for (size_t i = dict.size() / 4; b.size() < n; ++i) {
        uint8_t c = dict[i % dict.size()];
        b.push_back(i % 4099 == 0 ? static_cast<uint8_t>(c ^ 0x5A) : c);
        if (i % 65521 == 0) {
            for (int k = 0; k < 300; ++k) b.push_back(static_cast<uint8_t>(NextRandom(&seed)));
        }
    }
    b.resize(n);
    return b;
}

}  // namespace cmpbench
