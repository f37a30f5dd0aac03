/*
 * Converts the format word of a model mesh to the engine's layout word and interleaves separate
 * vertex streams into vertices of that layout. The format is chosen first, then its converted form
 * fixes the stride and component offsets that the copying code relies on. Offsets come from
 * measuring the stride of the components below the wanted one, so format bits and memory order
 * have to agree. The functions keep no state and write into buffers the caller owns.
 */
#include "Engine/model/MdlFvf.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"

GrFvfCode ModelFvfToGrFvf(ModelFvf v) {
    // For example 0x35 becomes 0x305: texture bits 4 and 5 move up to 8 and 9, while position and
    // normal stay put.
    return ((v & 0xFF0u) << 4) | ((v >> 8) & 0x30u) | (v & 0xFu);
}

uint32_t ModelFvfForMesh(uint32_t withNormal, uint32_t extra1, uint32_t extra2,
                         uint32_t forceMatrixIndex, uint32_t texSets, uint32_t groupCount,
                         ModelFvf* fvf, uint32_t* vertexSize) {
    // More sets would run into the extra-vector bits.
    if (texSets > MDL_FVF_MAX_TEX_SETS) return 0;
    // Sets the position bit and texSets bits from bit 4 up in one step: two sets give 64 - 15 =
    // 0x31, none gives 1.
    ModelFvf v = (16u << texSets) - 15u;
    if (withNormal) v |= MDL_FVF_NORMAL;
    if (extra1) v |= MDL_FVF_EXTRA1;
    if (extra2) v |= MDL_FVF_EXTRA2;
    if (forceMatrixIndex || groupCount >= 2) v |= MDL_FVF_MATRIX_INDEX;
    uint32_t size = GrFvfGetStride(ModelFvfToGrFvf(v));
    if (fvf) *fvf = v;
    if (vertexSize) *vertexSize = size;
    return size;
}

// c must be a single bit, so that c - 1 masks exactly the components below it. For f 0x305 and the
// normal bit 4, only position remains, which gives 12.
uint32_t ModelFvfComponentOffset(GrFvfCode f, uint32_t c) { return GrFvfGetStride(f & (c - 1)); }

void ModelVertexCopyComponent(void* destination, uint32_t offset, uint32_t stride,
                              const void* source, uint32_t size, uint32_t count) {
    // The destination must hold count * stride bytes; the assertion only covers the fit inside one
    // vertex.
    ASSERT(size % 4 == 0 && offset + size <= stride);
    auto* out = static_cast<uint8_t*>(destination) + offset;
    const auto* in = static_cast<const uint8_t*>(source);
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(out, in, size);
        out += stride;
        in += size;
    }
}

void ModelVertexBuild(void* destination, GrFvfCode f, uint32_t stride, uint32_t count,
                      const float* positions, const float* normals, const float* extra1,
                      const float* extra2, const float* const* texSets, uint32_t groupCount,
                      const uint32_t* groupSizes) {
    if ((f & GR_FVF_POSITION) && positions)
        ModelVertexCopyComponent(destination, 0, stride, positions, 12, count);
    if ((f & GR_FVF_NORMAL) && normals)
        ModelVertexCopyComponent(destination, ModelFvfComponentOffset(f, GR_FVF_NORMAL), stride,
                                 normals, 12, count);
    if (texSets) {
        uint32_t offset = ModelFvfComponentOffset(f, GR_FVF_TEX0);
        // The sets are contiguous, so the first clear bit ends the loop. The offset advances past
        // a null stream too, which keeps later sets in their own slots.
        for (uint32_t k = 0; k < 8 && (f & (GR_FVF_TEX0 << k)); ++k, offset += 8) {
            if (texSets[k])
                ModelVertexCopyComponent(destination, offset, stride, texSets[k], 8, count);
        }
    }
    if ((f & GR_FVF_TANGENT) && extra1)
        ModelVertexCopyComponent(destination, ModelFvfComponentOffset(f, GR_FVF_TANGENT), stride,
                                 extra1, 12, count);
    if ((f & GR_FVF_BINORMAL) && extra2)
        ModelVertexCopyComponent(destination, ModelFvfComponentOffset(f, GR_FVF_BINORMAL), stride,
                                 extra2, 12, count);
    if ((f & GR_FVF_MATRIX_INDEX) && groupSizes) {
        auto* out =
            static_cast<uint8_t*>(destination) + ModelFvfComponentOffset(f, GR_FVF_MATRIX_INDEX);
        uint32_t done = 0;
        for (uint32_t g = 0; g < groupCount && done < count; ++g) {
            // Clamped so that group sizes adding up to more than count cannot write past the last
            // vertex. Sizes {3, 2} with count 4 give indices 0, 0, 0, 1.
            uint32_t n = groupSizes[g] < count - done ? groupSizes[g] : count - done;
            for (uint32_t i = 0; i < n; ++i, ++done) std::memcpy(out + done * stride, &g, 4);
        }
    }
}

uint32_t ModelVertexUvEqual(GrFvfCode f, uint32_t stride, const void* a, const void* b) {
    ASSERT(f & GR_FVF_TEX_MASK);
    const auto* pa = static_cast<const uint8_t*>(a);
    const auto* pb = static_cast<const uint8_t*>(b);
    const float tolerance = 1.0f / 256.0f;
    // Texture sets occupy the high bits of f and come last, so the stride of the low byte is where
    // they begin, and pairs of floats run from there to the end of the vertex.
    for (uint32_t offset = GrFvfGetStride(f & 0xFFu); offset + 8 <= stride; offset += 8) {
        float ua, va, ub, vb;
        std::memcpy(&ua, pa + offset, 4);
        std::memcpy(&va, pa + offset + 4, 4);
        std::memcpy(&ub, pb + offset, 4);
        std::memcpy(&vb, pb + offset + 4, 4);
        // One coordinate out of tolerance in one set is enough to make the vertices differ; a
        // difference of exactly 1/256 still counts as equal.
        if (std::fabs(ua - ub) > tolerance || std::fabs(va - vb) > tolerance) return 0;
    }
    return 1;
}
