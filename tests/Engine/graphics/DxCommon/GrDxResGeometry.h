#pragma once
// The engine's geometry callbacks as the Direct3D 8 and 9 buffer tests stand
// them in, over one state the test fills and reads: geosets' indices, vertex
// blocks, vertex conversions (a tag 0xC0DE0000 + count written where the
// vertices go), residency notices, a part's matrix count and the palette a
// CPU-skinned part passes.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "Engine/graphics/DxCommon/GrDxRec.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrTrans.h"

struct GrDxResGeoset {
    std::vector<uint16_t> indices;
    uint32_t vertexCount;
};
struct GrDxResBlock {
    std::vector<uint8_t> data;
    uint32_t count;
    uint32_t fvf;
};
struct GrDxResConvert {
    uint32_t dstFvf, srcFvf, count;
    const GrTransform* palette;
};

struct GrDxResGeometry {
    std::map<uint32_t, GrDxResGeoset> geosets;
    std::map<uint32_t, GrDxResBlock> blocks;
    std::vector<GrDxResConvert> converts;
    std::vector<std::pair<uint32_t, uint32_t>> resident;  // (type, id)
    uint32_t partMatrices = 64;
};

// A block of vertices of format 0x103 (position, matrix index, one texture
// set: 24 bytes each) with the given matrix indices.
inline GrDxResBlock GrDxResSkinnedBlock(std::initializer_list<uint32_t> matrixIndices) {
    GrDxResBlock b{{}, static_cast<uint32_t>(matrixIndices.size()), 0x103};
    b.data.resize(b.count * 24);
    uint32_t k = 0;
    for (uint32_t m : matrixIndices) std::memcpy(&b.data[k++ * 24 + 12], &m, 4);
    return b;
}

// The palette the stand-in hands out: an address the tests compare, never read.
inline const GrTransform* GrDxResPalette() {
    return reinterpret_cast<const GrTransform*>(uintptr_t{0x1000});
}

// The callbacks over the state that State returns.
template <GrDxResGeometry& (*State)()>
struct GrDxResGeometryCallbacks {
    static void GeosetIndices(uint32_t id, uint32_t* n, const uint16_t** indices,
                              uint32_t* vertexCount) {
        const GrDxResGeoset& g = State().geosets.at(id);
        *n = static_cast<uint32_t>(g.indices.size());
        *indices = g.indices.data();
        *vertexCount = g.vertexCount;
    }
    static void BlockGet(uint32_t id, uint32_t* count, const void** data, uint32_t* fvf) {
        const GrDxResBlock& b = State().blocks.at(id);
        *count = b.count;
        *data = b.data.data();
        *fvf = b.fvf;
    }
    static void Convert(void* dst, uint32_t dstFvf, const void*, uint32_t srcFvf, uint32_t count,
                        const GrTransform* m) {
        State().converts.push_back({dstFvf, srcFvf, count, m});
        const uint32_t tag = 0xC0DE0000u + count;
        std::memcpy(dst, &tag, 4);
    }
    static void Resident(uint32_t, uint32_t type, uint32_t id) {
        State().resident.push_back({type, id});
    }
    static void Transforms(uint32_t, uint32_t, uint32_t* count, const float (**m)[16]) {
        *count = State().partMatrices;
        *m = nullptr;
    }
    static void Palette(uint32_t, uint32_t, const GrTransform** out) { *out = GrDxResPalette(); }
    // A callback table of the recording front end's slots (GrDxRec.h) and
    // the geometry slots; the back end's hooks take the part palette.
    template <class Hooks>
    static void Install(DdiCallbacks* cb, Hooks* hooks) {
        *cb = *RecCallbacks();
        hooks->partPalette = Palette;
        cb->geosetGetIndices = GeosetIndices;
        cb->vertexBlockGet = BlockGet;
        cb->vertexConvert = Convert;
        cb->idSetResident = Resident;
        cb->modelGetTransforms = Transforms;
    }
};
