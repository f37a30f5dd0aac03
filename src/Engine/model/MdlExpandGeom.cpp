// Geometry expansion: the packed geometry chunk (3000) into the expanded one
// (4000). Most sections are copied after a size check; meshes are decoded
// from their separate streams into interleaved vertices and given reduced
// index lists; cloth records are expanded by the cloth module.
#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/model/MdlCloth.h"
#include "Engine/model/MdlDecomp.h"
#include "Engine/model/MdlFvf.h"
#include "Engine/model/MeshReduce.h"

namespace {

// Turns a packed geometry chunk into the expanded layout by walking it once from front to back.
// MdlDecompGeometry copies the 48-byte header, leaves room for 36 more bytes, and then handles the
// sections in chunk order, storing their counts in that room as it goes. Simple sections pass
// through pCopy and pCopyRecords; a mesh goes through pReadMesh, MdlDecompNormal, pDecodeUv and
// MdlDecompMeshLod inside pExpandMesh. Input is measured before it is used, and the first mismatch
// ends the walk with 0, leaving partial output that the caller has to discard.
constexpr uint32_t kPackedHeader = 48;
// The 36 bytes added to the packed header start as zeros, so the count of a section whose flag is
// clear reads as 0.
constexpr uint32_t kExpandedHeader = 84;

// Packed mesh flags.
enum : uint32_t {
    kMeshNoLod1 = 0x2,
    kMeshNoLod2 = 0x4,
    kMeshExtra1 = 0x8,
    kMeshExtra2 = 0x10,
    kMeshFlag1 = 0x20,
};

// Copies the next n bytes of r to w; false when they are not there.
bool pCopy(ByteReader& r, ByteWriter& w, uint64_t n) {
    // Nothing is written when the bytes are short, and n is 64-bit so that callers can pass
    // products of 32-bit counts unwrapped.
    const uint8_t* p = r.Take(n);
    if (!r.Ok()) return false;
    w.Bytes(p, size_t(n));
    return true;
}

// Walks count records of a fixed head whose tail size the head gives, and
// copies them; false when one runs past the end.
template <typename Tail>
bool pCopyRecords(ByteReader& r, ByteWriter& w, uint32_t count, uint32_t headSize, Tail tail) {
    // Records are measured first and copied as one block at the end, so a damaged record leaves w
    // untouched. tail gets a head that is known to be complete and returns the number of bytes
    // behind it.
    const size_t start = r.Pos();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* head = r.Take(headSize);
        if (!head) return false;
        if (!r.Skip(tail(head))) return false;
    }
    w.Bytes(r.Data() + start, r.Pos() - start);
    return true;
}

// The streams of a packed mesh, each a reader over exactly its bytes.
struct MeshStreams {
    // Code that walks a stream takes a copy of its reader. The readers kept here stay at their
    // start, and pExpandMesh depends on that when it writes indices and seamRecords through Data
    // and Size.
    uint32_t flags, material, indexCount, vertexCount, texSets, groups, boneTotal, seams;
    ByteReader indices, positions, normals, extra1, extra2;
    uint32_t uRuns, vRuns;
    ByteReader uLengths, vLengths, uInts, vInts, fractions;
    ByteReader groupSizes, groupBones, bones, seamRecords;
};

// The run lengths cover exactly total coordinate pairs, none of them 0.
bool pRunsCover(ByteReader lengths, uint64_t total) {
    // The reader comes by value, so the caller's stays at its start. A zero length must be refused
    // because pDecodeUv counts up before comparing and would never end such a run. Without texture
    // sets total is 0 and the table has to be empty.
    uint64_t sum = 0;
    while (!lengths.AtEnd()) {
        uint32_t n = lengths.U16();
        if (n == 0 || !lengths.Ok()) return false;
        sum += n;
    }
    return sum == total;
}

// Step 1: the head and every stream, each checked against the chunk.
bool pReadMesh(ByteReader& r, MeshStreams* m) {
    m->flags = r.U32();
    m->material = r.U16();
    r.U16();
    m->indexCount = r.U32();
    m->vertexCount = r.U32();
    m->texSets = r.U32();
    m->groups = r.U32();
    m->boneTotal = r.U32();
    m->seams = r.U32();
    // The head is 32 bytes, and a mesh without indices or vertices counts as damaged.
    if (!r.Ok() || m->indexCount == 0 || m->vertexCount == 0) return false;
    // pExpandMesh keeps one pointer per set in an array of this size.
    if (m->texSets > MDL_FVF_MAX_TEX_SETS) return false;
    // Widened to 64 bits so that the stream sizes below cannot wrap for large counts.
    const uint64_t ic = m->indexCount, vc = m->vertexCount;
    m->indices = r.Sub(2 * ic);
    m->positions = r.Sub(12 * vc);
    m->normals = r.Sub(4 * vc);
    if (m->flags & kMeshExtra1) m->extra1 = r.Sub(4 * vc);
    if (m->flags & kMeshExtra2) m->extra2 = r.Sub(4 * vc);
    // The run counts sit in the middle of the mesh, behind the optional streams, so those must be
    // taken first. Both length tables come before both tables of whole parts.
    m->uRuns = r.U16();
    m->vRuns = r.U16();
    m->uLengths = r.Sub(2ull * m->uRuns);
    m->vLengths = r.Sub(2ull * m->vRuns);
    m->uInts = r.Sub(2ull * m->uRuns);
    m->vInts = r.Sub(2ull * m->vRuns);
    const uint64_t pairs = uint64_t(m->texSets) * vc;
    m->fractions = r.Sub(4 * pairs);
    m->groupSizes = r.Sub(2ull * m->groups);
    m->groupBones = r.Sub(m->groups);
    m->bones = r.Sub(m->boneTotal);
    m->seamRecords = r.Sub(12ull * m->seams);
    // One test covers all the streams taken above, and it has to come before they are walked.
    if (!r.Ok()) return false;
    // The runs cover the coordinate pairs and the groups the vertices
    // exactly, and the groups' bone counts the bone list.
    if (!pRunsCover(m->uLengths, pairs) || !pRunsCover(m->vLengths, pairs)) return false;
    uint64_t vertices = 0, bones = 0;
    ByteReader sizes = m->groupSizes, groupBones = m->groupBones;
    for (uint32_t g = 0; g < m->groups; ++g) {
        vertices += sizes.U16();
        bones += groupBones.U8();
    }
    // Two groups of 100 and 50 vertices need a vertex count of 150. A mesh without groups has
    // nothing to compare.
    if (m->groups && (vertices != vc || bones != m->boneTotal)) return false;
    ByteReader indices = m->indices;
    // ModelVertexBuild and the reducer get arrays of vertexCount entries, so an index at or above
    // that count fails the mesh.
    for (uint32_t i = 0; i < m->indexCount; ++i)
        if (indices.U16() >= m->vertexCount) return false;
    return true;
}

// Step 3: texture coordinates, set by set, walking both run tables.
void pDecodeUv(const MeshStreams& m, Array<float>* uv) {
    const uint32_t vc = m.vertexCount;
    uv->GrowCount(2 * m.texSets * vc, true);
    // A run gives its whole part to its length in pairs; the next run's
    // length and whole part are read when one ends (0 past the last).
    ByteReader uLengths = m.uLengths, vLengths = m.vLengths, uInts = m.uInts, vInts = m.vInts;
    ByteReader fractions = m.fractions;
    // Neither the lengths nor the used counters restart at a new set. With 2 sets of 3 vertices
    // and u lengths 4 and 2, the first run covers set 0 and the first vertex of set 1.
    uint32_t uLength = uLengths.U16(), vLength = vLengths.U16(), uUsed = 0, vUsed = 0;
    float uWhole = float(uInts.I16()), vWhole = float(vInts.I16());
    // About 1 / 65535, so a fraction of 65535 adds a full 1. Whole part 2 with fraction 32768
    // gives about 2.5.
    const float kFraction = 1.5259022e-5f;
    for (uint32_t s = 0; s < m.texSets; ++s) {
        float* out = uv->Data() + 2 * s * vc;
        for (uint32_t v = 0; v < vc; ++v) {
            // The u and v fractions alternate in one stream, though their runs have separate
            // tables and may end at different vertices.
            out[2 * v] = uWhole + fractions.U16() * kFraction;
            out[2 * v + 1] = vWhole + fractions.U16() * kFraction;
            if (++uUsed == uLength) {
                uLength = uLengths.U16();
                uWhole = float(uInts.I16());
                uUsed = 0;
            }
            if (++vUsed == vLength) {
                vLength = vLengths.U16();
                vWhole = float(vInts.I16());
                vUsed = 0;
            }
        }
    }
}

bool pExpandMesh(ByteReader& r, ByteWriter& w, uint32_t forceMatrix, float error1, float error2) {
    MeshStreams m{};
    // Everything below relies on the sizes, runs and indices checked here and does not test the
    // streams again.
    if (!pReadMesh(r, &m)) return false;
    const uint32_t vc = m.vertexCount, ic = m.indexCount;

    Array<float> normals, extra1, extra2, uv;
    normals.GrowCount(3 * vc, true);
    const bool hasExtra1 = m.flags & kMeshExtra1, hasExtra2 = m.flags & kMeshExtra2;
    // A vector that is not near unit length fails the whole mesh.
    if (!MdlDecompNormal(vc, m.normals.Data(), normals.Data())) return false;
    if (hasExtra1) {
        extra1.GrowCount(3 * vc, true);
        if (!MdlDecompNormal(vc, m.extra1.Data(), extra1.Data())) return false;
    }
    if (hasExtra2) {
        extra2.GrowCount(3 * vc, true);
        if (!MdlDecompNormal(vc, m.extra2.Data(), extra2.Data())) return false;
    }
    pDecodeUv(m, &uv);

    ModelFvf fvf = 0;
    uint32_t stride = 0;
    if (!ModelFvfForMesh(1, hasExtra1, hasExtra2, forceMatrix, m.texSets, m.groups, &fvf, &stride))
        return false;
    const GrFvfCode code = ModelFvfToGrFvf(fvf);

    Array<float> positions;
    positions.GrowCount(3 * vc, true);
    ByteReader pr = m.positions;
    for (uint32_t i = 0; i < 3 * vc; ++i) positions[i] = pr.F32();
    Array<uint32_t> groupSizes;
    groupSizes.GrowCount(m.groups, true);
    ByteReader sizes = m.groupSizes;
    for (uint32_t g = 0; g < m.groups; ++g) groupSizes[g] = sizes.U16();
    // Entries past texSets stay null; the others point at 2 * vc floats inside uv.
    const float* sets[MDL_FVF_MAX_TEX_SETS] = {};
    for (uint32_t s = 0; s < m.texSets; ++s) sets[s] = uv.Data() + 2 * s * vc;

    Array<uint8_t> vertices;
    vertices.GrowCount(stride * vc, true);
    // Bytes that ModelVertexBuild does not set reach the output as 0.
    std::memset(vertices.Data(), 0, vertices.Count());
    ModelVertexBuild(vertices.Data(), code, stride, vc, positions.Data(), normals.Data(),
                     hasExtra1 ? extra1.Data() : nullptr, hasExtra2 ? extra2.Data() : nullptr, sets,
                     m.groups, groupSizes.Data());

    Array<uint16_t> indices;
    indices.GrowCount(ic, true);
    ByteReader ir = m.indices;
    for (uint32_t i = 0; i < ic; ++i) indices[i] = ir.U16();
    // A seam record is {u32 vertex; 8 more bytes}.
    Array<uint16_t> seamVertices;
    seamVertices.GrowCount(m.seams, true);
    ByteReader seams = m.seamRecords;
    for (uint32_t i = 0; i < m.seams; ++i) {
        seamVertices[i] = uint16_t(seams.U32());
        seams.Skip(8);
    }

    Array<uint16_t> lod1, lod2;
    uint32_t lod1Count = ic, lod2Count = ic;
    // An error of 0 turns a level off, which is how the two mesh flags suppress their level.
    MdlDecompMeshLod(vc, code, (m.flags & kMeshNoLod1) ? 0.0f : error1,
                     (m.flags & kMeshNoLod2) ? 0.0f : error2, stride, vertices.Data(), ic,
                     indices.Data(), &lod1, &lod2, &lod1Count, &lod2Count, m.seams,
                     seamVertices.Data());

    w.U16(m.material);
    w.U16((m.flags & kMeshFlag1) ? 1 : 0);
    w.U32(ic);
    w.U32(lod1Count);
    w.U32(lod2Count);
    w.U32(vc);
    w.U32(fvf);
    w.U32(m.groups);
    w.U32(m.boneTotal);
    w.U32(m.seams);
    w.Bytes(m.indices.Data(), m.indices.Size());
    // A list is stored only when its count differs from the one before it, so a reader can tell
    // from the three counts which lists follow. Counts 300, 300, 120 mean that level 1 is missing
    // and 120 indices of level 2 come next.
    if (lod1Count != ic)
        for (uint16_t i : lod1) w.U16(i);
    if (lod2Count != lod1Count)
        for (uint16_t i : lod2) w.U16(i);
    w.Bytes(vertices.Data(), vertices.Count());
    ByteReader groupBones = m.groupBones, bones = m.bones;
    // Bone counts and bone numbers grow from one byte to 32 bits each.
    for (uint32_t g = 0; g < m.groups; ++g) w.U32(groupBones.U8());
    for (uint32_t b = 0; b < m.boneTotal; ++b) w.U32(bones.U8());
    w.Bytes(m.seamRecords.Data(), m.seamRecords.Size());
    return true;
}

}  // namespace

// Reads 4 * count bytes without a length, so the caller must have checked them. Vectors before a
// bad one are already in out when 0 is returned.
uint32_t MdlDecompNormal(uint32_t count, const uint8_t* packed, float* out) {
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t a = ByteLoad16(packed + 4 * i), b = ByteLoad16(packed + 4 * i + 2);
        float x = float(a) * 3.0518044e-5f - 1.0f;
        float y = float(b & 0x7FFF) * 6.103702e-5f - 1.0f;
        float s = x * x + y * y;
        // Quantizing can push a valid vector slightly over length 1, so sums up to 1.14 pass and z
        // is then taken as 0. For a = 0 and b = 0, x and y are both -1, the sum is 2 and decoding
        // fails.
        if (!(s < 1.14f)) return 0;
        float z = std::sqrt(1.0f - (s < 1.0f ? s : 1.0f));
        // a = 32768 with b = 0xC000 gives x and y near 0 and z near -1.
        if (b & 0x8000) z = -z;
        out[3 * i] = x;
        out[3 * i + 1] = y;
        out[3 * i + 2] = z;
    }
    return 1;
}

void MdlDecompMeshLod(uint32_t vertexCount, uint32_t grFvf, float error1, float error2,
                      uint32_t stride, const void* vertices, uint32_t indexCount,
                      const uint16_t* indices, Array<uint16_t>* lod1, Array<uint16_t>* lod2,
                      uint32_t* lod1Count, uint32_t* lod2Count, uint32_t seamCount,
                      const uint16_t* seamVertices) {
    *lod1Count = indexCount;
    *lod2Count = indexCount;
    lod1->Clear();
    lod2->Clear();
    // With both levels off the adjacency is not built, and both counts stay at the full count.
    if (error1 == 0.0f && error2 == 0.0f) return;
    MeshAdjacency adjacency;
    MeshBuildAdjacency(stride, vertexCount, vertices, indexCount, indices, 0.1f, &adjacency);
    // A level is worth keeping when it drops at least a tenth of the indices
    // (and its count still fits the engine's 16-bit index range).
    auto usable = [indexCount](uint32_t n) {
        // With 300 indices a level of 280 is dropped and one of 200 is kept.
        return double(n) < 0.9 * double(indexCount) && n < 65535;
    };
    if (error1 != 0.0f) {
        MeshReduceByError(grFvf, vertices, vertexCount, indexCount, indices, seamCount,
                          seamVertices, &adjacency, error1, 100.0f, 100.0f, lod1);
        if (usable(lod1->Count()))
            *lod1Count = lod1->Count();
        else
            lod1->Clear();
    }
    *lod2Count = *lod1Count;
    // Reduced from the full list again, not from level 1. lod2Count already equals lod1Count, so a
    // level that is dropped here reads as the same as the one before.
    if (error2 != 0.0f) {
        MeshReduceByError(grFvf, vertices, vertexCount, indexCount, indices, seamCount,
                          seamVertices, &adjacency, error2, 100.0f, 100.0f, lod2);
        if (usable(lod2->Count()) && lod2->Count() != *lod1Count)
            *lod2Count = lod2->Count();
        else
            lod2->Clear();
    }
}

uint32_t MdlDecompGeometry(const uint8_t* data, const uint8_t* end, Array<uint8_t>* out,
                           uint32_t* modelFlags) {
    *modelFlags = 0;
    const size_t size = data && end > data ? size_t(end - data) : 0;
    // Treated as no geometry: success with nothing appended, not even a header.
    if (size < 5) return 1;
    ByteReader r(data, size);
    // The model flags at 36 are reported even when the header is cut short.
    ByteReader flagsAt = r;
    // Works on a copy, so r still stands at the start for the header.
    flagsAt.Skip(36);
    const uint32_t modelWord = flagsAt.U32();
    if (flagsAt.Ok()) *modelFlags = modelWord;
    ByteReader h = r.Sub(kPackedHeader);
    if (!r.Ok()) return 0;
    // out may already hold data, so header offsets count from here.
    const uint32_t start = out->Count();
    ByteWriter w(out);
    w.Bytes(h.Data(), kPackedHeader);
    w.Zeros(kExpandedHeader - kPackedHeader);
    // Appending can move the array's storage, so the header address is worked out anew for each
    // store; a pointer kept across sections could dangle.
    auto header = [out, start]() { return out->Data() + start; };

    // {u32 version, word; u32 flags at 8; 12 bytes; u8 materials, named;
    //  u16 constants; u8 stages, named stages; u16 references; u32 type
    //  switch; u32 model flags; f32 errors of the two levels}
    h.Skip(8);
    const uint32_t flags = h.U32();
    h.Skip(12);
    const uint32_t materials = h.U8(), named = h.U8(), consts = h.U16();
    const uint32_t stages = h.U8(), namedStages = h.U8(), refs = h.U16();
    const uint32_t typeSwitch = h.U32();
    h.U32();
    const float error1 = h.F32(), error2 = h.F32();

    // From here on the order of the flag tests is the order of the sections in the chunk. Moving
    // one would read another section's bytes.
    if (flags & 0x2) {
        uint32_t n = r.U32();
        if (!r.Ok() || n > 4 || !pCopy(r, w, 28ull * n)) return 0;
        // Byte 48 is the first of the added header bytes; the limit of 4 is far inside its range.
        header()[48] = uint8_t(n);
    }
    if (flags & 0x40) {
        uint32_t n = r.U32();
        if (!r.Ok() || n > 0xFFFF) return 0;
        auto tail = [](const uint8_t* p) {
            // A record with 2 in the first of these words and 3 as the sum of the other three has
            // 14 + 24 = 38 bytes behind its head.
            return uint64_t(ByteLoad32(p + 8)) * 7 +
                   (uint64_t(ByteLoad32(p + 12)) + ByteLoad32(p + 16) + ByteLoad32(p + 20)) * 8;
        };
        if (!pCopyRecords(r, w, n, 24, tail)) return 0;
        ByteStore16(header() + 80, n);
    }
    // Stage materials.
    if (materials >= 255 || stages >= 128 || typeSwitch >= 8) return 0;
    // Two materials and three stages take 16 + 27 = 43 bytes, or 46 with a type switch, which adds
    // a byte per stage.
    if (!pCopy(r, w, 8ull * materials + 9ull * stages + (typeSwitch ? stages : 0))) return 0;
    // Named materials, their stages, constants with their names, references.
    if (named > 254 || consts >= 256 || refs >= 256) return 0;
    {
        const size_t from = r.Pos();
        // Factors come from 8-bit fields or are capped above, so this sum stays small in 32 bits.
        r.Skip(9 * named + namedStages * (typeSwitch ? 4 : 3) + 8 * consts);
        // Names are zero-terminated and of unknown length, so they have to be walked; testing Ok
        // ends the search when the terminator is missing.
        for (uint32_t i = 0; i < consts && r.Ok(); ++i)
            while (r.U8() != 0 && r.Ok()) {
            }
        r.Skip(8 * refs);
        if (!r.Ok()) return 0;
        w.Bytes(data + from, r.Pos() - from);
    }
    if (flags & 0x20) {
        uint32_t packedSize = r.U32(), count = r.U32();
        const uint8_t* records = r.Take(packedSize);
        if (!r.Ok() || count == 0) return 0;
        const uint32_t at = out->Count();
        // Holds the place of the expanded size, unknown until ClothExpand has appended its
        // records.
        w.U32(0);
        w.U32(count);
        if (!ClothExpand(packedSize, count, records, out)) return 0;
        // Subtracts the size and count words themselves: 108 bytes added since at store a size of
        // 100.
        ByteStore32(out->Data() + at, out->Count() - at - 8);
    }
    if (flags & 0x80) {
        uint32_t a = r.U32(), b = r.U32(), c = r.U32();
        // The limit on a comes from its 16-bit header field at 82.
        if (!r.Ok() || a == 0 || b == 0 || c == 0 || a > 0xFFFF) return 0;
        if (!pCopy(r, w, 48ull * a + 24ull * b + 16ull * c)) return 0;
        ByteStore16(header() + 82, a);
    }
    if (flags & 0x8) {
        uint32_t n = r.U32();
        if (!r.Ok() || n > 254) return 0;
        for (uint32_t i = 0; i < n; ++i)
            if (!pExpandMesh(r, w, flags & 1, error1, error2)) return 0;
        ByteStore32(header() + 68, n);
    }
    // Position-only geometry, then the records of flag 0x400 (one more word first).
    for (uint32_t bit : {0x10u, 0x400u}) {
        if (!(flags & bit)) continue;
        // Records of flag 0x400 have a 12-byte head instead of 8, with the two counts moved up by
        // 4.
        const uint32_t lead = bit == 0x400 ? 4 : 0;
        uint32_t n = r.U32();
        if (!r.Ok() || n > 0xFFFF) return 0;
        auto tail = [lead](const uint8_t* p) {
            uint32_t ic = ByteLoad32(p + lead), vc = ByteLoad32(p + lead + 4);
            // Asks for more bytes than a chunk can hold, so Skip refuses and an empty record
            // counts as damage. Otherwise ic = 6 and vc = 4 need 12 + 48 = 60 bytes.
            if (ic == 0 || vc == 0) return uint64_t(UINT64_MAX);
            return uint64_t(2ull * ic + 12ull * vc);
        };
        if (!pCopyRecords(r, w, n, 8 + lead, tail)) return 0;
        ByteStore16(header() + (bit == 0x10 ? 76 : 78), n);
    }
    if (flags & 0x200) {
        uint32_t a = r.U32(), b = r.U32();
        // Both limits keep the counts within the single header bytes at 49 and 50.
        if (!r.Ok() || a < 1 || a > 32 || b < 1 || b > 255) return 0;
        if (!pCopy(r, w, 16ull * a + 84ull * b)) return 0;
        header()[49] = uint8_t(a);
        header()[50] = uint8_t(b);
    }
    if (flags & 0x100) {
        uint32_t n = r.U32();
        if (!r.Ok()) return 0;
        auto tail = [](const uint8_t* p) { return 8ull * ByteLoad32(p); };
        // n has no limit of its own, but a record takes at least 4 bytes, so a false count runs
        // out of data and fails.
        if (!pCopyRecords(r, w, n, 4, tail)) return 0;
        ByteStore32(header() + 72, n);
    }
    if (flags & 0x4) {
        uint32_t blockSize = r.U32(), a = r.U32(), b = r.U32(), c = r.U32();
        // a and b must be nonzero, while c may be 0; the block is copied without a look inside.
        if (!r.Ok() || a == 0 || b == 0 || !pCopy(r, w, blockSize)) return 0;
        ByteStore32(header() + 52, blockSize);
        ByteStore32(header() + 56, a);
        ByteStore32(header() + 60, b);
        ByteStore32(header() + 64, c);
    }
    // The sections must use up the chunk exactly. Leftover bytes mean that a count or flag was
    // wrong, and the geometry fails even though its sections were read.
    return r.AtEnd() ? 1 : 0;
}
