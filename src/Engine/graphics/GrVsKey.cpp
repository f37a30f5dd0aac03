/*
 * Translates built-in constant names to ids and back, and packs, steps down, hashes and compares
 * the keys that select vertex shaders. The name table is indexed by id, and a lookup by name
 * bisects a separate list of ids sorted by name, so the table can keep its id order. GrVsKeyWord
 * and GrVsKeyLower must agree on the bit layout with the inline readers in the header.
 */
#include "Engine/graphics/GrVsKey.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"

namespace {

// Names in table order; the ids of numbered families follow one another.
const char* const kNames[kGrBuiltinCount] = {
    "grProjection",       "grView",
    "grViewProj",         "grWorld",
    "grWorldView",        "grWorldViewProj",
    "grLightAmbient",     "grLightDirDiffuse0",
    "grLightDirDiffuse1", "grLightDirDiffuse2",
    "grLightDirDiffuse3", "grLightDirDiffuse4",
    "grLightDirDiffuse5", "grLightDirDiffuse6",
    "grLightDirDiffuse7", "grLightDirDir0",
    "grLightDirDir1",     "grLightDirDir2",
    "grLightDirDir3",     "grLightDirDir4",
    "grLightDirDir5",     "grLightDirDir6",
    "grLightDirDir7",     "grLightPtDiffuse0",
    "grLightPtDiffuse1",  "grLightPtDiffuse2",
    "grLightPtDiffuse3",  "grLightPtDiffuse4",
    "grLightPtDiffuse5",  "grLightPtDiffuse6",
    "grLightPtDiffuse7",  "grLightPtPos0",
    "grLightPtPos1",      "grLightPtPos2",
    "grLightPtPos3",      "grLightPtPos4",
    "grLightPtPos5",      "grLightPtPos6",
    "grLightPtPos7",      "grTexTrans0",
    "grTexTrans1",        "grTexTrans2",
    "grTexTrans3",        "grTexTrans4",
    "grTexTrans5",        "grTexTrans6",
    "grTexTrans7",        "grCameraPosition",
    "grModelColor",       "grTime",
    "grHazeColor",        "grHazeHeight",
    "grHazeParams",       "grBones",
};

// Ids sorted by name in byte order, built once for the bisection.
struct CSortedNames {
    uint8_t ids[kGrBuiltinCount];
    CSortedNames() {
        for (uint32_t i = 0; i < kGrBuiltinCount; ++i) ids[i] = static_cast<uint8_t>(i);
        // Insertion sort: 54 names, once.
        for (uint32_t i = 1; i < kGrBuiltinCount; ++i) {
            uint8_t id = ids[i];
            uint32_t j = i;
            while (j > 0 && std::strcmp(kNames[ids[j - 1]], kNames[id]) > 0) {
                ids[j] = ids[j - 1];
                --j;
            }
            ids[j] = id;
        }
    }
};

}  // namespace

const char* Dx9BuiltinConstName(uint32_t id) { return id < kGrBuiltinCount ? kNames[id] : nullptr; }

uint32_t GrVsBuiltinRegisters(uint32_t id) {
    switch (id) {
        case kGrView:
        case kGrWorld:
        case kGrWorldView:
        case kGrBones:
            return 3;
        case kGrViewProj:
        case kGrWorldViewProj:
            return 4;
        case kGrProjection:
        case kGrModelColor:
        case kGrTime:
        case kGrHazeColor:
            return 0;
        default:
            break;
    }
    // Ids 39 to 46 are the texture transforms, three rows each like the world and view matrices.
    if (id >= kGrTexTrans0 && id < kGrTexTrans0 + 8) return 3;
    return id < kGrBuiltinCount ? 1 : 0;
}

uint32_t Dx9FindBuiltinConst(const char* name) {
    ASSERT(name);
    // An empty name already fails on its first character, so name[1] is not read past the
    // terminator.
    if (name[0] != 'g' || name[1] != 'r') return kGrBuiltinCount;
    static const CSortedNames sorted;
    uint32_t lo = 0, hi = kGrBuiltinCount;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        // This must use the same byte order as the sort in CSortedNames, or the bisection would
        // miss names.
        int c = std::strcmp(name, kNames[sorted.ids[mid]]);
        if (c == 0) return sorted.ids[mid];
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return kGrBuiltinCount;
}

uint32_t GrVsKeyWord(uint32_t flags, uint32_t hazeMode, uint32_t pointLights, uint32_t dirLights) {
    // Flags 1, haze mode 2, one point light and two directional lights give 0x100 | 0x80 | 0x08 |
    // 0x02 = 0x18A.
    return (flags << 8) | ((hazeMode & 3) << 6) | ((pointLights & 7) << 3) | (dirLights & 7);
}

bool GrVsKeyLower(uint32_t key, uint32_t* lowered) {
    // Each subtraction works on a nonzero field, so it can't borrow from the bits above. Repeated
    // calls take 0x18A to 0x182, 0x181 and 0x180, where the function returns false.
    if (GrVsKeyPointLights(key) != 0) {
        *lowered = key - (1u << 3);
    } else if (GrVsKeyDirLights(key) != 0) {
        *lowered = key - 1;
    } else if (GrVsKeyHaze(key) == HazeOff) {
        return false;
    } else {
        *lowered = (key & ~0xFFu) | (HazeOff << 6);
    }
    return true;
}

uint32_t GrVsBoneCapacity(uint32_t vsConstants) {
    // Keeps the unsigned subtraction from wrapping. With 256 registers, 203 remain and hold 67
    // bones; from 308 registers on, the cap of 85 applies.
    if (vsConstants < kGrBoneRegister) return 0;
    uint32_t bones = (vsConstants - kGrBoneRegister) / 3;
    return bones < kGrMaxBones ? bones : kGrMaxBones;
}

uint32_t Dx9VertexShaderKeyHash(const Dx9VertexShaderKey& key) {
    // XOR ignores the order of the words and the count isn't mixed in, so distinct keys can
    // collide and need Dx9VertexShaderKeyEqual to tell them apart.
    uint32_t h = key.keyWord ^ key.fvf ^ key.shaderId;
    for (uint32_t i = 0; i < key.wordCount && i < 8; ++i) h ^= key.words[i];
    return h;
}

bool Dx9VertexShaderKeyEqual(const Dx9VertexShaderKey& a, const Dx9VertexShaderKey& b) {
    if (a.keyWord != b.keyWord || a.fvf != b.fvf || a.shaderId != b.shaderId ||
        a.wordCount != b.wordCount)
        return false;
    // Words past wordCount are neither compared nor hashed, so they may hold anything.
    for (uint32_t i = 0; i < a.wordCount && i < 8; ++i)
        if (a.words[i] != b.words[i]) return false;
    return true;
}
