/*
 * Converts arrays of interleaved vertices from one format code to another, where each bit of the
 * code stands for one element and the elements lie in memory in bit order. ConvertFvf copies equal
 * formats outright, otherwise looks for a converter registered for the exact destination, source
 * and transform key, and falls back to a generic loop over the elements. Both routes share the
 * same element operations. GrFvfRegisterConverters fills the registry those lookups search; before
 * it runs, conversions still work through the generic loop. The remaining functions compute
 * strides and format codes, transform texture coordinates in place and measure vertices against
 * planes.
 */
#include "Engine/graphics/GrFvf.h"

#include <cstring>
#include <utility>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"

namespace {

// ---- Element layout ---------------------------------------------------------

// Elements in memory order: bits 0-6, then texture sets 0-7 (bits 8-15).
constexpr int kElements = 15;
// Indices into kElemSize and Layout::off, not format bits. Element 3 has a size but no name here,
// because it is simply copied or zeroed like a texture set.
constexpr int kElemPosition = 0, kElemIndex = 1, kElemNormal = 2, kElemTangent = 4,
              kElemBinormal = 5, kElemBasis = 6;
constexpr uint32_t kElemSize[kElements] = {12, 4, 12, 4, 12, 12, 12, 8, 8, 8, 8, 8, 8, 8, 8};

// Bit 7 belongs to no element: texture set 0 is element 7 and gives 0x100, set 7 is element 14 and
// gives 0x8000.
constexpr uint32_t pElemBit(int e) { return e < 7 ? 1u << e : 0x100u << (e - 7); }

// Stride tables: by bits 0-3, by bits 4-6, and 8 bytes per texture bit of a nibble.
constexpr uint8_t kStrideLow[16] = {0, 12, 4, 16, 12, 24, 16, 28, 4, 16, 8, 20, 16, 28, 20, 32};
// These tables must agree with kElemSize. Callers size buffers by them, while the dedicated
// converters step by the strides pLayout sums up.
constexpr uint8_t kStrideMid[8] = {0, 12, 12, 24, 12, 24, 24, 36};
constexpr uint8_t kStrideTex[16] = {0, 8, 8, 16, 8, 16, 16, 24, 8, 16, 16, 24, 16, 24, 24, 32};

// Byte offsets of the elements of a format (-1: absent) and its stride.
struct Layout {
    int off[kElements];
    uint32_t stride;
};

// Lays the elements present end to end without padding. For 0x305 the position is at 0, the normal
// at 12, the texture sets at 24 and 32, and the stride is 40.
constexpr Layout pLayout(GrFvfCode code) {
    Layout l{};
    uint32_t at = 0;
    for (int e = 0; e < kElements; ++e) {
        if (code & pElemBit(e)) {
            l.off[e] = static_cast<int>(at);
            at += kElemSize[e];
        } else {
            l.off[e] = -1;
        }
    }
    l.stride = at;
    return l;
}

// ---- Element operations (shared by both paths, so both write the same bytes) --

void pLoad3(float v[3], const uint8_t* p) { std::memcpy(v, p, 12); }
// Copying bytes avoids any alignment demand on vertex memory.
void pStore3(uint8_t* p, const float v[3]) { std::memcpy(p, v, 12); }

// Applies the 3 x 4 matrix with its translation column. The vector is read whole before the result
// is stored, so d may equal s.
void pPoint(uint8_t* d, const uint8_t* s, const GrTransform& m) {
    float v[3], r[3];
    pLoad3(v, s);
    for (int i = 0; i < 3; ++i)
        r[i] = m.rows[i][0] * v[0] + m.rows[i][1] * v[1] + m.rows[i][2] * v[2] + m.rows[i][3];
    pStore3(d, r);
}

// Leaves out the translation column, since a direction has no place. The result is not
// renormalised: a scaling matrix changes its length. A null m passes the vector through, which
// lets pPackBasis serve untransformed conversions too.
void pDirection(float r[3], const uint8_t* s, const GrTransform* m) {
    float v[3];
    pLoad3(v, s);
    if (m == nullptr) {
        for (int i = 0; i < 3; ++i) r[i] = v[i];
        return;
    }
    for (int i = 0; i < 3; ++i)
        r[i] = m->rows[i][0] * v[0] + m->rows[i][1] * v[1] + m->rows[i][2] * v[2];
}

void pDirectionTo(uint8_t* d, const uint8_t* s, const GrTransform& m) {
    float r[3];
    pDirection(r, s, &m);
    pStore3(d, r);
}

// Packs the source's normal, tangent and binormal (transformed when m is set).
void pPackBasis(uint8_t* d, const uint8_t* n, const uint8_t* t, const uint8_t* b,
                const GrTransform* m) {
    // The order normal, tangent, binormal fixes the layout of the 12 byte basis: one packed 32-bit
    // word each, at offsets 0, 4 and 8.
    const uint8_t* src[3] = {n, t, b};
    for (int i = 0; i < 3; ++i) {
        float v[3];
        pDirection(v, src[i], m);
        uint32_t packed = GrFvfPackVector(v);
        std::memcpy(d + 4 * i, &packed, 4);
    }
}

// ---- Dedicated converters -----------------------------------------------------

// One element of one vertex for a fixed key; every test resolves at compile time.
template <GrFvfCode D, GrFvfCode S, uint32_t T, int E>
inline void pElement(uint8_t* d, const uint8_t* s, const GrTransform* m) {
    constexpr Layout ld = pLayout(D), ls = pLayout(S);
    constexpr int od = ld.off[E], os = ls.off[E];
    // Source elements the destination lacks cost nothing here, as both offsets are constants and
    // the source pointer is not advanced per element.
    if constexpr (od < 0) {
        return;
    } else if constexpr (os >= 0) {
        if constexpr (T != 0 && E == kElemPosition)
            pPoint(d + od, s + os, *m);
        else if constexpr (T != 0 && (E == kElemNormal || E == kElemTangent || E == kElemBinormal))
            pDirectionTo(d + od, s + os, *m);
        else
            std::memcpy(d + od, s + os, kElemSize[E]);
    } else if constexpr (E == kElemBasis && ls.off[kElemNormal] >= 0 && ls.off[kElemTangent] >= 0 &&
                         ls.off[kElemBinormal] >= 0) {
        // The basis is built from the three full vectors when the source has no packed one; with T
        // 0, m is null and they are packed as they are.
        pPackBasis(d + od, s + ls.off[kElemNormal], s + ls.off[kElemTangent],
                   s + ls.off[kElemBinormal], m);
    } else {
        // An element the source cannot supply becomes zero, so the output never holds leftover
        // bytes. Going from 0x001 to 0x005 gives zero normals.
        std::memset(d + od, 0, kElemSize[E]);
    }
}

template <GrFvfCode D, GrFvfCode S, uint32_t T, int... E>
inline void pVertex(uint8_t* d, const uint8_t* s, const GrTransform* m,
                    std::integer_sequence<int, E...>) {
    (pElement<D, S, T, E>(d, s, m), ...);
}

// A converter for one key. Constructing it enters it in the registry through its base, so an
// instance must outlive its use there.
template <GrFvfCode D, GrFvfCode S, uint32_t T>
class CFvfConverter final : public FvfConverterRegistration {
public:
    static_assert(T == 0 || (D & GR_FVF_MATRIX_INDEX) == 0, "a transform drops the index");
    CFvfConverter() : FvfConverterRegistration(D, S, T) {}

    void Convert(void* destination, void* destinationEnd, const void* source, uint32_t count,
                 const GrTransform* matrices) override {
        constexpr Layout ld = pLayout(D), ls = pLayout(S);
        auto* d = static_cast<uint8_t*>(destination);
        auto* s = static_cast<const uint8_t*>(source);
        for (uint32_t i = 0; i < count; ++i, d += ld.stride, s += ls.stride) {
            const GrTransform* m = nullptr;
            // The matrix is chosen per vertex by the first byte of the index element, giving 0 to
            // 255; a source without an index uses matrix 0 throughout.
            if constexpr (T != 0) {
                if constexpr (ls.off[kElemIndex] >= 0)
                    m = &matrices[s[ls.off[kElemIndex]]];
                else
                    m = &matrices[0];
            }
            pVertex<D, S, T>(d, s, m, std::make_integer_sequence<int, kElements>{});
        }
        // The end was computed from the stride tables, d was advanced by pLayout, so this also
        // catches the two disagreeing.
        ASSERTMSG(d == destinationEnd, "vertex converter wrote past its end");
    }
};

template <GrFvfCode D, GrFvfCode S, uint32_t T>
void pRegister() {
    // One static object per key: calling this again for the same key constructs nothing and so
    // does not trip the check for double registration.
    static CFvfConverter<D, S, T> converter;
}

struct FvfConverterRegistry {
    // Pointers not owned; each registration removes itself when destroyed.
    Array<FvfConverterRegistration*> nodes;
};

FvfConverterRegistry& pRegistry() {
    // Built on first use, inside the constructor of the first registration. It is therefore
    // complete before any static converter is, and is destroyed after them, so their destructors
    // can still reach it.
    static FvfConverterRegistry registry;
    return registry;
}

}  // namespace

// ---- Format sizes -------------------------------------------------------------

uint32_t GrFvfGetStride(GrFvfCode code) {
    // Adds up table entries instead of looping over bits. For 0x707: 28 for bits 0-2, 0 for bits
    // 4-6, 24 for three texture sets, 52 in all. Bit 7 is ignored.
    return kStrideLow[code & 0xF] + kStrideMid[(code >> 4) & 0x7] + kStrideTex[(code >> 8) & 0xF] +
           kStrideTex[(code >> 12) & 0xF];
}

uint32_t GrFvfGetTexSetCount(GrFvfCode code) {
    return (kStrideTex[(code >> 8) & 0xF] + kStrideTex[(code >> 12) & 0xF]) / 8;
}

void GrFvfMake(uint32_t withNormal, uint32_t textureSetCount, uint32_t matrixCount, GrFvfCode* code,
               uint32_t* stride) {
    ASSERTMSG(textureSetCount <= 8, "at most eight texture sets");
    // Sets the lowest textureSetCount bits from bit 8 up. For 2: 0x400 - 255 = 0x301, masked to
    // 0x300. For 0: 0x100 - 255 = 1, masked to 0.
    GrFvfCode c = GR_FVF_POSITION | (((0x100u << textureSetCount) - 255u) & ~0xFFu);
    if (withNormal) c |= GR_FVF_NORMAL;
    // A single matrix needs no index, because conversion then takes matrix 0 for each vertex.
    if (matrixCount > 1) c |= GR_FVF_MATRIX_INDEX;
    *code = c;
    *stride = GrFvfGetStride(c);
}

uint32_t GrFvfPackVector(const float v[3]) {
    // f = c x 0.49999952 + 1.5 lies in [1, 2) for c in [-1, 1]; the top eight
    // mantissa bits of f are the byte.
    uint32_t factorBits = 0x3EFFFFF0u;
    // The factor is just under a half so that 1 stays below 2.0; with exactly 0.5 the sum would be
    // 2.0, whose mantissa is zero, and the byte would drop from 255 to 0. Components must lie in
    // [-1, 1].
    float factor;
    std::memcpy(&factor, &factorBits, 4);
    uint32_t packed = 0;
    for (int i = 0; i < 3; ++i) {
        float f = v[i] * factor;
        f = f + 1.5f;
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        // The first component ends up in bits 16-23 and the last in bits 0-7, with the top byte
        // zero. The vector (0, 0, 1) gives 0x8080FF.
        packed = (packed << 8) | ((bits >> 15) & 0xFF);
    }
    return packed;
}

// ---- Conversion ---------------------------------------------------------------

void GrFvfConvertGeneric(void* destination, GrFvfCode destinationCode, const void* source,
                         GrFvfCode sourceCode, uint32_t count, const GrTransform* matrices,
                         uint32_t transform) {
    ASSERTMSG(transform == 0 || (destinationCode & GR_FVF_MATRIX_INDEX) == 0,
              "transformed vertices cannot keep a matrix index");
    auto* d = static_cast<uint8_t*>(destination);
    auto* s = static_cast<const uint8_t*>(source);
    // The index follows the position directly, so it is at 12 or, without a position, at 0.
    const uint32_t indexAt = (sourceCode & GR_FVF_POSITION) ? 12 : 0;
    for (uint32_t v = 0; v < count; ++v) {
        const GrTransform* m = nullptr;
        // Must come before the element loop, while s still points at the start of the vertex.
        if (transform) m = (sourceCode & GR_FVF_MATRIX_INDEX) ? &matrices[s[indexAt]] : matrices;
        // Remembered as s passes them. Normal, tangent and binormal come before the basis in
        // element order, so the pointers are set by the time the basis is written.
        const uint8_t* basis[3] = {nullptr, nullptr, nullptr};  // source N, T, B
        for (int e = 0; e < kElements; ++e) {
            uint32_t bit = pElemBit(e);
            uint32_t size = kElemSize[e];
            bool inSource = (sourceCode & bit) != 0, inDest = (destinationCode & bit) != 0;
            if (inSource && e == kElemNormal) basis[0] = s;
            if (inSource && e == kElemTangent) basis[1] = s;
            if (inSource && e == kElemBinormal) basis[2] = s;
            if (inDest) {
                bool direction = e == kElemNormal || e == kElemTangent || e == kElemBinormal;
                if (inSource && m != nullptr && e == kElemPosition)
                    pPoint(d, s, *m);
                else if (inSource && m != nullptr && direction)
                    pDirectionTo(d, s, *m);
                else if (inSource)
                    std::memcpy(d, s, size);
                else if (e == kElemBasis && basis[0] && basis[1] && basis[2])
                    pPackBasis(d, basis[0], basis[1], basis[2], m);
                else
                    std::memset(d, 0, size);
                d += size;
            }
            // s moves past source elements even when the destination drops them, and d moves only
            // for elements written; after the loop both stand at the next vertex.
            if (inSource) s += size;
        }
    }
}

void ConvertFvf(void* destination, uint32_t firstDestinationVertex, GrFvfCode destinationCode,
                const void* source, GrFvfCode sourceCode, uint32_t count,
                const GrTransform* matrices, uint32_t transform) {
    const uint32_t stride = GrFvfGetStride(destinationCode);
    // The offset applies to the destination alone; source points at the first vertex to read.
    uint8_t* d = static_cast<uint8_t*>(destination) + firstDestinationVertex * stride;
    uint8_t* end = d + count * stride;
    // Equal formats with no transform need no matrices. The count test keeps null pointers of an
    // empty run away from memcpy.
    if (destinationCode == sourceCode && transform == 0) {
        if (count) std::memcpy(d, source, count * stride);
        return;
    }
    // Dropping a matrix index forces the transform, as the vertices could not be skinned
    // afterwards: 0x107 to 0x005 gives 1 even when transform is 0, and matrices must then be
    // valid. Any nonzero transform becomes 1, the value the converters are registered with.
    uint32_t t = (transform != 0 || ((sourceCode & GR_FVF_MATRIX_INDEX) != 0 &&
                                     (destinationCode & GR_FVF_MATRIX_INDEX) == 0))
                     ? 1
                     : 0;
    ASSERTMSG(t == 0 || (destinationCode & GR_FVF_MATRIX_INDEX) == 0,
              "transformed vertices cannot keep a matrix index");
    if (FvfConverterRegistration* c = GrFvfFindConverter(destinationCode, sourceCode, t)) {
        c->Convert(d, end, source, count, matrices);
        return;
    }
    GrFvfConvertGeneric(d, destinationCode, source, sourceCode, count, matrices, t);
}

void GrFvfTransformTexCoords(void* vertices, uint32_t firstVertex, GrFvfCode code, uint32_t set,
                             uint32_t count, const GrTransform* t) {
    ASSERTMSG(set < GrFvfGetTexSetCount(code), "the format has no such texture set");
    const uint32_t stride = GrFvfGetStride(code);
    // Masking with 0x7F leaves the size of everything before the texture sets. Set 1 of 0x305 is
    // at 24 + 8 = 32. This counts on the sets being present from 0 without gaps.
    const uint32_t at = GrFvfGetStride(code & 0x7F) + 8 * set;
    uint8_t* p = static_cast<uint8_t*>(vertices) + firstVertex * stride + at;
    const float(*m)[4] = t->rows;
    // With no flags the matrix only translates, and a zero translation leaves the coordinates as
    // they are.
    if (t->flags == 0 && m[0][3] == 0.0f && m[1][3] == 0.0f) return;
    for (uint32_t i = 0; i < count; ++i, p += stride) {
        float uv[2];
        std::memcpy(uv, p, 8);
        // Both are taken out first because the last branch needs the old u after uv[0] has been
        // overwritten.
        float u = uv[0], v = uv[1];
        if (t->flags == 0) {
            uv[0] = u + m[0][3];
            uv[1] = v + m[1][3];
        } else if (t->flags == GR_TRANS_SCALED) {
            uv[0] = u * m[0][0] + m[0][3];
            uv[1] = v * m[1][1] + m[1][3];
        } else {
            uv[0] = m[0][0] * u + m[0][1] * v + m[0][3];
            uv[1] = m[1][0] * u + m[1][1] * v + m[1][3];
        }
        std::memcpy(p, uv, 8);
    }
}

// Writes count values to out, each the plane equation at the vertex position. A format with a
// matrix index picks its plane per vertex by the full 32-bit index; others use planes[0].
void DdiVertexPlaneDistances(float* out, const void* vertices, GrFvfCode code, uint32_t count,
                             const float (*planes)[4]) {
    ASSERTMSG(code & GR_FVF_POSITION, "vertices without a position");
    const uint32_t stride = GrFvfGetStride(code);
    auto* p = static_cast<const uint8_t*>(vertices);
    for (uint32_t i = 0; i < count; ++i, p += stride) {
        const float* plane = planes[0];
        if (code & GR_FVF_MATRIX_INDEX) {
            uint32_t index;
            std::memcpy(&index, p + 12, 4);
            plane = planes[index];
        }
        float v[3];
        pLoad3(v, p);
        out[i] = plane[0] * v[0] + plane[1] * v[1] + plane[2] * v[2] + plane[3];
    }
}

void DdiVertexConvert(void* destination, GrFvfCode destinationCode, const void* source,
                      GrFvfCode sourceCode, uint32_t count, const GrTransform* matrices) {
    // Passes transform 0, so matrices are used only when the source has a matrix index that the
    // destination drops.
    ConvertFvf(destination, 0, destinationCode, source, sourceCode, count, matrices, 0);
}

// ---- Registry -----------------------------------------------------------------

FvfConverterRegistration::FvfConverterRegistration(GrFvfCode destination, GrFvfCode source,
                                                   uint32_t transform)
    : m_destination(destination), m_source(source), m_transform(transform) {
    // Matches the key ConvertFvf computes: it asks for transform 1 whenever an index is dropped,
    // so such a converter registered under 0 would not be found.
    ASSERTMSG(transform != 0 || (source & GR_FVF_MATRIX_INDEX) == 0 ||
                  (destination & GR_FVF_MATRIX_INDEX) != 0,
              "dropping a matrix index needs a transform");
    // Has to precede the append, or the search would find this very object.
    ASSERTMSG(GrFvfFindConverter(destination, source, transform) == nullptr,
              "vertex converter registered twice");
    pRegistry().nodes.Append(this);
}

FvfConverterRegistration::~FvfConverterRegistration() {
    Array<FvfConverterRegistration*>& nodes = pRegistry().nodes;
    for (uint32_t i = 0; i < nodes.Count(); ++i) {
        if (nodes[i] == this) {
            nodes.RemoveOrdered(i);
            break;
        }
    }
}

FvfConverterRegistration* GrFvfFindConverter(GrFvfCode destination, GrFvfCode source,
                                             uint32_t transform) {
    // A linear search on the exact key, made once per ConvertFvf call and not per vertex.
    for (FvfConverterRegistration* c : pRegistry().nodes)
        if (c->Destination() == destination && c->Source() == source && c->Transform() == transform)
            return c;
    return nullptr;
}

// The arguments are destination, source, transform, in that order. A missing pair still converts
// through the generic loop.
void GrFvfRegisterConverters() {
    // Adding or dropping normals, skinning, one matrix, per texture-set count.
    pRegister<0x001, 0x005, 0>();
    pRegister<0x005, 0x001, 0>();
    // Skinning: 0x007 carries an index that 0x005 lacks, hence transform 1.
    pRegister<0x005, 0x007, 1>();
    pRegister<0x101, 0x105, 0>();
    pRegister<0x105, 0x101, 0>();
    pRegister<0x105, 0x105, 1>();
    pRegister<0x101, 0x103, 1>();
    pRegister<0x105, 0x107, 1>();
    pRegister<0x301, 0x305, 0>();
    pRegister<0x305, 0x301, 0>();
    pRegister<0x305, 0x305, 1>();
    pRegister<0x305, 0x307, 1>();
    pRegister<0x701, 0x705, 0>();
    pRegister<0x705, 0x701, 0>();
    pRegister<0x705, 0x705, 1>();
    pRegister<0x705, 0x707, 1>();
    pRegister<0xF01, 0xF05, 0>();
    pRegister<0xF05, 0xF01, 0>();
    pRegister<0xF05, 0xF05, 1>();
    pRegister<0xF05, 0xF07, 1>();
    // Dropping texture sets, plain and skinned.
    pRegister<0x005, 0x105, 0>();
    pRegister<0x005, 0x305, 0>();
    pRegister<0x005, 0x705, 0>();
    pRegister<0x005, 0xF05, 0>();
    pRegister<0x005, 0x107, 1>();
    pRegister<0x005, 0x307, 1>();
    pRegister<0x005, 0x707, 1>();
    pRegister<0x005, 0xF07, 1>();
    // Widening and narrowing texture sets.
    pRegister<0x705, 0x105, 0>();
    // Widening fills the added sets with zeros; narrowing drops the higher ones.
    pRegister<0x705, 0x305, 0>();
    pRegister<0x105, 0x305, 0>();
    pRegister<0x705, 0x105, 1>();
    pRegister<0x705, 0x305, 1>();
    pRegister<0x105, 0x305, 1>();
    // Packing the tangent basis.
    pRegister<0x141, 0x135, 0>();
    pRegister<0x341, 0x335, 0>();
    pRegister<0x341, 0x337, 1>();
    // Keeps the index, so the basis is packed untransformed, whereas 0x341 from the same source
    // applies the matrices first.
    pRegister<0x343, 0x337, 0>();
    pRegister<0x741, 0x735, 0>();
    pRegister<0x741, 0x737, 1>();
    pRegister<0x743, 0x737, 0>();
    pRegister<0xF41, 0xF37, 1>();
    pRegister<0xF43, 0xF37, 0>();
    pRegister<0xF41, 0xF35, 0>();
}
