/*
 * Merges the geometry of several parts into one target record and narrows the base skeleton to the
 * bones the result needs. Parts are read first: their objects are hung on pooled materials, then
 * vertices are sorted into runs by bone set and seam copies are matched across parts. Bones are
 * marked along the way, so the skeleton can be compacted only after the links are built, and the
 * tables that store palette numbers come after that. Working data sits in CombineState and
 * finished blocks in CombineOutput. A failed check throws CombineFault, which ModelCombine turns
 * into a return of 0, and pCommit runs last to hand the blocks over.
 */
#include "Engine/model/MdlCombine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/model/MdlCombineSkel.h"

namespace {

// Stands for "no index": a texture slot without a pooled name yet, the end of a mesh's seam list,
// or a link item that did not come from the base.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kSlotTypes = 6;
constexpr uint32_t kMaxStages = 16;
constexpr uint32_t kFlagSlotFilter = 0x10;  // leave out objects whose instance slot is empty
constexpr uint32_t kFlagBoneCount = 0x1;    // record the vertex-bone count
// A stage may carry a nonzero texture animation id only when its flags have this bit;
// pFindMaterial faults otherwise.
constexpr uint32_t kStageAnimNeedsFlag = 0x800;
// The bound is inclusive and is tested on each coordinate alone. 1/256 is 0.00390625, so 0.500 and
// 0.503 count as the same coordinate while 0.500 and 0.505 do not.
constexpr float kTexTolerance = 1.0f / 256.0f;

// Rotation keeps the three top bits, which a plain shift would lose, and makes a running hash
// depend on the order of its inputs. For example 0x80000001 becomes 0x0000000C: the shift gives 8
// and the wrapped bits give 4.
uint32_t pRotl3(uint32_t h) { return h << 3 | h >> 29; }

// Raised by a check on the parts' data; the combine stops and undoes itself.
struct CombineFault {};

// The throw is caught in ModelCombine, which frees the output blocks. Code that allocates must
// therefore store the block in CombineState or CombineOutput before its next check, or a fault
// would leak it.
void pCheck(bool ok) {
    if (!ok) throw CombineFault{};
}

struct CombineMaterial;
struct SeamVertex;

// A run of consecutive vertices of one source mesh with one group.
struct CopyVertex {
    uint32_t count = 0;
    // Borrowed from the source mesh, so the parts must stay alive and unchanged until
    // pWriteVertices has copied the bytes.
    const uint8_t* first = nullptr;
    // Place of the first vertex within its own mesh. Together with mesh it selects the remap
    // entries that the written vertices fill.
    uint32_t firstIndex = 0;
    uint32_t mesh = 0;  // place in its material's mesh list
    // Set only on a seam copy that is written out. A copy folded into another one as a duplicate
    // keeps null here and is in no group's runs.
    SeamVertex* seam = nullptr;
};

// One distinct bone set of a material.
struct GroupData {
    // A group whose flags are 0 at numbering time gets no number and is left out of the geoset's
    // bone lists.
    uint32_t flags = 0;  // bit 0 vertex runs, bit 1 cloth
    // Counts from 0 within the material and is -1 until pNumberGroups runs. It replaces the group
    // field of the vertices written out.
    int32_t number = -1;
    uint32_t count = 0;
    // In the base's original bone numbering and in ascending order, which lets sets listed in
    // different orders compare equal. Palette numbers are looked up from these when the geosets
    // are made.
    uint32_t bones[4] = {};
    uint32_t hash = 0;
    std::vector<CopyVertex*> runs;
};

// One vertex to be written for a seam in one material with one set of texture coordinates. The
// duplicates are further copies that match it; they are not written, and their indices are
// redirected to this one.
struct SeamCopyCmd {
    CopyVertex* copy = nullptr;
    std::vector<CopyVertex*> duplicates;
    GroupData* group = nullptr;
    CombineMaterial* material = nullptr;
};

// One seam point, shared by all copies with the same key pair in any part. The first copy met
// supplies position and normal, and pWriteVertices puts those into every written copy so that the
// joined edges coincide.
struct SeamVertex {
    uint32_t key0 = 0, key1 = 0;
    float position[4] = {};
    float normal[3] = {};
    std::vector<SeamCopyCmd*> commands;
    // Gets one entry per copy met, folded duplicates included, so the bones of a duplicate still
    // take part in the merge.
    std::vector<GroupData*> groups;
};

// A cloud record of a part and the records it owns.
struct CloudRef {
    const CMdlGeomData* part;
    uint32_t index;
    std::vector<uint32_t> attachments;  // indices into the part's sorted records
    uint32_t firstAux, auxCount;
};

// A pooled material with all the source objects that use it; the ones with vertices become one
// mesh of the result. The source pointers refer to the part that introduced the material and are
// borrowed.
struct CombineMaterial {
    uint32_t kind = 0;  // 0 stage material, 1 named material
    const CMdlGeomData* part = nullptr;
    // Visibility slot counted from 1, with 0 for none. It is part of the material's identity, so
    // objects that belong to different slots are not merged into one mesh.
    uint32_t slot = 0;
    uint32_t stageCount = 0;
    // Index into the combine's own texture pool, not into the part's table. The raw reference word
    // is kept beside it because its upper bits are carried into the output.
    uint32_t texIndex[kMaxStages] = {};
    uint32_t texRaw[kMaxStages] = {};
    uint32_t animIds[kMaxStages] = {};
    uint32_t nameIndex = 0;
    // Stage material source.
    const uint32_t* record = nullptr;
    uint32_t firstStage = 0;
    // Named material source.
    const MdlNamedMaterial* named = nullptr;
    const MdlNamedStage* stages = nullptr;
    const MdlConstRecord* constants = nullptr;
    uint32_t constCount = 0;
    const MdlRefRecord* refs = nullptr;

    uint32_t number = kNone;
    uint32_t hash = 0;

    GrFvfCode fvf = 0;
    uint32_t vertexSize = 0, sets = 0;
    std::vector<const ModelMesh*> meshes;
    uint32_t indexTotals[3] = {};
    uint32_t vertexTotal = 0;
    std::vector<const MdlClothRecord*> cloths;
    std::vector<CloudRef> clouds;

    std::vector<GroupData*> groups;
    std::unordered_multimap<uint32_t, GroupData*> groupTable;
    // One table per entry of meshes, in the same order. The group field stored in a source vertex
    // is an index into its mesh's table.
    std::vector<std::vector<GroupData*>> meshGroups;
    // For each mesh, the new vertex number of each source vertex. pWriteVertices fills it and
    // pWriteIndices reads it, so the two must run in that order.
    std::vector<std::vector<uint16_t>> remap;

    // Owned here until the geoset adopts it; whoever hands it over must set it to null, or the
    // state's destructor would free it a second time. The same holds for lists.
    uint8_t* vertexBuffer = nullptr;
    uint32_t vertexBytes = 0;
    uint16_t* lists[3] = {};
    uint32_t listCounts[3] = {};
};

// A pooled name table: case-insensitive (A-Z) lookup, creation order.
struct NameTable {
    std::unordered_map<std::u16string, uint32_t> index;
    std::vector<std::u16string> names;
    // Running size of all names with their terminators, used to size the name block. A name of 8
    // characters adds 2 * 9 = 18 bytes.
    uint32_t bytes = 0;

    // Returns the existing index when the name differs at most in the case of A to Z, and then
    // keeps the spelling seen first. Letters outside that range must match exactly.
    uint32_t Intern(const std::u16string& name) {
        std::u16string key = name;
        for (char16_t& c : key) {
            if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        }
        auto it = index.find(key);
        if (it != index.end()) return it->second;
        uint32_t i = uint32_t(names.size());
        index.emplace(key, i);
        names.push_back(name);
        bytes += uint32_t(2 * (name.size() + 1));
        return i;
    }
};

struct CombineState {
    CMdlGeomData* target = nullptr;
    CMdlAnimData* base = nullptr;
    const HGrTexture* slots = nullptr;

    // A deque, because adding at its end leaves existing elements where they are. The pointers in
    // materials and materialTable depend on that, as do the pointers into the pools below.
    std::deque<CombineMaterial> materialStore;
    std::vector<CombineMaterial*> materials;
    std::unordered_multimap<uint32_t, CombineMaterial*> materialTable;
    NameTable textures;
    NameTable materialNames;
    // Pooled name for each texture type from 0 to 5. The first name seen for a type is used for
    // all later stages of that type, whatever name their part gives.
    uint32_t slotTexture[kSlotTypes] = {kNone, kNone, kNone, kNone, kNone, kNone};
    uint32_t slotTypesSeen = 0;
    uint32_t stageMaterials = 0, stages = 0;
    uint32_t namedMaterials = 0, namedStages = 0, constRecords = 0, refRecords = 0;

    std::deque<GroupData> groupPool;
    std::deque<CopyVertex> copyPool;
    std::deque<SeamVertex> seamPool;
    std::deque<SeamCopyCmd> commandPool;
    std::unordered_map<uint64_t, SeamVertex*> seams;
    // First-met order of the seams. Walking the hash map instead would give an unspecified order,
    // and the order matters because merging one seam can mark bones that the next one tests.
    std::vector<SeamVertex*> seamOrder;

    // One entry per base bone in the original numbering. It is sized after the parts are added and
    // before any marking; the palette numbers are read from it once the skeleton has been
    // compacted.
    std::vector<CombineBoneUsage> usage;
    // The merged link-location index of each attachment record, by material,
    // cloud (its place in the material) and record (its place in the cloud).
    std::map<std::tuple<const CombineMaterial*, uint32_t, uint32_t>, uint32_t> attachmentLinks;
    uint32_t flags = 0;
    uint32_t partMask = 0;

    // Frees the buffers no geoset has adopted. That covers a fault in mid-work, and also the list
    // of a detail level that shares the handle of the level before it, which stays here even on
    // success.
    ~CombineState() {
        for (CombineMaterial* m : materials) {
            if (m->vertexBuffer) MemFree(m->vertexBuffer);
            for (uint16_t* l : m->lists) {
                if (l) MemFree(l);
            }
        }
    }
};

bool pIsArchiveName(const char16_t* name) { return name && FileNameToId(name) != 0; }

// An empty result means that names of this part are taken as they stand. It is returned for a part
// without a name and for one whose name converts to a file id, since such a name has no directory
// to join.
std::u16string pDirectory(const CMdlGeomData* part) {
    if (!part->name || pIsArchiveName(part->name)) return {};
    char16_t dir[FILE_PATH_CHARS];
    PathGetDir(dir, part->name, FILE_PATH_CHARS);
    return dir;
}

// A leading slash of either kind or a colon as the second character makes a name absolute. An
// empty name counts as relative.
bool pIsRelative(const std::u16string& name) {
    if (name.empty()) return true;
    if (name[0] == u'/' || name[0] == u'\\') return false;
    return !(name.size() > 1 && name[1] == u':');
}

// A null name is treated as an empty one. With a directory, "skin.dds" is joined to it, while
// "\tex\skin.dds" and "c:skin.dds" come back unchanged.
std::u16string pJoined(const std::u16string& dir, const char16_t* name) {
    std::u16string n = name ? name : u"";
    if (dir.empty() || !pIsRelative(n)) return n;
    char16_t out[FILE_PATH_CHARS];
    PathCombine(out, dir.c_str(), n.c_str(), FILE_PATH_CHARS);
    return out;
}

uint32_t pInternTexture(CombineState& s, const std::u16string& dir, const char16_t* name,
                        uint32_t typeWord) {
    uint32_t type = typeWord & 31;
    // For types 0 to 5 the name passed in is ignored once the type has an entry, so it never
    // enters the pool. Types from 6 up are pooled by their name.
    if (type < kSlotTypes && s.slotTexture[type] != kNone) return s.slotTexture[type];
    uint32_t i = s.textures.Intern(pJoined(dir, name));
    if (type < kSlotTypes) s.slotTexture[type] = i;
    return i;
}

// The caller's seen array, not slotTexture, decides whether a type is new. By the time this is
// called pInternTexture has already filled slotTexture, so testing that would never count
// anything.
void pSeeSlotType(CombineState& s, uint32_t type, bool seen[kSlotTypes]) {
    if (type < kSlotTypes && !seen[type]) {
        seen[type] = true;
        ++s.slotTypesSeen;
    }
}

// Decides whether two objects may share a material and so a mesh. What it leaves uncompared is
// taken from the material created first, because that one's source is what gets written.
bool pSameMaterial(const CombineMaterial& a, const CombineMaterial& b) {
    if (a.kind != b.kind || a.slot != b.slot || a.stageCount != b.stageCount) return false;
    for (uint32_t i = 0; i < a.stageCount; ++i) {
        if (a.texIndex[i] != b.texIndex[i] || a.texRaw[i] != b.texRaw[i]) return false;
    }
    if (a.kind == 0) {
        // Words of the material record that must agree. The others do not keep two materials
        // apart.
        static const uint32_t kWords[] = {0, 1, 2, 3, 4, 6};
        for (uint32_t w : kWords) {
            if (a.record[w] != b.record[w]) return false;
        }
        const uint32_t* const* sa = a.part->stageArrays;
        const uint32_t* const* sb = b.part->stageArrays;
        for (uint32_t i = 0; i < a.stageCount; ++i) {
            // Each side indexes its own part's arrays, since the same stage usually lies at
            // different places in two parts. Types are compared by their low five bits, the only
            // bits pWriteMaterials keeps.
            uint32_t x = a.firstStage + i, y = b.firstStage + i;
            if ((sa[MDL_STAGE_TYPES][x] & 31) != (sb[MDL_STAGE_TYPES][y] & 31) ||
                sa[MDL_STAGE_FLAGS][x] != sb[MDL_STAGE_FLAGS][y] ||
                sa[MDL_STAGE_COORD_SOURCES][x] != sb[MDL_STAGE_COORD_SOURCES][y] ||
                sa[MDL_STAGE_TEX_ANIM_IDS][x] != sb[MDL_STAGE_TEX_ANIM_IDS][y] ||
                sa[MDL_STAGE_TEX_OPS][x] != sb[MDL_STAGE_TEX_OPS][y])
                return false;
        }
        return true;
    }
    // Named materials compare their pooled name rather than the part's own
    // index into its name table, which differs between parts.
    const MdlNamedMaterial& x = *a.named;
    const MdlNamedMaterial& y = *b.named;
    if (x.blendFlags != y.blendFlags || x.blendAux != y.blendAux || a.nameIndex != b.nameIndex ||
        x.stageCount != y.stageCount || x.materialWord != y.materialWord ||
        x.referenceCount != y.referenceCount || a.constCount != b.constCount)
        return false;
    for (uint32_t i = 0; i < a.stageCount; ++i) {
        if (a.stages[i].flags != b.stages[i].flags ||
            (a.stages[i].stageType & 31) != (b.stages[i].stageType & 31))
            return false;
    }
    for (uint32_t i = 0; i < a.constCount; ++i) {
        if (a.constants[i].a != b.constants[i].a || a.constants[i].b != b.constants[i].b)
            return false;
    }
    for (uint32_t i = 0; i < x.referenceCount; ++i) {
        if (a.refs[i].a != b.refs[i].a || a.refs[i].texAnimId != b.refs[i].texAnimId) return false;
    }
    return true;
}

// The material of a part's object, found or created; null when the object
// needs an instance texture slot that is empty.
CombineMaterial* pFindMaterial(CombineState& s, const CMdlGeomData* part, uint32_t index,
                               uint32_t slot) {
    const std::u16string dir = pDirectory(part);
    const bool filter = (s.flags & kFlagSlotFilter) != 0;
    // Built as a candidate and moved into the store only if no equal material exists. Names
    // interned for a candidate that is dropped do no harm, as its equal already uses the same
    // entries.
    CombineMaterial m;
    m.part = part;
    m.slot = slot;
    bool seen[kSlotTypes] = {};
    // Taken before any name is interned, so it reflects the types seen in earlier calls only.
    for (uint32_t t = 0; t < kSlotTypes; ++t) seen[t] = s.slotTexture[t] != kNone;
    // Indices run through the stage materials first and continue with the named ones. With 3 stage
    // materials and 2 named ones, index 4 means named material 1, and index 5 faults.
    if (index >= part->materialCount) {
        uint32_t n = index - part->materialCount;
        pCheck(n < part->namedCount);
        // Records store only counts, so the start of this material's stages and references is the
        // sum over the named materials before it. With stage counts 2, 3 and 1, material 2 starts
        // at stage 5.
        uint32_t firstStage = 0, firstRef = 0;
        for (uint32_t i = 0; i < n; ++i) {
            firstStage += part->named[i].stageCount;
            firstRef += part->named[i].referenceCount;
        }
        const MdlNamedMaterial& rec = part->named[n];
        pCheck(rec.stageCount <= kMaxStages);
        pCheck(firstStage + rec.stageCount <= part->namedStageCount);
        pCheck(firstRef + rec.referenceCount <= part->refRecordCount);
        pCheck(rec.firstConstant <= rec.endConstant && rec.endConstant <= part->constCount);
        const MdlNamedStage* stages = part->namedStages ? part->namedStages + firstStage : nullptr;
        // Done before anything is interned or counted, so an object left out for an empty slot
        // leaves no trace in the pools.
        if (filter) {
            for (uint32_t i = 0; i < rec.stageCount; ++i) {
                uint32_t type = stages[i].stageType & 31;
                if (type < kSlotTypes && !s.slots[type]) return nullptr;
            }
        }
        m.kind = 1;
        m.named = &rec;
        m.stages = stages;
        m.constants = part->constants ? part->constants + rec.firstConstant : nullptr;
        // The constants form a half-open range, so equal first and end values mean none. The check
        // above keeps this subtraction from wrapping.
        m.constCount = rec.endConstant - rec.firstConstant;
        m.refs = part->refRecords ? part->refRecords + firstRef : nullptr;
        m.stageCount = rec.stageCount;
        pCheck(rec.nameIndex < part->materialNames.count);
        m.nameIndex =
            s.materialNames.Intern(pJoined(dir, part->materialNames.names[rec.nameIndex]));
        for (uint32_t i = 0; i < rec.stageCount; ++i) {
            // The low seven bits of a reference index the part's own texture names; the remaining
            // bits are kept through texRaw.
            uint32_t tex = stages[i].texRef & 0x7F;
            pCheck(tex < part->textureNames.count);
            m.texIndex[i] =
                pInternTexture(s, dir, part->textureNames.names[tex], stages[i].stageType);
            m.texRaw[i] = stages[i].texRef;
            pSeeSlotType(s, stages[i].stageType & 31, seen);
        }
    } else {
        // As for named materials, the first stage is the sum of the stage counts of the records
        // before this one.
        uint32_t first = 0;
        for (uint32_t i = 0; i < index; ++i)
            first += part->materialRecords[MDL_MAT_WORDS * i + MDL_MAT_STAGE_COUNT];
        const uint32_t* rec = part->materialRecords + MDL_MAT_WORDS * index;
        const uint32_t count = rec[MDL_MAT_STAGE_COUNT];
        pCheck(count < kMaxStages && first + count <= part->stageTotal);
        uint32_t* const* st = part->stageArrays;
        if (filter) {
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t type = st[MDL_STAGE_TYPES][first + i] & 31;
                if (type < kSlotTypes && !s.slots[type]) return nullptr;
            }
        }
        m.kind = 0;
        m.record = rec;
        m.firstStage = first;
        m.stageCount = count;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t k = first + i;
            m.animIds[i] = st[MDL_STAGE_TEX_ANIM_IDS][k];
            pCheck(m.animIds[i] == 0 || (st[MDL_STAGE_FLAGS][k] & kStageAnimNeedsFlag));
            uint32_t tex = st[MDL_STAGE_TEX_REFS][k] & 0x7F;
            pCheck(tex < part->textureNames.count);
            m.texIndex[i] =
                pInternTexture(s, dir, part->textureNames.names[tex], st[MDL_STAGE_TYPES][k]);
            m.texRaw[i] = st[MDL_STAGE_TEX_REFS][k];
            pSeeSlotType(s, st[MDL_STAGE_TYPES][k] & 31, seen);
        }
    }

    // Only values that pSameMaterial also compares may go into the hash. Anything else could send
    // two equal materials to different buckets, and they would never be found as equal. Equal
    // hashes alone prove nothing, so each candidate is still compared in full.
    if (m.kind == 0) {
        m.hash = m.record[0];
        for (uint32_t i = 0; i < m.stageCount; ++i) {
            uint32_t k = m.firstStage + i;
            m.hash = pRotl3(m.hash ^ part->stageArrays[MDL_STAGE_TEX_OPS][k] ^
                            part->stageArrays[MDL_STAGE_FLAGS][k]);
        }
    } else {
        m.hash = m.nameIndex;
        for (uint32_t i = 0; i < m.stageCount; ++i) m.hash = pRotl3(m.hash ^ m.texIndex[i]);
    }
    auto range = s.materialTable.equal_range(m.hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (pSameMaterial(*it->second, m)) return it->second;
    }
    s.materialStore.push_back(std::move(m));
    CombineMaterial* made = &s.materialStore.back();
    s.materials.push_back(made);
    s.materialTable.emplace(made->hash, made);
    // These totals size the output arrays in pWriteMaterials, which checks afterwards that it
    // wrote exactly this many entries. They must grow only when a material is really added.
    if (made->kind == 0) {
        ++s.stageMaterials;
        s.stages += made->stageCount;
    } else {
        ++s.namedMaterials;
        s.namedStages += made->stageCount;
        s.constRecords += made->constCount;
        s.refRecords += made->named->referenceCount;
    }
    return made;
}

// Reports the part's mask in result, or 0 when the part is null or does not match the base; such a
// part is passed over without failing the combine. A part with bad data throws instead and ends
// the whole combine.
void pAddPart(CombineState& s, const CMdlGeomData* part, uint32_t* result) {
    *result = 0;
    if (!part) return;
    // Bone indices and visibility slots of the part are later used directly against the base, so a
    // part with a different signature cannot be merged.
    if (part->modelSignature != s.base->modelSignature ||
        part->visSignature != s.base->visSignature)
        return;
    const uint32_t meshes = part->meshCount, clouds = part->cloudCount;
    const uint32_t cloths = part->cloths.Count();
    // Slot of each object counted from 1, with the initial 0 meaning that no slot lists it. If
    // several slots list the same object, the last one wins.
    std::vector<uint8_t> meshSlot(meshes), cloudSlot(clouds), clothSlot(cloths);
    // Slot numbers are stored plus one in a byte; with 255 slots the last one becomes 254 + 1 =
    // 255, which still fits.
    pCheck(part->visSlotCount <= 255);
    for (uint32_t slot = 0; slot < part->visSlotCount; ++slot) {
        const MdlVisSlot& vs = part->visSlots[slot];
        for (uint32_t e = 0; e < vs.count; ++e) {
            const VisEntry& v = vs.entries[e];
            const uint8_t byte = uint8_t(slot + 1);
            switch (v.kind) {
                case 0:
                    pCheck(v.index < meshes);
                    meshSlot[v.index] = byte;
                    break;
                case 1:
                    LogPrintfA(kLogError, "unsupported visobject");
                    break;
                case 2:
                    pCheck(v.index < clouds);
                    cloudSlot[v.index] = byte;
                    break;
                // Entries of this kind refer to link locations. They are not taken from the part,
                // because pBuildLinksAndVisibility makes new ones from the base's links.
                case 3:
                    break;
                case 4:
                    pCheck(v.index < cloths);
                    clothSlot[v.index] = byte;
                    break;
                default:
                    pCheck(false);
            }
        }
    }
    *result = part->partMask;
    // Both are merged before the part's objects are looked up, so a slot filter flag brought by
    // this part already applies to its own objects, and to those of the parts after it.
    s.partMask |= part->partMask;
    s.flags |= part->flags;

    // Clouds with their attachment records and their run of auxiliary records.
    uint32_t aux = 0;
    for (uint32_t c = 0; c < clouds; ++c) {
        const uint8_t* rec = part->clouds + 88 * c;
        const uint32_t auxCount = ByteLoad32(rec + 84);
        // The sum is formed in 64 bits so that a huge count cannot wrap round and pass the test.
        pCheck(aux + uint64_t(auxCount) <= part->auxCount);
        CombineMaterial* m = pFindMaterial(s, part, ByteLoad32(rec + 8), cloudSlot[c]);
        if (m) {
            uint32_t w4 = ByteLoad32(rec + 16);
            float f;
            std::memcpy(&f, &w4, 4);
            pCheck(!(f < 0.0f));
            CloudRef ref{part, c, {}, aux, auxCount};
            // This cloud's attachment records in the order of their position.
            std::vector<std::pair<uint32_t, uint32_t>> own;
            // Attachment records of all clouds are stored mixed, with an owner and a number for
            // each. This picks out the ones of cloud c; sorting by number then restores their
            // order within the cloud.
            for (uint32_t a = 0; a < part->attachmentCount; ++a) {
                if (part->attachmentOwners[a] == c) own.emplace_back(part->attachmentNumbers[a], a);
            }
            std::stable_sort(own.begin(), own.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            for (const auto& o : own) ref.attachments.push_back(o.second);
            // The cloud record states how many attachments it owns, and that count is copied to
            // the output unchanged, so it must agree with what was found.
            pCheck(ref.attachments.size() == ByteLoad32(rec + 80));
            m->clouds.push_back(std::move(ref));
        }
        // Advances even when the cloud was left out. The runs follow one another without stored
        // offsets, so skipping this would give the next cloud the wrong records.
        aux += auxCount;
    }
    for (uint32_t c = 0; c < cloths; ++c) {
        const MdlClothRecord& cloth = part->cloths[c];
        CombineMaterial* m = pFindMaterial(s, part, cloth.material, clothSlot[c]);
        if (m) m->cloths.push_back(&cloth);
    }
    for (uint32_t i = 0; i < meshes; ++i) {
        const ModelMesh& mesh = part->meshes[i];
        CombineMaterial* m = pFindMaterial(s, part, mesh.material, meshSlot[i]);
        if (!m) continue;
        // The first mesh fixes the vertex format of the material, and a later mesh with another
        // format faults, because all of them go into one vertex buffer.
        if (m->meshes.empty()) {
            const GrFvfCode need = GR_FVF_POSITION | GR_FVF_MATRIX_INDEX | GR_FVF_NORMAL;
            pCheck((mesh.fvf & need) == need && !(mesh.fvf & GR_FVF_COLOR));
            m->fvf = mesh.fvf;
            m->vertexSize = GrFvfGetStride(mesh.fvf);
            // The fixed part of a vertex is 28 bytes: position at 0, group field at 12 and normal
            // at 16. Each texture coordinate set adds 8, so a stride of 44 means 2 sets.
            pCheck(m->vertexSize >= 28 && (m->vertexSize - 28) % 8 == 0);
            pCheck(mesh.vertexSize == m->vertexSize);
            m->sets = (m->vertexSize - 28) / 8;
        } else {
            pCheck(mesh.fvf == m->fvf);
        }
        m->meshes.push_back(&mesh);
        // Totals over all meshes for the three detail levels. They size the index lists exactly,
        // while vertexTotal is an upper bound, since duplicate seam copies are dropped later.
        m->indexTotals[0] += mesh.indexCount;
        m->indexTotals[1] += mesh.lod1IndexCount;
        m->indexTotals[2] += mesh.lod2IndexCount;
        m->vertexTotal += mesh.vertexCount;
    }
}

// ---- Vertex groups and seams ----------------------------------------------------------

GroupData* pFindGroup(CombineState& s, CombineMaterial* m, uint32_t count, const uint32_t* bones) {
    // Finds or creates the material's group for a bone set, whatever order the bones come in. For
    // {7, 3} the sorted set is {3, 7} and the hash runs 3, 24, 31, 248. The limit of 4 protects
    // the fixed arrays, and an empty set faults.
    pCheck(count >= 1 && count <= 4);
    uint32_t sorted[4];
    std::memcpy(sorted, bones, 4 * count);
    std::sort(sorted, sorted + count);
    uint32_t h = 0;
    for (uint32_t i = 0; i < count; ++i) h = pRotl3(h ^ sorted[i]);
    auto range = m->groupTable.equal_range(h);
    for (auto it = range.first; it != range.second; ++it) {
        GroupData* g = it->second;
        if (g->count == count && std::equal(sorted, sorted + count, g->bones)) return g;
    }
    s.groupPool.emplace_back();
    GroupData* g = &s.groupPool.back();
    g->count = count;
    std::memcpy(g->bones, sorted, 4 * count);
    g->hash = h;
    // Creation order matters: pNumberGroups, pWriteVertices and pCreateGeosets all walk this list,
    // and the numbers in the vertices match the geoset's bone lists only while they see the same
    // order.
    m->groups.push_back(g);
    m->groupTable.emplace(h, g);
    return g;
}

// The range check also guards the later uses of these bones as indices into usage, so marking
// should come before any such use.
void pMarkUsed(CombineState& s, uint32_t bone) {
    pCheck(bone < s.usage.size());
    s.usage[bone].state = 1;
}

void pMarkObjectBones(CombineState& s) {
    for (CombineMaterial* m : s.materials) {
        for (const MdlClothRecord* cloth : m->cloths) {
            // Added up in 64 bits and compared before any bone is read, so set sizes that do not
            // match the bone array fault instead of reading past it.
            uint64_t sum = 0;
            for (uint32_t k = 0; k < cloth->boneSetCounts.Count(); ++k)
                sum += cloth->boneSetCounts[k];
            pCheck(sum == cloth->bones.Count());
            uint32_t at = 0;
            for (uint32_t k = 0; k < cloth->boneSetCounts.Count(); ++k) {
                const uint32_t n = cloth->boneSetCounts[k];
                for (uint32_t b = 0; b < n; ++b) pMarkUsed(s, cloth->bones[at + b]);
                // The cloth bit keeps the group numbered and in the palette lists even if no
                // vertex run uses it.
                pFindGroup(s, m, n, cloth->bones.Data() + at)->flags |= 2;
                at += n;
            }
            for (uint32_t a = 0; a < cloth->anchorCount; ++a) {
                // The first word of an anchor record is its bone. Each anchor gets a group of that
                // single bone.
                uint32_t bone = cloth->anchors[MDL_CLOTH_ANCHOR_WORDS * a];
                pMarkUsed(s, bone);
                pFindGroup(s, m, 1, &bone)->flags |= 2;
            }
        }
        for (const ModelMesh* mesh : m->meshes) {
            std::vector<GroupData*> table;
            uint64_t at = 0;
            for (uint32_t k = 0; k < mesh->groupCount; ++k) {
                const uint32_t n = mesh->groupSizes[k];
                pCheck(at + n <= mesh->groupBoneTotal);
                // Bones of mesh groups are range-checked here but not marked. Marking waits until
                // pBuildCopyVertices finds a vertex outside a seam that uses the group, so bones
                // that only seam vertices name can still be dropped.
                for (uint32_t b = 0; b < n; ++b) pCheck(mesh->bones[at + b] < s.usage.size());
                table.push_back(pFindGroup(s, m, n, mesh->bones + at));
                at += n;
            }
            pCheck(at == mesh->groupBoneTotal);
            // Stored for a mesh without groups too, because the tables are looked up by the mesh's
            // place in the material.
            m->meshGroups.push_back(std::move(table));
        }
        for (const CloudRef& c : m->clouds) {
            // Read as signed. Zero and negative values mark nothing here, and pWriteClouds
            // likewise leaves them as they are.
            int32_t bone = int32_t(ByteLoad32(c.part->clouds + 88 * c.index + 4));
            if (bone > 0) pMarkUsed(s, uint32_t(bone));
        }
    }
}

uint32_t pGroupField(const uint8_t* vertex) { return ByteLoad32(vertex + 12); }

bool pSameTexCoords(const uint8_t* a, const uint8_t* b, uint32_t sets) {
    for (uint32_t i = 0; i < 2 * sets; ++i) {
        float x, y;
        std::memcpy(&x, a + 28 + 4 * i, 4);
        std::memcpy(&y, b + 28 + 4 * i, 4);
        // Written as a negated comparison so that a NaN coordinate counts as different; the plain
        // form with > would let it match.
        if (!(std::abs(x - y) <= kTexTolerance)) return false;
    }
    return true;
}

// Splits each mesh into runs of plain vertices and single seam vertices. With 10 vertices of one
// group and a seam at vertex 4, the pieces are 0 to 3, 4 alone, and 5 to 9. Bone sets must have
// been entered by pMarkObjectBones first.
void pBuildCopyVertices(CombineState& s) {
    for (CombineMaterial* m : s.materials) {
        m->remap.resize(m->meshes.size());
        for (uint32_t mi = 0; mi < m->meshes.size(); ++mi) {
            const ModelMesh* mesh = m->meshes[mi];
            m->remap[mi].assign(mesh->vertexCount, 0);
            const std::vector<GroupData*>& table = m->meshGroups[mi];
            uint32_t seam = 0;
            auto nextSeam = [&]() {
                return seam < mesh->seamCount ? mesh->seams[seam].vertex : kNone;
            };
            uint32_t v = 0;
            while (v < mesh->vertexCount) {
                const uint8_t* vertex = mesh->vertices + size_t(v) * m->vertexSize;
                const uint32_t field = pGroupField(vertex);
                // The field comes from the vertex data and indexes the group table, so it has to
                // be checked for each piece.
                pCheck(field < table.size());
                GroupData* g = table[field];
                s.copyPool.emplace_back();
                CopyVertex* cv = &s.copyPool.back();
                cv->first = vertex;
                cv->firstIndex = v;
                cv->mesh = mi;
                if (v != nextSeam()) {
                    // A vertex outside a seam keeps its group for good, so all its bones are
                    // needed.
                    for (uint32_t b = 0; b < g->count; ++b) pMarkUsed(s, g->bones[b]);
                    uint32_t n = 1;
                    // A run ends at the mesh's end, before the next seam vertex, or where the
                    // group field changes. One run therefore has one group and can be copied as a
                    // block.
                    while (v + n < mesh->vertexCount && v + n != nextSeam() &&
                           pGroupField(vertex + size_t(n) * m->vertexSize) == field)
                        ++n;
                    cv->count = n;
                    g->runs.push_back(cv);
                    g->flags |= 1;
                    v += n;
                    continue;
                }
                pCheck(m->sets > 0);
                const ModelSeam& rec = mesh->seams[seam];
                // Both halves stay distinct in the 64-bit key: key0 2 and key1 5 give
                // 0x0000000200000005.
                const uint64_t key = uint64_t(rec.key0) << 32 | rec.key1;
                // A reference into the map, which holds null for a key seen for the first time;
                // assigning to sv below also fills the map entry.
                SeamVertex*& sv = s.seams[key];
                if (!sv) {
                    s.seamPool.emplace_back();
                    sv = &s.seamPool.back();
                    sv->key0 = rec.key0;
                    sv->key1 = rec.key1;
                    std::memcpy(sv->position, vertex, 12);
                    sv->position[3] = 1.0f;
                    std::memcpy(sv->normal, vertex + 16, 12);
                    s.seamOrder.push_back(sv);
                }
                // Added for every copy, before it is known whether the copy is folded into another
                // one.
                sv->groups.push_back(g);
                cv->count = 1;
                SeamCopyCmd* same = nullptr;
                for (SeamCopyCmd* cmd : sv->commands) {
                    // Copies may share one output vertex only within a material and with matching
                    // texture coordinates. Position and normal need no test because the seam
                    // supplies them, and the bone group is unified by pMergeSeamBones.
                    if (cmd->material == m && pSameTexCoords(cmd->copy->first, vertex, m->sets)) {
                        same = cmd;
                        break;
                    }
                }
                if (same) {
                    same->duplicates.push_back(cv);
                } else {
                    s.commandPool.emplace_back();
                    SeamCopyCmd* cmd = &s.commandPool.back();
                    cmd->copy = cv;
                    cmd->group = g;
                    cmd->material = m;
                    sv->commands.push_back(cmd);
                    cv->seam = sv;
                    g->runs.push_back(cv);
                    g->flags |= 1;
                }
                // Moving on first lets the check below compare the next record with the vertex
                // just handled. A repeated or descending vertex number would otherwise never be
                // reached by the walk.
                ++seam;
                // Seam records come in ascending vertex order.
                pCheck(nextSeam() == kNone || nextSeam() > v);
                ++v;
            }
            // Catches seam records that name a vertex at or past the end of the mesh, which the
            // walk cannot reach.
            pCheck(seam == mesh->seamCount);
        }
    }
}

// Gives all copies of a seam the same bone set: the union of their groups' bones, less the unused
// ones. With {2, 5} and {5, 9} and bone 9 unused, each copy ends with {2, 5}. It must run after
// all meshes of all parts were walked, when the marks from plain vertices, cloth and clouds are
// complete.
void pMergeSeamBones(CombineState& s) {
    for (SeamVertex* sv : s.seamOrder) {
        uint32_t bones[4];
        uint32_t count = 0;
        for (GroupData* g : sv->groups) {
            for (uint32_t b = 0; b < g->count; ++b) {
                const uint32_t bone = g->bones[b];
                if (s.usage[bone].state == 0) continue;
                if (std::find(bones, bones + count, bone) != bones + count) continue;
                // A vertex group holds at most four bones. Further ones are logged and left out,
                // and the combine goes on.
                if (count == 4) {
                    LogPrintfA(kLogError, "too many seam groups for combine");
                    continue;
                }
                bones[count++] = bone;
            }
        }
        // Nothing else uses any of these bones. They are all marked now, since the vertices need
        // some bone, and the copies keep their own groups. The marks count for the seams that
        // follow.
        if (count == 0) {
            for (GroupData* g : sv->groups) {
                for (uint32_t b = 0; b < g->count; ++b) pMarkUsed(s, g->bones[b]);
            }
            continue;
        }
        for (SeamCopyCmd* cmd : sv->commands) {
            GroupData* to = pFindGroup(s, cmd->material, count, bones);
            if (to == cmd->group) continue;
            // The run being moved is always in its command's current group, so the search finds
            // it. Updating cmd->group below keeps that true.
            std::vector<CopyVertex*>& from = cmd->group->runs;
            from.erase(std::find(from.begin(), from.end(), cmd->copy));
            // Clears the vertex bit alone; a group that cloth also uses keeps bit 1 and is still
            // numbered.
            if (from.empty()) cmd->group->flags &= ~1u;
            to->runs.push_back(cmd->copy);
            to->flags |= 1;
            cmd->group = to;
        }
    }
}

// Numbers the groups in use from 0 within each material and reports whether a number went above
// 255. A material with 256 groups ends at number 255 and does not trigger it; one more does.
bool pNumberGroups(CombineState& s) {
    bool over = false;
    for (CombineMaterial* m : s.materials) {
        int32_t n = 0;
        for (GroupData* g : m->groups) {
            if (g->flags == 0) continue;
            g->number = n++;
            if (g->number > 255) over = true;
        }
    }
    return over;
}

void pWriteVertices(CombineState& s) {
    for (CombineMaterial* m : s.materials) {
        if (m->meshes.empty()) continue;
        // Room for every source vertex. Folded seam copies make the real size smaller, which
        // vertexBytes records at the end.
        const uint64_t reserve = uint64_t(m->vertexTotal) * m->vertexSize;
        m->vertexBuffer = static_cast<uint8_t*>(ALLOC(reserve ? reserve : 1));
        uint32_t n = 0;
        for (GroupData* g : m->groups) {
            for (CopyVertex* cv : g->runs) {
                // New vertex numbers are stored in 16 bits. A total of 0x10000 vertices is the
                // most allowed, as the last number is then 0xFFFF.
                pCheck(uint64_t(n) + cv->count <= 0x10000);
                uint8_t* out = m->vertexBuffer + size_t(n) * m->vertexSize;
                for (uint32_t k = 0; k < cv->count; ++k) {
                    const uint8_t* src = cv->first + size_t(k) * m->vertexSize;
                    uint8_t* dst = out + size_t(k) * m->vertexSize;
                    std::memcpy(dst, src, m->vertexSize);
                    // Replaces the source mesh's local group index with the material-wide number
                    // that matches the geoset's bone lists.
                    ByteStore32(dst + 12, uint32_t(g->number));
                    m->remap[cv->mesh][cv->firstIndex + k] = uint16_t(n + k);
                }
                if (cv->seam) {
                    pCheck(cv->count == 1);
                    // Overwrites what the block copy brought in, so every copy of the seam has the
                    // same position and normal while texture coordinates stay its own.
                    std::memcpy(out, cv->seam->position, 12);
                    std::memcpy(out + 16, cv->seam->normal, 12);
                    // Finds the command this copy belongs to and points its folded duplicates at
                    // the vertex just written. They are in no run, so without this their remap
                    // entries would stay 0.
                    for (SeamCopyCmd* cmd : cv->seam->commands) {
                        if (cmd->copy != cv) continue;
                        for (CopyVertex* d : cmd->duplicates)
                            m->remap[d->mesh][d->firstIndex] = uint16_t(n);
                    }
                }
                n += cv->count;
            }
        }
        m->vertexBytes = n * m->vertexSize;
    }
}

// Joins the index lists of a material's meshes for each detail level and translates them through
// remap. All levels refer to the same vertex buffer, so a single remap table per mesh serves the
// three of them.
void pWriteIndices(CombineState& s) {
    for (CombineMaterial* m : s.materials) {
        for (uint32_t level = 0; level < 3; ++level) {
            const uint32_t total = m->indexTotals[level];
            // An unused level keeps a null list and a count of 0.
            if (total == 0) continue;
            m->lists[level] = static_cast<uint16_t*>(ALLOC(2ull * total));
            m->listCounts[level] = total;
            uint32_t at = 0;
            for (uint32_t mi = 0; mi < m->meshes.size(); ++mi) {
                const ModelMesh* mesh = m->meshes[mi];
                const uint16_t* list = level == 0   ? mesh->indices
                                       : level == 1 ? mesh->lod1Indices
                                                    : mesh->lod2Indices;
                const uint32_t count = level == 0   ? mesh->indexCount
                                       : level == 1 ? mesh->lod1IndexCount
                                                    : mesh->lod2IndexCount;
                pCheck(uint64_t(at) + count <= total);
                for (uint32_t k = 0; k < count; ++k) {
                    // Each source index is checked because it addresses the remap table, which has
                    // one entry per vertex of its mesh.
                    pCheck(list[k] < mesh->vertexCount);
                    m->lists[level][at + k] = m->remap[mi][list[k]];
                }
                at += count;
            }
            pCheck(at == total);
        }
    }
}

// ---- Outputs ----------------------------------------------------------------------------

MdlNameList pMakeNameBlock(const NameTable& t) {
    // Pointers and text share one block, so a single free of names releases both. For "a" and "bc"
    // the text takes 4 + 6 = 10 bytes, and with 8-byte pointers the block is 26. Entry i is pooled
    // index i, which the material records rely on.
    MdlNameList out;
    if (t.names.empty()) return out;
    const size_t heads = sizeof(char16_t*) * t.names.size();
    auto* block = static_cast<uint8_t*>(ALLOC(heads + t.bytes));
    out.names = reinterpret_cast<const char16_t**>(block);
    auto* text = reinterpret_cast<char16_t*>(block + heads);
    for (size_t i = 0; i < t.names.size(); ++i) {
        out.names[i] = text;
        std::memcpy(text, t.names[i].c_str(), 2 * (t.names[i].size() + 1));
        text += t.names[i].size() + 1;
    }
    out.count = uint32_t(t.names.size());
    return out;
}

// The link-location records of the result, before sorting.
struct LinkItem {
    ModelLinkLocation link;
    uint32_t baseIndex;  // kNone for an attachment record
    CombineMaterial* material;
    uint32_t cloud, attachment;  // place in the material's clouds and its records
};

}  // namespace

// ---- The combine ---------------------------------------------------------------------------

namespace {

// Everything the combine makes, held until it is known to be sound.
struct CombineOutput {
    MdlVisSlot* visSlots = nullptr;
    uint32_t visSlotCount = 0;
    ModelLinkLocation* links = nullptr;
    uint32_t linkCount = 0;
    MdlBone* bones = nullptr;
    uint32_t boneCount = 0;
    uint32_t boneWord = 0;
    std::vector<MdlBone*> childBones;
    MdlTable boneLists;
    std::vector<MdlTable> childBoneLists;
    AnimStageRecord* stageRecords = nullptr;
    uint32_t stageRecordCount = 0;
    MdlNameList textureNames, materialNames;
    uint32_t* materialRecords = nullptr;
    MdlNamedMaterial* named = nullptr;
    MdlNamedStage* namedStages = nullptr;
    MdlConstRecord* constants = nullptr;
    MdlRefRecord* refRecords = nullptr;
    uint32_t meshCount = 0;
    ModelMesh* meshes = nullptr;
    // Holds 3 * meshCount handles: the first detail level of all meshes, then the second, then the
    // third.
    HHandle* geosets = nullptr;
    uint8_t* clouds = nullptr;
    uint32_t cloudCount = 0, attachmentCount = 0, auxCount = 0;
    Array<MdlClothRecord> cloths;
    uint32_t paletteCount = 0;

    // Frees whatever has been made so far, so it can follow a fault at any step. Blocks that hold
    // several tables, such as names with their text or slots with their entries, are released
    // through their first pointer.
    void Free() {
        for (void* p :
             {static_cast<void*>(visSlots), static_cast<void*>(links), static_cast<void*>(bones),
              static_cast<void*>(boneLists.records), static_cast<void*>(stageRecords),
              static_cast<void*>(textureNames.names), static_cast<void*>(materialNames.names),
              static_cast<void*>(materialRecords), static_cast<void*>(named),
              static_cast<void*>(namedStages), static_cast<void*>(constants),
              static_cast<void*>(refRecords), static_cast<void*>(meshes),
              static_cast<void*>(clouds)}) {
            if (p) MemFree(p);
        }
        for (MdlBone* b : childBones) {
            if (b) MemFree(b);
        }
        for (MdlTable& t : childBoneLists) {
            if (t.records) MemFree(t.records);
        }
        if (geosets) {
            // The array starts zeroed and is filled mesh by mesh, so after a fault some handles
            // may still be null.
            for (uint32_t i = 0; i < 3 * meshCount; ++i) {
                if (geosets[i]) HandleClose(geosets[i]);
            }
            MemFree(geosets);
        }
        *this = CombineOutput{};
    }
};

void pBuildLinksAndVisibility(CombineState& s, CombineOutput& o) {
    CMdlAnimData* base = s.base;
    const bool filter = (s.flags & kFlagSlotFilter) != 0;
    std::vector<LinkItem> items;
    // With the slot filter on, the base's own link locations are left out, and so are their
    // visibility entries below.
    if (!filter) {
        for (uint32_t i = 0; i < base->linkCount; ++i)
            items.push_back({base->links[i], i, nullptr, 0, 0});
    }
    for (CombineMaterial* m : s.materials) {
        for (uint32_t c = 0; c < m->clouds.size(); ++c) {
            const CloudRef& ref = m->clouds[c];
            for (uint32_t a = 0; a < ref.attachments.size(); ++a) {
                const uint8_t* rec = ref.part->attachments + 80 * ref.attachments[a];
                ModelLinkLocation l{};
                l.bone = ByteLoad32(rec);
                std::memcpy(&l.x, rec + 4, 12);
                items.push_back({l, kNone, m, c, a});
            }
        }
    }
    // A bone that carries a link must survive even if no vertex uses it. This is why the links
    // have to be built before pCompactSkeleton.
    for (const LinkItem& it : items) {
        pCheck(it.link.bone < s.usage.size());
        CombineBoneUsage& u = s.usage[it.link.bone];
        if (u.state == COMBINE_BONE_UNUSED) u.state = COMBINE_BONE_NEEDED;
        ++u.linkCount;
    }
    // Groups the links by bone. Being stable, the sort keeps base links ahead of attachment links
    // on the same bone, each in their former order.
    std::stable_sort(items.begin(), items.end(), [](const LinkItem& a, const LinkItem& b) {
        return a.link.bone < b.link.bone;
    });
    // Old base link index to sorted place. The visibility entries must name the new place, because
    // the links have just moved.
    std::vector<uint32_t> basePlace(base->linkCount, kNone);
    if (!items.empty()) {
        o.links = static_cast<ModelLinkLocation*>(ALLOC(sizeof(ModelLinkLocation) * items.size()));
        o.linkCount = uint32_t(items.size());
    }
    for (uint32_t i = 0; i < items.size(); ++i) {
        o.links[i] = items[i].link;
        if (items[i].baseIndex != kNone) basePlace[items[i].baseIndex] = i;
    }

    // Visibility: one list per slot of the base.
    const uint32_t slots = base->visSlotRecords.count;
    std::vector<std::vector<VisEntry>> lists(slots);
    if (!filter) {
        for (uint32_t i = 0; i < base->linkCount; ++i) {
            const ModelLinkLocation& l = base->links[i];
            if (l.id == 0 || l.visSlot == 0) continue;
            pCheck(l.visSlot <= slots);
            lists[l.visSlot - 1].push_back({3, basePlace[i]});
        }
    }
    // Running numbers of the output objects. They must advance in the order in which
    // pCreateGeosets, pWriteCloth and pWriteClouds write them, or slots would show the wrong
    // objects.
    uint32_t mesh = 0, cloth = 0, cloud = 0;
    for (CombineMaterial* m : s.materials) {
        pCheck(m->slot <= slots);
        std::vector<VisEntry>* list = m->slot ? &lists[m->slot - 1] : nullptr;
        // The same test as in pCreateGeosets, so materials with only cloth or clouds take no mesh
        // number.
        if (m->vertexTotal) {
            if (list) list->push_back({0, mesh});
            ++mesh;
        }
        for (size_t k = 0; k < m->cloths.size(); ++k, ++cloth) {
            if (list) list->push_back({4, cloth});
        }
        for (size_t k = 0; k < m->clouds.size(); ++k, ++cloud) {
            if (list) list->push_back({2, cloud});
        }
    }
    size_t entries = 0;
    for (const auto& l : lists) entries += l.size();
    if (slots) {
        // The entries of all slots follow the slot headers in the same block, at 8 bytes each, and
        // each header points at its own stretch.
        auto* block = static_cast<uint8_t*>(ALLOCZERO(sizeof(MdlVisSlot) * slots + 8 * entries));
        o.visSlots = reinterpret_cast<MdlVisSlot*>(block);
        o.visSlotCount = slots;
        auto* e = reinterpret_cast<VisEntry*>(block + sizeof(MdlVisSlot) * slots);
        for (uint32_t i = 0; i < slots; ++i) {
            o.visSlots[i].count = uint32_t(lists[i].size());
            o.visSlots[i].entries = e;
            for (const VisEntry& v : lists[i]) *e++ = v;
        }
    }

    // Remember each attachment's link index for the cloud output.
    for (uint32_t i = 0; i < items.size(); ++i) {
        if (!items[i].material) continue;
        s.attachmentLinks[{items[i].material, items[i].cloud, items[i].attachment}] = i;
    }
}

void pCompactSkeleton(CombineState& s, CombineOutput& o) {
    CMdlAnimData* base = s.base;
    for (uint32_t c = 0; c < base->childCount; ++c) {
        // The children's bones are compacted with the same usage table, which has one entry per
        // base bone, so their bone counts must be equal.
        if (base->children[c]) pCheck(base->children[c]->boneCount == base->boneCount);
    }
    uint32_t kept = 0, word = base->boneWord, palette = 0;
    pCheck(CombineCompactSkeleton(base->boneCount, base->bones, s.usage.data(), &kept, &word,
                                  &palette));
    o.boneWord = word;
    o.paletteCount = palette;
    o.boneCount = kept;
    o.bones = CombineCompactBones(s.usage.data(), base->boneCount, base->bones, kept);
    pCheck(CombineRemapBoneLists(s.usage.data(), base->boneCount, base->boneLists, &o.boneLists));
    // Null children get a null bone block and an empty list table, which keeps the indices in step
    // with the base's children.
    o.childBones.assign(base->childCount, nullptr);
    o.childBoneLists.assign(base->childCount, MdlTable{});
    for (uint32_t c = 0; c < base->childCount; ++c) {
        CMdlAnimData* child = base->children[c];
        if (!child) continue;
        o.childBones[c] = CombineCompactBones(s.usage.data(), child->boneCount, child->bones, kept);
        pCheck(CombineRemapBoneLists(s.usage.data(), base->boneCount, child->boneLists,
                                     &o.childBoneLists[c]));
    }
}

void pWriteMaterials(CombineState& s, CombineOutput& o) {
    // Stage materials take the lower numbers and named ones follow, the same scheme pFindMaterial
    // uses to read an index. If the pool holds named, stage, stage, their numbers are 2, 0 and 1.
    uint32_t number = 0;
    for (CombineMaterial* m : s.materials) {
        if (m->kind == 0) m->number = number++;
    }
    for (CombineMaterial* m : s.materials) {
        if (m->kind == 1) m->number = number++;
    }
    std::vector<uint32_t> ids;
    // Stage materials: the records, then the seven stage arrays.
    if (s.stageMaterials) {
        const uint32_t mats = s.stageMaterials, n = s.stages;
        // One block holds the records followed by the stage arrays, each n words long. pCommit
        // computes the same offsets again to set the target's pointers.
        o.materialRecords =
            static_cast<uint32_t*>(ALLOCZERO(4ull * (MDL_MAT_WORDS * mats + MDL_STAGE_ARRAYS * n)));
        uint32_t* arrays[MDL_STAGE_ARRAYS];
        for (uint32_t a = 0; a < MDL_STAGE_ARRAYS; ++a)
            arrays[a] = o.materialRecords + MDL_MAT_WORDS * mats + a * n;
        uint32_t mi = 0, st = 0;
        for (CombineMaterial* m : s.materials) {
            if (m->kind != 0) continue;
            uint32_t* rec = o.materialRecords + MDL_MAT_WORDS * mi++;
            std::memcpy(rec, m->record, 4 * MDL_MAT_WORDS);
            rec[MDL_MAT_ZERO] = 0;
            uint32_t* const* src = m->part->stageArrays;
            for (uint32_t i = 0; i < m->stageCount; ++i, ++st) {
                const uint32_t k = m->firstStage + i;
                arrays[MDL_STAGE_TYPES][st] = src[MDL_STAGE_TYPES][k] & 31;
                arrays[MDL_STAGE_FLAGS][st] = src[MDL_STAGE_FLAGS][k];
                arrays[MDL_STAGE_COORD_SOURCES][st] = src[MDL_STAGE_COORD_SOURCES][k];
                arrays[MDL_STAGE_TEX_ANIM_IDS][st] = m->animIds[i];
                arrays[MDL_STAGE_ZERO][st] = 0;
                arrays[MDL_STAGE_TEX_OPS][st] = src[MDL_STAGE_TEX_OPS][k];
                // The pooled index must fit the reference's 7 bits.
                pCheck(m->texIndex[i] < 0x80);
                // Swaps the part's texture index for the pooled one and keeps the upper bits:
                // pooled index 5 with raw word 0x183 gives 0x185.
                arrays[MDL_STAGE_TEX_REFS][st] = m->texIndex[i] | (m->texRaw[i] & ~0x7Fu);
                // Nonzero ids alone are collected, here and from the references below; they select
                // the stage records taken over from the base's table.
                if (m->animIds[i]) ids.push_back(m->animIds[i]);
            }
        }
        pCheck(mi == mats && st == n);
    }
    if (s.namedMaterials) {
        o.named =
            static_cast<MdlNamedMaterial*>(ALLOCZERO(sizeof(MdlNamedMaterial) * s.namedMaterials));
        if (s.namedStages)
            o.namedStages =
                static_cast<MdlNamedStage*>(ALLOCZERO(sizeof(MdlNamedStage) * s.namedStages));
        if (s.constRecords)
            o.constants =
                static_cast<MdlConstRecord*>(ALLOCZERO(sizeof(MdlConstRecord) * s.constRecords));
        if (s.refRecords)
            o.refRecords =
                static_cast<MdlRefRecord*>(ALLOCZERO(sizeof(MdlRefRecord) * s.refRecords));
        uint32_t mi = 0, st = 0, c = 0, r = 0;
        for (CombineMaterial* m : s.materials) {
            if (m->kind != 1) continue;
            const MdlNamedMaterial& src = *m->named;
            MdlNamedMaterial& out = o.named[mi++];
            out = src;
            out.nameIndex = m->nameIndex;
            out.zero = 0;
            // The part's constant range is replaced by one in the joined array. c has not moved
            // yet, so it is the start of this material's range.
            out.firstConstant = c;
            out.endConstant = c + m->constCount;
            for (uint32_t i = 0; i < m->stageCount; ++i, ++st) {
                o.namedStages[st].flags = m->stages[i].flags;
                pCheck(m->texIndex[i] < 0x80);
                o.namedStages[st].texRef = m->texIndex[i] | (m->texRaw[i] & ~0x7Fu);
                o.namedStages[st].stageType = m->stages[i].stageType & 31;
            }
            for (uint32_t i = 0; i < m->constCount; ++i, ++c) {
                // The constant's name stays with its part; the id names it.
                o.constants[c] = {m->constants[i].a, m->constants[i].b, 0, m->constants[i].constId,
                                  nullptr};
            }
            for (uint32_t i = 0; i < src.referenceCount; ++i, ++r) {
                o.refRecords[r] = {m->refs[i].a, 0, m->refs[i].texAnimId};
                if (m->refs[i].texAnimId) ids.push_back(m->refs[i].texAnimId);
            }
        }
        // Confirms that the running totals kept by pFindMaterial matched what was written. Larger
        // totals would have left zeroed entries at the end.
        pCheck(mi == s.namedMaterials && st == s.namedStages && c == s.constRecords &&
               r == s.refRecords);
    }
    o.stageRecords = CombineCompactStageRecords(ids, s.base->texAnims, s.base->texAnimCount,
                                                &o.stageRecordCount);
}

void pCreateGeosets(CombineState& s, CombineOutput& o) {
    uint32_t n = 0;
    for (CombineMaterial* m : s.materials) {
        if (m->vertexTotal)
            ++n;
        else
            pCheck(!m->cloths.empty() || !m->clouds.empty());
    }
    o.meshCount = n;
    if (n == 0) return;
    // Level L of mesh i is at L * n + i. With 4 meshes, mesh 1 has its handles at 1, 5 and 9.
    o.geosets = static_cast<HHandle*>(ALLOCZERO(sizeof(HHandle) * 3 * n));
    o.meshes = static_cast<ModelMesh*>(ALLOCZERO(sizeof(ModelMesh) * n));
    uint32_t i = 0;
    for (CombineMaterial* m : s.materials) {
        if (!m->vertexTotal) continue;
        o.meshes[i].material = uint16_t(m->number);
        std::vector<uint32_t> counts, palette;
        for (GroupData* g : m->groups) {
            // Must skip exactly the groups pNumberGroups skipped, because the position in counts
            // is the number stored in the vertices.
            if (g->flags == 0) continue;
            counts.push_back(g->count);
            for (uint32_t b = 0; b < g->count; ++b) {
                const int32_t p = s.usage[g->bones[b]].palette;
                // A bone without a palette number was not kept. Groups in use have had their bones
                // marked or were built from marked ones, so a negative value here means the data
                // is inconsistent.
                pCheck(p >= 0);
                palette.push_back(uint32_t(p));
            }
        }
        pCheck(!counts.empty() && !palette.empty());
        const uint32_t own = GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES;
        HHandle g0 = GrGeosetCreateEx(m->vertexBytes / m->vertexSize, m->fvf, m->vertexBuffer,
                                      m->listCounts[0], m->lists[0], uint32_t(counts.size()),
                                      counts.data(), uint32_t(palette.size()), palette.data(), own);
        // The geoset took (or freed) both blocks.
        m->vertexBuffer = nullptr;
        // Cleared before the handle is tested, so that a failed creation does not lead the state's
        // destructor to free the blocks again.
        m->lists[0] = nullptr;
        pCheck(g0 != nullptr);
        o.geosets[i] = g0;
        HHandle g1;
        // A level with as many indices as the one before it reuses that level's geoset through a
        // duplicated handle, so each of the three slots still has a handle of its own to close.
        if (m->listCounts[1] != m->listCounts[0]) {
            g1 = GrGeosetCreateShared(g0, m->listCounts[1], m->lists[1],
                                      m->listCounts[1] ? uint32_t(GR_GEOSET_ADOPT_INDICES) : 0u);
            // After adoption the list no longer belongs to the state. When the handle is a
            // duplicate instead, the list stays and the destructor frees it.
            if (m->listCounts[1]) m->lists[1] = nullptr;
        } else {
            g1 = HandleDuplicate(g0);
        }
        pCheck(g1 != nullptr);
        o.geosets[n + i] = g1;
        HHandle g2;
        if (m->listCounts[2] != m->listCounts[1]) {
            g2 = GrGeosetCreateShared(g0, m->listCounts[2], m->lists[2],
                                      m->listCounts[2] ? uint32_t(GR_GEOSET_ADOPT_INDICES) : 0u);
            if (m->listCounts[2]) m->lists[2] = nullptr;
        } else {
            g2 = HandleDuplicate(g1);
        }
        pCheck(g2 != nullptr);
        o.geosets[2 * n + i] = g2;
        ++i;
    }
    pCheck(i == n);
}

void pWriteClouds(CombineState& s, CombineOutput& o) {
    uint32_t g = 0, a = 0, x = 0;
    for (CombineMaterial* m : s.materials) {
        for (const CloudRef& c : m->clouds) {
            ++g;
            a += uint32_t(c.attachments.size());
            x += c.auxCount;
        }
    }
    if (g == 0 && a == 0 && x == 0) return;
    // The owner of an attachment is stored in one byte, so cloud numbers may go no higher than
    // 255.
    pCheck(g <= 256);
    const size_t size = 88ull * g + 80ull * a + 24ull * x;
    // With 2 clouds, 3 attachments and 4 auxiliary records, attachments start at 176, aux16 at
    // 416, aux4 at 480, types at 496, owners at 512 and numbers at 515, for 518 bytes in all.
    // pCommit derives the same offsets for the target.
    auto* block = static_cast<uint8_t*>(ALLOCZERO(size + 2ull * a));
    o.clouds = block;
    o.cloudCount = g;
    o.attachmentCount = a;
    o.auxCount = x;
    uint8_t* clouds = block;
    uint8_t* attachments = block + 88 * g;
    uint8_t* aux16 = attachments + 80 * a;
    uint8_t* aux4 = aux16 + 16 * x;
    uint8_t* types = aux4 + 4 * x;
    uint8_t* owners = block + size;
    uint8_t* numbers = owners + a;

    struct Tagged {
        uint32_t cloud;
        uint32_t linkIndex;
        const uint8_t* record;
    };
    std::vector<Tagged> tagged;
    uint32_t ci = 0, xi = 0;
    uint64_t claimed = 0;
    for (CombineMaterial* m : s.materials) {
        for (uint32_t c = 0; c < m->clouds.size(); ++c, ++ci) {
            const CloudRef& ref = m->clouds[c];
            uint8_t* rec = clouds + 88 * ci;
            std::memcpy(rec, ref.part->clouds + 88 * ref.index, 88);
            const int32_t bone = int32_t(ByteLoad32(rec + 4));
            // Positive bones were marked by pMarkObjectBones and now become palette numbers; other
            // values are copied as they are.
            if (bone > 0) {
                const int32_t p = s.usage[uint32_t(bone)].palette;
                pCheck(p >= 0);
                ByteStore32(rec + 4, uint32_t(p));
            }
            ByteStore32(rec + 8, m->number);
            claimed += ByteLoad32(rec + 80);
            for (uint32_t k = 0; k < ref.attachments.size(); ++k) {
                // The key is the one pBuildLinksAndVisibility stored: material, place of the cloud
                // in it, and place of the attachment in the cloud.
                const uint32_t link = s.attachmentLinks.at({m, c, k});
                tagged.push_back({ci, link, ref.part->attachments + 80 * ref.attachments[k]});
            }
            std::memcpy(aux16 + 16 * xi, ref.part->aux16 + 16 * ref.firstAux, 16 * ref.auxCount);
            std::memcpy(aux4 + 4 * xi, ref.part->aux4 + 4 * ref.firstAux, 4 * ref.auxCount);
            std::memcpy(types + 4 * xi, ref.part->obstacleTypes + ref.firstAux, 4 * ref.auxCount);
            xi += ref.auxCount;
        }
    }
    // The counts written in the cloud records must add up to the attachment records that will
    // follow them.
    pCheck(claimed == a);
    // Orders by the low byte of the link index alone, so link 260, whose low byte is 4, comes
    // before link 5. Records with equal bytes keep their cloud order.
    std::stable_sort(tagged.begin(), tagged.end(), [](const Tagged& p, const Tagged& q) {
        return (p.linkIndex & 0xFF) < (q.linkIndex & 0xFF);
    });
    std::vector<uint32_t> seen(g);
    for (uint32_t k = 0; k < tagged.size(); ++k) {
        std::memcpy(attachments + 80 * k, tagged[k].record, 80);
        // The link index goes into the record at offset 16, replacing what the part had there.
        ByteStore32(attachments + 80 * k + 16, tagged[k].linkIndex);
        owners[k] = uint8_t(tagged[k].cloud);
        // Counts each cloud's attachments in their sorted order. pAddPart sorts by these numbers
        // when it reads such a record as a part.
        numbers[k] = uint8_t(seen[tagged[k].cloud]++);
    }
}

void pWriteCloth(CombineState& s, CombineOutput& o) {
    for (CombineMaterial* m : s.materials) {
        for (const MdlClothRecord* src : m->cloths) {
            MdlClothRecord copy = *src;
            // Turns base bone numbers into palette numbers, which exist only after
            // pCompactSkeleton. pMarkObjectBones marked both the set bones and the anchor bones of
            // this cloth.
            for (uint32_t k = 0; k < copy.bones.Count(); ++k) {
                const int32_t p = s.usage[copy.bones[k]].palette;
                pCheck(p >= 0);
                copy.bones[k] = uint32_t(p);
            }
            for (uint32_t k = 0; k < copy.anchorCount; ++k) {
                uint32_t& bone = copy.anchors[MDL_CLOTH_ANCHOR_WORDS * k];
                const int32_t p = s.usage[bone].palette;
                pCheck(p >= 0);
                bone = uint32_t(p);
            }
            copy.material = m->number;
            o.cloths.Append(std::move(copy));
        }
    }
}

// Hands the output to the target and the base; the tables they replace go.
void pCommit(CombineState& s, CombineOutput& o) {
    // There are no checks in this step, so the target and the base are not left half changed by a
    // CombineFault.
    CMdlGeomData* t = s.target;
    CMdlAnimData* base = s.base;
    t->modelSignature = base->modelSignature;
    t->visSignature = base->visSignature;
    t->flags = s.flags;
    t->partMask |= s.partMask;
    // Frees the block a field holds before taking the new one, including when the new value is
    // null, so an old table does not outlive the combine.
    auto swapBlock = [](auto*& field, auto* value) {
        if (field) MemFree(field);
        field = value;
    };
    swapBlock(t->visSlots, o.visSlots);
    t->visSlotCount = o.visSlotCount;
    swapBlock(t->textureNames.names, o.textureNames.names);
    t->textureNames.count = o.textureNames.count;
    swapBlock(t->materialNames.names, o.materialNames.names);
    t->materialNames.count = o.materialNames.count;
    swapBlock(t->materialRecords, o.materialRecords);
    t->materialCount = s.stageMaterials;
    t->stageTotal = s.stages;
    // The stage arrays point into the material record block and are never freed by themselves.
    // Without stage materials they become null.
    for (uint32_t a = 0; a < MDL_STAGE_ARRAYS; ++a)
        t->stageArrays[a] = t->materialRecords ? t->materialRecords +
                                                     MDL_MAT_WORDS * s.stageMaterials + a * s.stages
                                               : nullptr;
    swapBlock(t->named, o.named);
    t->namedCount = s.namedMaterials;
    swapBlock(t->namedStages, o.namedStages);
    t->namedStageCount = s.namedStages;
    swapBlock(t->constants, o.constants);
    t->constCount = s.constRecords;
    // The constants were written with null names, so the old name block has nothing left to serve
    // and is released.
    swapBlock(t->constNames, static_cast<char*>(nullptr));
    swapBlock(t->refRecords, o.refRecords);
    t->refRecordCount = s.refRecords;
    swapBlock(t->clouds, o.clouds);
    t->cloudCount = o.cloudCount;
    t->attachmentCount = o.attachmentCount;
    t->auxCount = o.auxCount;
    t->cloudBlockSize = 88 * o.cloudCount + 80 * o.attachmentCount + 24 * o.auxCount;
    // These pointers all lie within the one cloud block and follow the layout of pWriteClouds; a
    // change of layout must be made in both places.
    if (t->clouds) {
        t->attachments = t->clouds + 88 * o.cloudCount;
        t->aux16 = t->attachments + 80 * o.attachmentCount;
        t->aux4 = t->aux16 + 16 * o.auxCount;
        t->obstacleTypes = reinterpret_cast<uint32_t*>(t->aux4 + 4 * o.auxCount);
        t->attachmentOwners = t->clouds + t->cloudBlockSize;
        t->attachmentNumbers = t->attachmentOwners + o.attachmentCount;
    } else {
        t->attachments = t->aux16 = t->aux4 = nullptr;
        t->obstacleTypes = nullptr;
        t->attachmentOwners = t->attachmentNumbers = nullptr;
    }
    t->cloths = std::move(o.cloths);
    t->meshCount = o.meshCount;
    // Set without freeing anything, which relies on ModelCombine turning away a target that
    // already has a mesh count or geosets.
    t->meshes = o.meshes;
    t->meshGeosets = o.geosets;
    if (t->flags & kFlagBoneCount) t->boneCount = o.paletteCount;

    // The base's replaced tables stay with their owner (the loaded file data
    // that an instance's record shares): they are not freed here.
    base->links = o.links;
    base->linkCount = o.linkCount;
    base->bones = o.bones;
    base->boneWord = o.boneWord;
    base->boneLists = o.boneLists;
    // Children take over the compacted bone count together with their new tables, since both
    // describe the same reduced skeleton.
    for (uint32_t c = 0; c < base->childCount; ++c) {
        CMdlAnimData* child = base->children[c];
        if (!child) continue;
        child->bones = o.childBones[c];
        child->boneCount = o.boneCount;
        child->boneLists = o.childBoneLists[c];
    }
    base->boneCount = o.boneCount;
    base->texAnims = o.stageRecords;
    base->texAnimCount = o.stageRecordCount;
    // Ownership has passed on, so the output is emptied and keeps no pointers to blocks that the
    // target and base now hold.
    o = CombineOutput{};
}

}  // namespace

// Returns 1 when the combine was carried out and 0 otherwise. Parts that do not match the base do
// not make it fail; they show up as 0 in their entry of out, which must have room for count
// entries.
uint32_t ModelCombine(CMdlGeomData* target, uint32_t count, CMdlGeomData* const* parts,
                      CMdlAnimData* base, const HGrTexture slotTextures[6], uint32_t* out) {
    static const HGrTexture kNoSlots[6] = {};
    for (uint32_t i = 0; i < count; ++i) out[i] = 0;
    if (!target || !base || (count && !parts)) return 0;
    // The target has to be without meshes and cloth, because pCommit does not release old geosets.
    if (target->meshCount || target->meshGeosets || target->cloths.Count()) return 0;

    CombineState s;
    s.target = target;
    s.base = base;
    // Without slot textures all six slots count as empty. If the slot filter flag is set, objects
    // with a stage of type 0 to 5 are then left out.
    s.slots = slotTextures ? slotTextures : kNoSlots;
    s.flags = target->flags;
    CombineOutput o;
    try {
        for (uint32_t i = 0; i < count; ++i) pAddPart(s, parts[i], &out[i]);
        s.usage.assign(base->boneCount, CombineBoneUsage{});
        pMarkObjectBones(s);
        pBuildCopyVertices(s);
        pMergeSeamBones(s);
        // Numbers above 255 are reported but do not stop the combine.
        if (pNumberGroups(s)) {
            LogPrintfW(kLogError, u"Too many groups for '%S'",
                       MdlCombineDisplayName(base->name).c_str());
        }
        // The order from here on is fixed: links mark the last bones, compaction gives out palette
        // numbers, and materials get the numbers that meshes, clouds and cloth store. Vertices
        // come before indices, which need the remap, and both come before the geosets that adopt
        // them.
        pBuildLinksAndVisibility(s, o);
        pCompactSkeleton(s, o);
        o.textureNames = pMakeNameBlock(s.textures);
        o.materialNames = pMakeNameBlock(s.materialNames);
        pWriteMaterials(s, o);
        pWriteVertices(s);
        pWriteIndices(s);
        pCreateGeosets(s, o);
        pWriteClouds(s, o);
        pWriteCloth(s, o);
    } catch (const CombineFault&) {
        // Releases the finished blocks, while the vertex and index buffers not yet adopted go with
        // the state's destructor. The masks set for parts already read are taken back, so a failed
        // combine reports no part as used.
        o.Free();
        for (uint32_t i = 0; i < count; ++i) out[i] = 0;
        return 0;
    }
    pCommit(s, o);
    return 1;
}

uint32_t MdlCombineModels(CMdlGeomData* target, uint32_t count, CMdlGeomData* const* parts,
                          CMdlAnimData* base, const HGrTexture slotTextures[6], uint32_t* out) {
    return ModelCombine(target, count, parts, base, slotTextures, out);
}
