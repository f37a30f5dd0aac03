/*
 * Turns the bytes of a model's geometry record into the tables of a CMdlGeomData, checking counts,
 * sizes and indices on the way. ModelGeometryParse reads the fixed header into a GeomHeader and
 * then runs the section readers over one shared ByteReader, so each reader must consume exactly
 * its own bytes for the next to start in the right place. A reader answers 0 or a load code, and
 * the first code ends the parse with the tables stored so far still in the record. The sections
 * also depend on each other: stage materials are checked against texture names loaded beforehand,
 * and the cloud reader checks and edits the material tables. The translators at the end map file
 * values to the values kept in those tables.
 */
#include "Engine/model/MdlGeom.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/model/MdlFvf.h"
#include "Engine/model/MdlTable.h"

namespace {

// A bone field with all bits set means no bone. It has to be tested before bone + 1 is computed,
// which would wrap to 0.
constexpr uint32_t kNoBone = 0xFFFFFFFFu;
// This bit and the next are tested on translated flags, not on the file's: MdlStageFlagsFromFile
// makes 0x200000 from file bit 4 and 0x800 from file bit 6.
constexpr uint32_t kStageFlagNoTexCheck = 0x200000;
constexpr uint32_t kStageFlagCoordOwn = 0x800;

// The header fields the sections need.
struct GeomHeader {
    // Bit 0x20 announces the cloth section and bit 0x80 the 48-byte records; the other readers go
    // by their counts or sizes.
    uint32_t sectionFlags;
    uint32_t stageMaterialCount;
    uint32_t namedCount;
    uint32_t constCount;
    uint32_t stageCount;
    uint32_t namedStageCount;
    uint32_t refCount;
    // Zero means the file carries no stage type bytes at all, for stage materials and named
    // materials alike; values above 7 are refused.
    uint32_t stageTypeSwitch;
    uint32_t rec28Count;
    uint32_t boundCount;
    uint32_t boundTargetCount;
    // Byte size of the whole cloud section; zero means there is none, and otherwise it must agree
    // with the three counts that follow.
    uint32_t cloudBlockSize;
    uint32_t cloudCount;
    uint32_t attachmentCount;
    uint32_t auxCount;
    uint32_t meshCount;
    uint32_t visSlotCount;
    uint32_t posGeometryCount;
    uint32_t indexedRecordCount;
    uint32_t animRecordCount;
    uint32_t rec48Count;
};

// Keeps boneCount one above the highest bone number used, so bones 0, 4 and 2 give 5. An item
// without a bone still raises the count to at least 1. Bounds and clouds pass flagNone to record
// that such an item exists; meshes do not.
void pUseBone(CMdlGeomData* g, uint32_t bone, bool flagNone) {
    if (bone == kNoBone) {
        if (flagNone) g->flags |= MDL_GEOM_NO_BONE;
        g->boneCount = std::max(g->boneCount, 1u);
    } else {
        g->boneCount = std::max(g->boneCount, bone + 1);
    }
}

// Seconds (f32) to 10-microsecond ticks, truncated toward zero.
uint32_t pSecondsToTicks(uint32_t bits) {
    float s;
    std::memcpy(&s, &bits, 4);
    float t = s * 100000.0f;
    // Converting a float outside the integer range is undefined, so those values become 0. The
    // test is negated on purpose: comparisons with NaN are false, so NaN ends here too.
    if (!(t > -2147483648.0f && t < 4294967296.0f)) return 0;
    // A negative time goes through int32_t because a direct conversion to unsigned is undefined.
    // For example -0.5 s becomes -50000, stored as 0xFFFF3CB0.
    if (t < 0) return static_cast<uint32_t>(static_cast<int32_t>(t));
    return static_cast<uint32_t>(t);
}

// Gives the table reader the byte length of what follows a 24-byte head: four key tracks whose key
// counts stand at 8, 12, 16 and 20. A key takes 7 bytes in the first track and 8 in the others, so
// counts 2, 1, 0, 3 give 14 + 32 = 46. The sum is 64-bit so that large counts cannot wrap to a
// small length.
uint64_t pAnimRecordTail(const uint8_t* head, void*) {
    uint64_t k1 = ByteLoad32(head + 8), k2 = ByteLoad32(head + 12);
    uint64_t k3 = ByteLoad32(head + 16), k4 = ByteLoad32(head + 20);
    return k1 * 7 + (k2 + k3 + k4) * 8;
}

// Replaces the key times of an animated record by ticks.
void pAnimRecordTicks(uint8_t* head) {
    uint32_t counts[4] = {ByteLoad32(head + 8), ByteLoad32(head + 12), ByteLoad32(head + 16),
                          ByteLoad32(head + 20)};
    uint8_t* p = head + 24;
    for (uint32_t a = 0; a < 4; ++a) {
        // Each track holds all its times first and then all its values, so only the leading u32
        // block is rewritten. Three keys in the first track take 21 bytes, which leaves the next
        // track off a 4-byte boundary; hence the byte-wise loads and stores.
        for (uint32_t i = 0; i < counts[a]; ++i)
            ByteStore32(p + 4 * i, pSecondsToTicks(ByteLoad32(p + 4 * i)));
        p += counts[a] * (a == 0 ? 7u : 8u);
    }
}

// Stores the 28-byte records as they are, then the animated records, whose lengths pAnimRecordTail
// computes from their heads. The key times are converted in place, so this must happen exactly
// once per load; a second pass would take ticks for seconds.
uint32_t pReadAnimated(ByteReader& r, CMdlGeomData* g, const GeomHeader& h) {
    if (!MdlBytesCopy(r, uint64_t(h.rec28Count) * 28, &g->rec28)) return MDL_LOAD_RECORDS;
    g->rec28Count = h.rec28Count;
    if (!MdlTableRead(r, h.animRecordCount, 24, pAnimRecordTail, nullptr, &g->animRecords))
        return MDL_LOAD_RECORDS;
    for (uint32_t i = 0; i < g->animRecords.count; ++i) pAnimRecordTicks(g->animRecords.records[i]);
    return 0;
}

// The stage type of a stage: the file's byte through the translator when
// the file has stage types, else 6; a type-5 byte without the texture
// reference's bit 7 gives 6.
uint32_t pStageType(bool hasTypes, uint32_t typeByte, uint32_t texRef) {
    if (!hasTypes) return 6;
    // Only the low five bits choose the type. Bit 32 of the byte is left for the translator, which
    // carries it into the result.
    if ((typeByte & 31) == 5 && !(texRef & 0x80)) return 6;
    return MdlBlitIdFromFile(typeByte);
}

// The file stores the stages as parallel arrays, one field after another, behind the 8-byte
// material records. The result is a single zeroed block: the material records first, then one
// array of n words per stage field. A material owns the next run of stages, in file order.
uint32_t pReadStageMaterials(ByteReader& r, CMdlGeomData* g, const GeomHeader& h) {
    const uint32_t m = h.stageMaterialCount, n = h.stageCount;
    // These limits are tested before the empty exit, so a bad type switch is refused even when
    // there are no stage materials.
    if (m > 254 || n > 127 || h.stageTypeSwitch > 7) return MDL_LOAD_MATERIALS;
    if (m == 0 && n == 0) return 0;
    const bool hasTypes = h.stageTypeSwitch != 0;
    // The order of these reads is the file's layout. None of the pointers may be used before the
    // Ok() check that follows the last of them.
    const uint8_t* mats = r.Take(8 * m);
    ByteReader flags = r.Sub(2 * n);
    const uint8_t* sources = r.Take(n);
    ByteReader animIds = r.Sub(4 * n);
    const uint8_t* ops = r.Take(n);
    const uint8_t* refs = r.Take(n);
    const uint8_t* types = hasTypes ? r.Take(n) : nullptr;
    if (!r.Ok()) return MDL_LOAD_MATERIALS;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < m; ++i) sum += mats[8 * i + 7];
    // The runs must cover the stages exactly: counts 2, 1, 3 need n = 6. This is what keeps the
    // loop over first + count inside the stage arrays below.
    if (sum != n) return MDL_LOAD_MATERIALS;

    // The stage arrays point into this block and live only as long as it does. With m = 2 and n =
    // 5, array a starts at word 2 * MDL_MAT_WORDS + 5 * a.
    auto* block = static_cast<uint32_t*>(ALLOCZERO(4 * (MDL_MAT_WORDS * m + MDL_STAGE_ARRAYS * n)));
    g->materialRecords = block;
    g->materialCount = m;
    g->stageTotal = n;
    for (uint32_t a = 0; a < MDL_STAGE_ARRAYS; ++a)
        g->stageArrays[a] = block + MDL_MAT_WORDS * m + a * n;
    uint32_t** st = g->stageArrays;

    // The flag and animation id readers move on by one entry per pass, so both must be read once
    // for every stage, in order.
    for (uint32_t s = 0; s < n; ++s) {
        uint32_t runFlags = MdlStageFlagsFromFile(flags.U16());
        int32_t source = static_cast<int8_t>(sources[s]);
        uint32_t animId = animIds.U32();
        uint32_t texRef = refs[s];
        // Damaged stages: a source below -3, or a negative source that keeps
        // an animation without owning its coordinates.
        if (source < -3) return MDL_LOAD_MATERIALS;
        // A negative source that does not own its coordinates and has no animation is valid, but
        // it marks the whole record with the same flag that file flag 0x10000 sets.
        if (source < 0 && !(runFlags & kStageFlagCoordOwn)) {
            if (animId != 0) return MDL_LOAD_MATERIALS;
            g->flags |= MDL_GEOM_MODEL_10000;
        }
        // The low seven bits index the texture names and bit 7 is a separate mark that pStageType
        // looks at, so 0x83 means name 3 with the mark set. The names must be in the record before
        // this runs, or every reference without the exempting flag would be refused.
        if ((texRef & 0x7F) >= g->textureNames.count && !(runFlags & kStageFlagNoTexCheck))
            return MDL_LOAD_MATERIALS;
        st[MDL_STAGE_TYPES][s] = pStageType(hasTypes, types ? types[s] : 0, texRef);
        st[MDL_STAGE_FLAGS][s] = runFlags;
        st[MDL_STAGE_COORD_SOURCES][s] = static_cast<uint32_t>(MdlCoordSourceFromFile(source));
        st[MDL_STAGE_TEX_ANIM_IDS][s] = animId;
        st[MDL_STAGE_TEX_OPS][s] = MdlTexOpFromFile(ops[s]);
        st[MDL_STAGE_TEX_REFS][s] = texRef;
    }
    uint32_t first = 0;
    ByteReader recs(mats, 8 * size_t(m));
    for (uint32_t i = 0; i < m; ++i) {
        // {u8 blend, u8 sort order, u32 word, u8 material byte, u8 stage count}
        const uint32_t blend = recs.U8(), sort = recs.U8(), word = recs.U32();
        const uint32_t materialByte = recs.U8(), count = recs.U8();
        if (materialByte == 8) return MDL_LOAD_MATERIALS;
        uint32_t* out = block + MDL_MAT_WORDS * i;
        // This call overwrites both words, so the bits ORed into the aux word further down have to
        // come after it.
        MdlBlendFromFile(blend, &out[MDL_MAT_BLEND_FLAGS], &out[MDL_MAT_BLEND_AUX]);
        out[MDL_MAT_STAGE_COUNT] = count;
        out[MDL_MAT_SORT_ORDER] = MdlSortOrderFromFile(sort & 127);
        out[MDL_MAT_WORD] = word;
        out[MDL_MAT_ZERO] = 0;
        out[MDL_MAT_BYTE] = materialByte;
        // One stage with flag 0x20 or 0x40 is enough to set aux bit 1 for its material. The flags
        // are read from the translated array, which is why the stages are handled before the
        // materials.
        uint32_t ored = 0;
        for (uint32_t s = first; s < first + count; ++s) ored |= st[MDL_STAGE_FLAGS][s];
        if (ored & 0x60) out[MDL_MAT_BLEND_AUX] |= 1;
        first += count;
    }
    return 0;
}

// Reads the named materials with their stages, constants and references, again stored as parallel
// arrays. A material keeps its constants as a half-open range into the shared constant table, and
// its stages and references as counts.
uint32_t pReadNamedMaterials(ByteReader& r, CMdlGeomData* g, const GeomHeader& h) {
    const uint32_t m = h.namedCount, n = h.namedStageCount, c = h.constCount, q = h.refCount;
    const bool hasTypes = h.stageTypeSwitch != 0;
    const uint8_t* mats = r.Take(9 * m);
    ByteReader flags = r.Sub(2 * n);
    const uint8_t* refs = r.Take(n);
    const uint8_t* types = hasTypes ? r.Take(n) : nullptr;
    ByteReader constA = r.Sub(4 * c);
    ByteReader constB = r.Sub(4 * c);
    if (!r.Ok()) return MDL_LOAD_MATERIALS;
    // The constant names: c NUL-terminated 8-bit strings.
    size_t namesStart = r.Pos();
    // The name block has no stored size, so it is walked once to measure it and to prove that c
    // terminators exist. The reader's state also ends the inner loop, or a missing NUL would keep
    // it running at the end of the data.
    for (uint32_t i = 0; i < c; ++i) {
        uint8_t ch;
        do {
            ch = r.U8();
        } while (ch != 0 && r.Ok());
        if (!r.Ok()) return MDL_LOAD_MATERIALS;
    }
    size_t namesSize = r.Pos() - namesStart;
    ByteReader refA = r.Sub(4 * q);
    ByteReader refIds = r.Sub(4 * q);
    if (!r.Ok()) return MDL_LOAD_MATERIALS;

    uint32_t stageSum = 0, constSum = 0;
    for (uint32_t i = 0; i < m; ++i) {
        stageSum += mats[9 * i + 6];
        constSum += mats[9 * i + 7];
    }
    // With exact sums the constant ranges split the table without gaps: counts 2, 0, 3 give [0,2),
    // [2,2) and [2,5).
    if (stageSum != n || constSum != c) return MDL_LOAD_MATERIALS;

    if (m) {
        g->named = static_cast<MdlNamedMaterial*>(ALLOCZERO(sizeof(MdlNamedMaterial) * m));
        g->namedCount = m;
    }
    uint32_t firstConst = 0;
    ByteReader recs(mats, 9 * size_t(m));
    for (uint32_t i = 0; i < m; ++i) {
        // {u8 blend, u8 name, u32 word, u8 stages, u8 constants, u8 references}
        MdlNamedMaterial& out = g->named[i];
        MdlBlendFromFile(recs.U8(), &out.blendFlags, &out.blendAux);
        // Every named material carries aux bit 1, whereas a stage material gets it only from its
        // stage flags.
        out.blendAux |= 1;
        out.nameIndex = recs.U8();
        out.materialWord = recs.U32();
        out.stageCount = recs.U8();
        out.zero = 0;
        out.firstConstant = firstConst;
        firstConst += recs.U8();
        out.endConstant = firstConst;
        out.referenceCount = recs.U8();
    }
    if (n) {
        g->namedStages = static_cast<MdlNamedStage*>(ALLOCZERO(sizeof(MdlNamedStage) * n));
        g->namedStageCount = n;
    }
    for (uint32_t s = 0; s < n; ++s) {
        MdlNamedStage& out = g->namedStages[s];
        out.flags = MdlStageFlagsFromFile(flags.U16());
        out.texRef = refs[s];
        out.stageType = pStageType(hasTypes, types ? types[s] : 0, refs[s]);
    }
    if (c) {
        // The names are copied as one block and each constant's name points into it, so the block
        // must outlive the constants.
        g->constNames = static_cast<char*>(ALLOC(namesSize));
        std::memcpy(g->constNames, r.Data() + namesStart, namesSize);
        g->constants = static_cast<MdlConstRecord*>(ALLOCZERO(sizeof(MdlConstRecord) * c));
        g->constCount = c;
        const char* name = g->constNames;
        for (uint32_t i = 0; i < c; ++i) {
            MdlConstRecord& out = g->constants[i];
            out.a = constA.U32();
            out.b = constB.U32();
            out.zero = 0;
            out.constId = GrMatConstGetId(name);
            out.name = name;
            // Steps over the name and its NUL. The walk above counted c terminators, so this stays
            // inside the copied block.
            name += std::strlen(name) + 1;
        }
    }
    if (q) {
        g->refRecords = static_cast<MdlRefRecord*>(ALLOCZERO(sizeof(MdlRefRecord) * q));
        g->refRecordCount = q;
    }
    for (uint32_t i = 0; i < q; ++i) {
        MdlRefRecord& out = g->refRecords[i];
        out.a = refA.U32();
        out.zero = 0;
        out.texAnimId = refIds.U32();
        // A reference without a texture animation sets the same flag as file flag 0x8000.
        if (out.texAnimId == 0) g->flags |= MDL_GEOM_MODEL_8000;
    }
    return 0;
}

// Without section flag 0x20 nothing is consumed, not even the size word.
uint32_t pReadCloth(ByteReader& r, CMdlGeomData* g, const GeomHeader& h) {
    if (!(h.sectionFlags & 0x20)) return 0;
    // The section's byte size, which the parser steps over.
    ByteReader size = r;
    const uint32_t clothSize = size.U32();
    if (!size.Ok() || !MdlClothParse(&r, &g->cloths)) return MDL_LOAD_CLOTH;
    g->clothSize = clothSize;
    if (g->cloths.Count()) g->flags |= MDL_GEOM_EFFECTS;
    return 0;
}

// Stores the records and their items in one block in file order: all 48-byte heads, then all
// 24-byte items, then all 16-byte items. The items of a record are found by adding up the counts
// of the records before it.
uint32_t pReadRecords48(ByteReader& r, CMdlGeomData* g, const GeomHeader& h) {
    if (!(h.sectionFlags & 0x80)) return 0;
    const uint32_t n = h.rec48Count;
    ByteReader heads = r.Sub(48ull * n);
    if (!r.Ok()) return MDL_LOAD_RECORDS48;
    const uint8_t* recs = heads.Data();
    // Each record ends in the counts of its 24- and 16-byte items.
    uint64_t sum24 = 0, sum16 = 0;
    for (uint32_t i = 0; i < n; ++i) {
        heads.Skip(40);
        sum24 += heads.U32();
        sum16 += heads.U32();
    }
    // A section that is announced must hold at least one item of each kind, which also refuses a
    // record count of zero.
    if (sum24 == 0 || sum16 == 0) return MDL_LOAD_RECORDS48;
    // Two records with 3 and 1 items of 24 bytes and 2 and 4 items of 16 bytes take 96 + 96 + 96 =
    // 288 bytes.
    uint64_t size = 48ull * n + 24 * sum24 + 16 * sum16;
    const uint8_t* items = r.Take(size - 48ull * n);
    if (!r.Ok()) return MDL_LOAD_RECORDS48;
    auto* block = static_cast<uint8_t*>(ALLOC(size));
    std::memcpy(block, recs, 48 * n);
    std::memcpy(block + 48 * n, items, static_cast<size_t>(size - 48ull * n));
    g->rec48 = block;
    g->rec48Count = n;
    g->rec48Sum24 = static_cast<uint32_t>(sum24);
    g->rec48Items24 = block + 48 * n;
    g->rec48Sum16 = static_cast<uint32_t>(sum16);
    g->rec48Items16 = g->rec48Items24 + 24 * sum24;
    g->flags |= MDL_GEOM_NO_BONE | MDL_GEOM_EFFECTS;
    return 0;
}

// One mesh's layout, found by the first pass.
struct MeshLayout {
    // Position in the reader's data, not a pointer, so that the second pass can open a new reader
    // at the mesh's head.
    size_t headAt;
    uint32_t lod1Extra, lod2Extra;  // 1 when the level has its own list
    uint32_t vertexSize;
};

// Takes its reader by value, so the caller's position does not move. The limit itself is refused:
// with 4 vertices the indices 0 to 3 pass.
bool pIndicesBelow(ByteReader indices, uint32_t limit) {
    while (indices.Left() >= 2)
        if (indices.U16() >= limit) return false;
    return indices.Ok();
}

// Copies count little-endian u16 indices and returns the largest (0 for
// none). On a little-endian machine the bytes are the values: one block copy,
// then a scan the compiler vectorises.
uint32_t pCopyIndices(uint16_t* __restrict out, const uint8_t* __restrict src, uint32_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, src, 2 * size_t(count));
    } else {
        for (uint32_t k = 0; k < count; ++k) out[k] = ByteLoad16(src + 2 * k);
    }
    uint16_t largest = 0;
    for (uint32_t k = 0; k < count; ++k) largest = out[k] > largest ? out[k] : largest;
    return largest;
}

// Works in two passes. The first checks every mesh and adds up the bytes its arrays need; the
// second fills a single block with the heads followed by each mesh's arrays. The arrays are
// therefore not separate allocations and go with the block.
uint32_t pReadMeshes(ByteReader& r, CMdlGeomData* g, const GeomHeader& h) {
    const uint32_t n = h.meshCount;
    // The limit is also the size of the layouts array on the stack, so the two must change
    // together.
    if (n > 254) return MDL_LOAD_MESHES;
    if (n == 0) return 0;
    MeshLayout layouts[254];
    uint64_t arrayBytes = 0;
    for (uint32_t i = 0; i < n; ++i) {
        MeshLayout& L = layouts[i];
        L.headAt = r.Pos();
        ByteReader head = r.Sub(36);
        head.Skip(4);
        uint32_t ic = head.U32(), ic1 = head.U32(), ic2 = head.U32();
        uint32_t vc = head.U32(), fvf = head.U32();
        uint32_t groups = head.U32(), boneTotal = head.U32();
        uint32_t seams = head.U32();
        if (!head.Ok()) return MDL_LOAD_MESHES;
        if (ic == 0 || vc == 0 || groups == 0 || boneTotal == 0) return MDL_LOAD_MESHES;
        GrFvfCode code = ModelFvfToGrFvf(fvf);
        if (!(code & GR_FVF_POSITION)) return MDL_LOAD_MESHES;
        L.vertexSize = GrFvfGetStride(code);
        // A level with the same index count as the level before it has no list of its own in the
        // file. Counts 300, 300, 120 store two lists, and level 1 shares level 0's; counts 300,
        // 120, 120 also store two, and level 2 shares level 1's.
        L.lod1Extra = ic1 != ic;
        L.lod2Extra = ic2 != ic1;
        // The indices of the three levels (checked against the vertex count
        // when they are copied).
        r.Take(2ull * ic);
        if (L.lod1Extra) r.Take(2ull * ic1);
        if (L.lod2Extra) r.Take(2ull * ic2);
        if (!r.Ok()) return MDL_LOAD_MESHES;
        ByteReader verts = r.Sub(uint64_t(vc) * L.vertexSize);
        ByteReader sizes = r.Sub(4ull * groups);
        ByteReader bones = r.Sub(4ull * boneTotal);
        if (!r.Skip(12ull * seams)) return MDL_LOAD_MESHES;
        // The groups' bone counts cover the bone list exactly, and every
        // vertex's matrix index names a group.
        uint64_t sum = 0;
        for (uint32_t k = 0; k < groups; ++k) sum += sizes.U32();
        // The sum is 64-bit, so huge group sizes cannot wrap round to the expected total.
        if (sum != boneTotal) return MDL_LOAD_MESHES;
        // Bone numbers stay within what the engine's bone palettes can name.
        for (uint32_t k = 0; k < boneTotal; ++k)
            if (bones.U32() > kGrGeosetMaxBone) return MDL_LOAD_MESHES;
        if (code & GR_FVF_MATRIX_INDEX) {
            uint32_t at = ModelFvfComponentOffset(code, GR_FVF_MATRIX_INDEX);
            for (uint32_t v = 0; v < vc; ++v) {
                ByteReader vertex = verts.Sub(L.vertexSize);
                vertex.Skip(at);
                if (vertex.U32() >= groups) return MDL_LOAD_MESHES;
            }
        }
        // These three lines must mirror the layout the second pass writes: indices, padding to 4
        // bytes, vertices, group sizes, bones, seams. Nine indices take 18 bytes and are padded to
        // 20. An array added to one pass and not to the other would overrun the block or shift
        // what follows.
        arrayBytes += 2ull * (ic + (L.lod1Extra ? ic1 : 0) + (L.lod2Extra ? ic2 : 0));
        arrayBytes = (arrayBytes + 3) & ~3ull;
        arrayBytes += uint64_t(vc) * L.vertexSize + 4ull * (groups + boneTotal) + 12ull * seams;
    }
    size_t headsSize = sizeof(ModelMesh) * n;
    // Every array byte is written below; only the heads start zeroed.
    auto* block = static_cast<uint8_t*>(ALLOC(headsSize + arrayBytes + 8));
    std::memset(block, 0, headsSize);
    // The record holds the block from here on, so a return from the second pass does not lose it.
    g->meshes = reinterpret_cast<ModelMesh*>(block);
    g->meshCount = n;
    uint8_t* at = block + headsSize;
    for (uint32_t i = 0; i < n; ++i) {
        const MeshLayout& L = layouts[i];
        // A separate reader goes back to the mesh's head; r already stands behind the last mesh
        // and must stay there for the next section.
        ByteReader m(r.Data() + L.headAt, r.Pos() - L.headAt);
        ModelMesh& out = g->meshes[i];
        out.material = m.U16();
        out.meshFlag = m.U16();
        out.indexCount = m.U32();
        out.lod1IndexCount = m.U32();
        out.lod2IndexCount = m.U32();
        out.vertexCount = m.U32();
        out.fvf = ModelFvfToGrFvf(m.U32());
        out.groupCount = m.U32();
        out.groupBoneTotal = m.U32();
        out.seamCount = m.U32();
        out.vertexSize = L.vertexSize;
        // The first pass checked the sizes: take each array whole. Every
        // index of the three levels must name a vertex of the mesh.
        uint32_t largest = 0;
        // Each call moves both the file position and the write position, so the levels must be
        // read in the order 0, 1, 2, and only when they have their own list.
        auto readIndices = [&](uint32_t count) {
            auto* p = reinterpret_cast<uint16_t*>(at);
            largest = std::max(largest, pCopyIndices(p, m.Take(2 * size_t(count)), count));
            at += 2 * count;
            return p;
        };
        out.indices = readIndices(out.indexCount);
        out.lod1Indices = L.lod1Extra ? readIndices(out.lod1IndexCount) : out.indices;
        out.lod2Indices = L.lod2Extra ? readIndices(out.lod2IndexCount) : out.lod1Indices;
        // One test covers all three levels, since a shared list has already been counted. With 24
        // vertices a largest index of 23 passes and 24 is refused.
        if (largest >= out.vertexCount) return MDL_LOAD_MESHES;
        // Matches the rounding of the first pass, so that the vertices and the u32 arrays start on
        // a 4-byte boundary.
        at = block + ((at - block + 3) & ~size_t(3));
        out.vertices = at;
        m.Bytes(at, size_t(out.vertexCount) * L.vertexSize);
        at += size_t(out.vertexCount) * L.vertexSize;
        out.groupSizes = reinterpret_cast<uint32_t*>(at);
        for (uint32_t k = 0; k < out.groupCount; ++k) out.groupSizes[k] = m.U32();
        at += 4 * out.groupCount;
        out.bones = reinterpret_cast<uint32_t*>(at);
        for (uint32_t k = 0; k < out.groupBoneTotal; ++k) {
            out.bones[k] = m.U32();
            pUseBone(g, out.bones[k], false);
        }
        at += 4 * out.groupBoneTotal;
        out.seams = reinterpret_cast<ModelSeam*>(at);
        for (uint32_t k = 0; k < out.seamCount; ++k) {
            out.seams[k].vertex = m.U32();
            out.seams[k].key0 = m.U32();
            out.seams[k].key1 = m.U32();
        }
        at += 12 * out.seamCount;
    }
    return 0;
}

// Reads geometry made only of indices and positions, with the same measure-then-fill scheme as the
// meshes. Empty index or vertex lists are refused.
uint32_t pReadPosGeometry(ByteReader& r, CMdlGeomData* g, const GeomHeader& h) {
    const uint32_t n = h.posGeometryCount;
    if (n == 0) return 0;
    size_t start = r.Pos();
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t ic = r.U32(), vc = r.U32();
        if (!r.Ok() || ic == 0 || vc == 0) return MDL_LOAD_MESHES;
        ByteReader ix = r.Sub(2ull * ic);
        if (!r.Skip(12ull * vc) || !pIndicesBelow(ix, vc)) return MDL_LOAD_MESHES;
        // The index list is padded to 4 bytes so that the floats behind it are aligned: 3 indices
        // take 6 bytes and count as 8. The fill loop steps by the same rounding.
        bytes += ((2ull * ic + 3) & ~3ull) + 12ull * vc;
    }
    size_t headsSize = sizeof(MdlPosGeometry) * n;
    auto* block = static_cast<uint8_t*>(ALLOCZERO(headsSize + bytes));
    g->posGeometry = reinterpret_cast<MdlPosGeometry*>(block);
    g->posGeometryCount = n;
    uint8_t* at = block + headsSize;
    ByteReader m(r.Data() + start, r.Pos() - start);
    for (uint32_t i = 0; i < n; ++i) {
        MdlPosGeometry& out = g->posGeometry[i];
        out.indexCount = m.U32();
        out.vertexCount = m.U32();
        out.indices = reinterpret_cast<uint16_t*>(at);
        for (uint32_t k = 0; k < out.indexCount; ++k) out.indices[k] = m.U16();
        at += (2 * out.indexCount + 3) & ~3u;
        out.positions = reinterpret_cast<float*>(at);
        for (uint32_t k = 0; k < 3 * out.vertexCount; ++k) out.positions[k] = m.F32();
        at += 12 * out.vertexCount;
        // The graphics object is created from the copied arrays, so both must be filled before
        // this call.
        out.geoset = GrGeosetCreate(out.vertexCount, GR_FVF_POSITION, out.positions, out.indexCount,
                                    out.indices, 0);
    }
    return 0;
}

// The records that expansion writes for section flag 0x400 ({u32; u32 index
// count; u32 vertex count; indices; positions}): nothing here uses them, so
// they are stepped over by their sizes.
uint32_t pSkipIndexedRecords(ByteReader& r, CMdlGeomData*, const GeomHeader& h) {
    for (uint32_t i = 0; i < h.indexedRecordCount; ++i) {
        r.U32();
        uint64_t ic = r.U32(), vc = r.U32();
        // The sizes are 64-bit, so large counts cannot wrap into a short skip. Six indices and
        // four vertices step over 12 + 48 = 60 bytes.
        uint64_t n = 2 * ic + 12 * vc;
        if (!r.Ok() || ic == 0 || vc == 0 || !r.Skip(n)) return MDL_LOAD_MESHES;
    }
    return 0;
}

// Copies the 16-byte bounds and the 84-byte targets as one block, with boundTargets pointing at
// the part behind the bounds.
uint32_t pReadBounds(ByteReader& r, CMdlGeomData* g, const GeomHeader& h) {
    uint64_t size = 16ull * h.boundCount + 84ull * h.boundTargetCount;
    if (!MdlBytesCopy(r, size, &g->bounds)) return MDL_LOAD_BOUNDS;
    g->boundCount = h.boundCount;
    g->boundTargetCount = h.boundTargetCount;
    // Without a block the target pointer stays null too, rather than becoming an offset from null.
    g->boundTargets = g->bounds ? g->bounds + 16 * h.boundCount : nullptr;
    for (uint32_t i = 0; i < h.boundCount; ++i) {
        uint32_t bone = ByteLoad32(g->bounds + 16 * i + 8);
        // The no-bone value lies far above the limit and has to be let through before the range
        // test.
        if (bone != kNoBone && bone > kGrGeosetMaxBone) return MDL_LOAD_BOUNDS;
        pUseBone(g, bone, true);
    }
    return 0;
}

// Counts the entries of all slots first, then places the slots and their entries in one block.
uint32_t pReadVisibility(ByteReader& r, CMdlGeomData* g, const GeomHeader& h) {
    const uint32_t n = h.visSlotCount;
    if (n == 0) return 0;
    size_t start = r.Pos();
    uint64_t entries = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t m = r.U32();
        if (!r.Take(8ull * m)) return MDL_LOAD_VISIBILITY;
        entries += m;
    }
    auto* block = static_cast<uint8_t*>(ALLOCZERO(sizeof(MdlVisSlot) * n + 8 * entries));
    g->visSlots = reinterpret_cast<MdlVisSlot*>(block);
    g->visSlotCount = n;
    auto* e = reinterpret_cast<VisEntry*>(block + sizeof(MdlVisSlot) * n);
    ByteReader m(r.Data() + start, r.Pos() - start);
    for (uint32_t i = 0; i < n; ++i) {
        MdlVisSlot& slot = g->visSlots[i];
        slot.count = m.U32();
        slot.entries = e;
        // The entry pointer runs on across the slots, so counts 2, 0, 1 give starts at entries 0,
        // 2 and 2. An empty slot has the same start as the one after it, so its count must be
        // consulted first.
        for (uint32_t k = 0; k < slot.count; ++k, ++e) {
            e->kind = m.U32();
            e->index = m.U32();
        }
    }
    return 0;
}

// Reads the cloud section, gives every attachment an owner, sorts the attachments by a key byte
// and adjusts the materials that clouds use. It must run after both material readers, because
// cloud materials are numbered across their two tables.
uint32_t pReadClouds(ByteReader& r, CMdlGeomData* g, const GeomHeader& h) {
    const uint32_t size = h.cloudBlockSize;
    if (size == 0) return 0;
    const uint32_t c = h.cloudCount, a = h.attachmentCount, x = h.auxCount;
    if (c == 0 || a == 0) return MDL_LOAD_CLOUDS;
    uint64_t expected = 88ull * c + 80ull * a + 24ull * x;
    // One cloud with two attachments and no aux records needs exactly 88 + 160 = 248 bytes. An
    // exact match means that every array taken below lies within the section.
    if (expected != size) return MDL_LOAD_CLOUDS;
    ByteReader all = r.Sub(size);
    if (!r.Ok()) return MDL_LOAD_CLOUDS;
    const uint8_t* src = all.Data();
    ByteReader clouds = all.Sub(88ull * c), attachments = all.Sub(80ull * a);
    all.Skip(20ull * x);
    ByteReader obstacles = all.Sub(4ull * x);
    // Of each cloud: bone at 4, material at 8 and attachment count at 80.
    struct CloudHead {
        uint32_t bone, material, attachments;
    };
    std::vector<CloudHead> heads(c);
    uint64_t claimed = 0;
    for (CloudHead& head : heads) {
        ByteReader rec = clouds.Sub(88);
        rec.Skip(4);
        head.bone = rec.U32();
        head.material = rec.U32();
        rec.Skip(68);
        head.attachments = rec.U32();
        claimed += head.attachments;
    }
    // Owners by the clouds' attachment counts, which must not claim more
    // records than there are.
    if (claimed > a) return MDL_LOAD_CLOUDS;
    // Cloud materials name an existing stage or named material, and bones
    // stay within what the engine's bone palettes can name.
    for (const CloudHead& head : heads) {
        // Numbers below materialCount name stage materials and the rest name the named ones. With
        // 3 and 2 of them, 0 to 2 and 3 to 4 are valid and 5 is refused. Subtracting after the
        // first test avoids an addition that could overflow.
        if (head.material >= g->materialCount && head.material - g->materialCount >= g->namedCount)
            return MDL_LOAD_CLOUDS;
        if (head.bone != kNoBone && head.bone > kGrGeosetMaxBone) return MDL_LOAD_CLOUDS;
    }

    // The block keeps the file's layout in its first size bytes and adds two bytes per attachment
    // behind it, for owner and number. The attachments are not copied here, as they are written
    // later in sorted order.
    auto* block = static_cast<uint8_t*>(ALLOC(uint64_t(size) + 2ull * a));
    std::memcpy(block, src, 88 * c);
    g->clouds = block;
    g->attachments = block + 88 * c;
    g->attachmentOwners = block + size;
    g->attachmentNumbers = g->attachmentOwners + a;
    g->aux16 = g->attachments + 80 * a;
    g->aux4 = g->aux16 + 16 * x;
    g->obstacleTypes = reinterpret_cast<uint32_t*>(g->aux4 + 4 * x);
    std::memcpy(g->aux16, src + 88 * c + 80 * a, 20 * x);
    for (uint32_t i = 0; i < x; ++i) g->obstacleTypes[i] = MdlObstacleTypeFromFile(obstacles.U32());

    struct Item {
        uint32_t index;
        uint32_t owner;
        uint32_t key;
    };
    Item* items = static_cast<Item*>(ALLOC(sizeof(Item) * a));
    // Owners follow from file order: each cloud takes as many attachments as it counts, and clouds
    // without any are passed over. Counts 2, 0, 1 with four attachments give owners 0, 0, 2 and
    // 0xFF, the last belonging to nobody. This must happen before the sort destroys the file
    // order.
    uint32_t owner = 0, left = c ? heads[0].attachments : 0;
    for (uint32_t i = 0; i < a; ++i) {
        while (owner < c && left == 0) {
            ++owner;
            left = owner < c ? heads[owner].attachments : 0;
        }
        // The sort key is byte 16 of the attachment.
        ByteReader rec = attachments.Sub(80);
        rec.Skip(16);
        items[i] = {i, owner < c ? owner : 0xFFu, rec.U8()};
        if (left) --left;
    }
    // The sort must be stable so that attachments with equal keys keep their file order, and with
    // it their numbering.
    std::stable_sort(items, items + a,
                     [](const Item& x1, const Item& x2) { return x1.key < x2.key; });
    // One counter per cloud and a last one shared by the attachments without an owner.
    uint32_t* seen = static_cast<uint32_t*>(ALLOCZERO(4 * (c + 1)));
    for (uint32_t i = 0; i < a; ++i) {
        std::memcpy(g->attachments + 80 * i, src + 88 * c + 80 * items[i].index, 80);
        uint32_t o = items[i].owner;
        g->attachmentOwners[i] = static_cast<uint8_t>(o);
        // The number is the place among the owner's attachments after sorting. If a cloud's two
        // attachments have keys 5 and 1 in the file, the second one gets number 0.
        g->attachmentNumbers[i] = static_cast<uint8_t>(seen[o < c ? o : c]++);
    }
    MemFree(seen);
    MemFree(items);
    g->cloudBlockSize = size;
    g->cloudCount = c;
    g->attachmentCount = a;
    g->auxCount = x;

    for (uint32_t i = 0; i < c; ++i) {
        pUseBone(g, ByteLoad32(g->clouds + 88 * i + 4), true);
        uint32_t mat = ByteLoad32(g->clouds + 88 * i + 8);
        if (mat >= g->materialCount) {
            g->named[mat - g->materialCount].blendAux |= 8;
        } else {
            uint32_t* rec = g->materialRecords + MDL_MAT_WORDS * mat;
            // Aux bit 8 is also what file blend bit 0x20 gives, so a material used by a cloud
            // looks the same as one that asked for it.
            rec[MDL_MAT_BLEND_AUX] |= 8;
            // Only the orders 0 and 11 are moved to 15; any other order from the file is kept.
            if (rec[MDL_MAT_SORT_ORDER] == 0 || rec[MDL_MAT_SORT_ORDER] == 11)
                rec[MDL_MAT_SORT_ORDER] = 15;
        }
    }
    g->flags |= MDL_GEOM_EFFECTS;
    return 0;
}

}  // namespace

uint32_t ModelGeometryParse(CMdlGeomData* g, const uint8_t* data, const uint8_t* end) {
    // No data is not an error: the parse answers success and leaves the record untouched.
    if (!data || data >= end) return 0;
    size_t size = static_cast<size_t>(end - data);
    if (size < 4) return MDL_LOAD_VERSION;
    ByteReader r(data, size);
    // The whole header is known to be present after this test, so the field reads below are not
    // checked one by one.
    if (size < MDL_GEOM_HEADER_SIZE) return MDL_LOAD_HEADER;
    GeomHeader h{};
    // From here the order and width of the reads are the header's layout. Values nobody needs are
    // still read, because leaving one out would shift every field after it.
    r.U32();  // version, checked by the caller
    r.U32();
    h.sectionFlags = r.U32();
    g->sectionFlags = h.sectionFlags;
    g->modelSignature = r.U32();
    g->visSignature = r.U32();
    r.U32();
    h.stageMaterialCount = r.U8();
    h.namedCount = r.U8();
    h.constCount = r.U16();
    h.stageCount = r.U8();
    h.namedStageCount = r.U8();
    h.refCount = r.U16();
    h.stageTypeSwitch = r.U32();
    g->fileFlags = r.U32();
    g->lodError1 = r.F32();
    g->lodError2 = r.F32();
    h.rec28Count = r.U8();
    h.boundCount = r.U8();
    h.boundTargetCount = r.U8();
    r.U8();
    h.cloudBlockSize = r.U32();
    h.cloudCount = r.U32();
    h.attachmentCount = r.U32();
    h.auxCount = r.U32();
    h.meshCount = r.U32();
    h.visSlotCount = r.U32();
    h.posGeometryCount = r.U16();
    h.indexedRecordCount = r.U16();
    h.animRecordCount = r.U16();
    h.rec48Count = r.U16();

    // These only add flags; the sections may set the first two as well, from their own stages and
    // references.
    if (g->fileFlags & 0x8000) g->flags |= MDL_GEOM_MODEL_8000;
    if (g->fileFlags & 0x10000) g->flags |= MDL_GEOM_MODEL_10000;
    if (g->fileFlags & 0x1000) g->flags |= MDL_GEOM_MODEL_1000;

    using Step = uint32_t (*)(ByteReader&, CMdlGeomData*, const GeomHeader&);
    // The table is in file order and so cannot be rearranged. Clouds come last, after the
    // materials they refer to.
    static const Step kSteps[] = {pReadAnimated,    pReadStageMaterials, pReadNamedMaterials,
                                  pReadCloth,       pReadRecords48,      pReadMeshes,
                                  pReadPosGeometry, pSkipIndexedRecords, pReadBounds,
                                  pReadVisibility,  pReadClouds};
    for (Step step : kSteps) {
        if (uint32_t code = step(r, g, h)) return code;
    }
    // Leftover bytes mean that the sections and the header's counts disagree, so the load fails
    // even though every reader succeeded.
    return r.AtEnd() ? 0 : MDL_LOAD_NOT_CONSUMED;
}

// ---- Translators ---------------------------------------------------------------------

uint32_t MdlStageFlagsFromFile(uint32_t f) {
    // Entry b is the flag that file bit b turns into. File value 0x5 sets bits 0 and 2 and gives
    // 0x1 | 0x8 = 0x9, which passes the rules below unchanged.
    static const uint32_t kBits[17] = {0x1,   0x2,    0x8,    0x20,    0x200000, 0x40000,
                                       0x800, 0x80,   0x100,  0x200,   0x400,    0x10,
                                       0x40,  0x4000, 0x8000, 0x20000, 0x80000};
    uint32_t r = 0;
    for (uint32_t b = 0; b < 17; ++b) {
        if (f & (1u << b)) r |= kBits[b];
    }
    // Flags that exclude each other cancel out, so 0x1 with 0x2 leaves neither, and likewise 0x8
    // with 0x20. This has to come before the tests that ask which group is still present.
    if ((r & 0x3) == 0x3) r &= ~0x3u;
    if ((r & 0x28) == 0x28) r &= ~0x28u;
    if (r & 0x3) {
        if ((r & 0x50) == 0x50) r &= ~0x50u;
    } else {
        // The flags in 0x78 mean nothing without one of 0x1 and 0x2, so they are dropped together.
        r &= ~0x78u;
    }
    // The reverse rule comes last because the steps above may have emptied the 0x78 group. File
    // value 0x1801 gives 0x1, 0x10 and 0x40; the last two cancel and then 0x1 goes as well,
    // leaving 0.
    if (!(r & 0x78)) r &= ~0x3u;
    return r;
}

uint32_t MdlTexOpFromFile(uint32_t op) {
    // Indexed by the file's operation, so 4 gives 7 and 12 gives 6; values from 13 up become 0.
    static const uint8_t kOps[13] = {0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6};
    return op < 13 ? kOps[op] : 0;
}

// Sources keep their value, negative ones included; the stage reader stores -1 as 0xFFFFFFFF.
int32_t MdlCoordSourceFromFile(int32_t source) { return source; }

// The low five bits go through the table and bit 32 is carried over: 0x21 gives 0 | 32 = 32. Types
// 0 and 7 to 31 give 6, but 7 to 31 lose bit 32 on the way.
uint32_t MdlBlitIdFromFile(uint32_t stageType) {
    static const uint8_t kTypes[7] = {6, 0, 1, 2, 3, 4, 5};
    uint32_t v = stageType & 31;
    if (v >= 7) return 6;
    return kTypes[v] | (stageType & 32);
}

void MdlBlendFromFile(uint32_t b, uint32_t* flags, uint32_t* aux) {
    uint32_t f = 0, a = 0;
    if (b & 0x1) f |= 0x80;
    if (b & 0x2) f |= 0x20000;
    if (b & 0x4) f |= 0x80000;
    if (b & 0x8) f |= 0x40;
    // Bits 1 and 2 together add a flag on top of their own two, so 0x6 gives flags 0xE0000 and aux
    // 2.
    if ((b & 0x6) == 0x6) f |= 0x40000;
    if (b & 0x2) a |= 2;
    if (b & 0x10) a |= 4;
    if (b & 0x20) a |= 8;
    *flags = f;
    *aux = a;
}

uint32_t MdlSortOrderFromFile(uint32_t sort) {
    // Several file values share an order: 5 to 7 give 5, and 8 and 9 give 11, which the cloud
    // reader later turns into 15 for materials that clouds use. Values from 11 up become 0.
    static const uint8_t kOrders[11] = {0, 1, 2, 3, 4, 5, 5, 5, 11, 11, 15};
    return sort < 11 ? kOrders[sort] : 0;
}

// Unknown types fall back to type 0 instead of failing the load.
uint32_t MdlObstacleTypeFromFile(uint32_t type) { return type <= 3 ? type : 0; }
